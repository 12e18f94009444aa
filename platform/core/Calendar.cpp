/*
 * Converts between instants and wall-clock fields by way of an ICU Gregorian calendar. Each
 * conversion builds its own calendar object for the zone in force and drops it afterwards, so
 * calls share no state beyond the stored zone. startOfDay() and isSameDay() rest on components(),
 * and startOfDay() feeds the fields back through date(). When no calendar can be made, the result
 * is nullopt or an invalid QDateTime.
 */
#include "platform/core/Calendar.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/IcuBridge.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<icu::GregorianCalendar> makeCalendar(const QTimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone, hence release(). The fixed locale keeps the user's regional
    // settings out of the results.
    auto calendar = std::make_unique<icu::GregorianCalendar>(IcuBridge::timeZone(zone).release(),
                                                             icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // A wall time that a daylight-saving change skips means the first instant after the gap.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

int field(const icu::Calendar& calendar, UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    return calendar.get(which, status);
}

QDateTime toDateTime(const icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate when = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(when), Qt::UTC);
}

} // namespace

Calendar::Calendar(const QTimeZone& zone)
    : zone_(zone) {}

QTimeZone Calendar::timeZone() const {
    return zone_.isValid() ? zone_ : DateFormatter::defaultTimeZone();
}

std::optional<DateComponents> Calendar::components(const QDateTime& date) const {
    if (!date.isValid()) {
        return std::nullopt;
    }
    const auto calendar = makeCalendar(timeZone());
    UErrorCode status = U_ZERO_ERROR;
    if (!calendar) {
        return std::nullopt;
    }
    calendar->setTime(static_cast<UDate>(date.toMSecsSinceEpoch()), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // ICU counts months from 0, so one is added; its weekdays already run from 1 for Sunday.
    return DateComponents{field(*calendar, UCAL_EXTENDED_YEAR), field(*calendar, UCAL_MONTH) + 1,
                          field(*calendar, UCAL_DATE),          field(*calendar, UCAL_HOUR_OF_DAY),
                          field(*calendar, UCAL_MINUTE),        field(*calendar, UCAL_SECOND),
                          field(*calendar, UCAL_MILLISECOND),   field(*calendar, UCAL_DAY_OF_WEEK)};
}

QDateTime Calendar::date(const DateComponents& components) const {
    // Default-constructed components carry year 0, so it counts as unset.
    if (components.year == 0) {
        return {};
    }
    const auto calendar = makeCalendar(timeZone());
    if (!calendar) {
        return {};
    }
    // A new calendar holds the current time; clearing it leaves the instant to the fields set
    // below. These may be out of range: day 0 of March 2024 gives 29 February.
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, components.year);
    calendar->set(UCAL_MONTH, components.month - 1);
    calendar->set(UCAL_DATE, components.day);
    calendar->set(UCAL_HOUR_OF_DAY, components.hour);
    calendar->set(UCAL_MINUTE, components.minute);
    calendar->set(UCAL_SECOND, components.second);
    calendar->set(UCAL_MILLISECOND, components.millisecond);
    return toDateTime(*calendar);
}

QDateTime Calendar::startOfDay(const QDateTime& date) const {
    const auto parts = components(date);
    if (!parts) {
        return {};
    }
    // The time fields left out default to 0, which asks for midnight.
    return this->date(DateComponents{parts->year, parts->month, parts->day});
}

// Days are compared in this calendar's zone: 23:30 UTC and 00:30 UTC an hour later fall on the
// same day two hours to the east. An invalid date matches nothing, not even another invalid one.
bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b) const {
    const auto first = components(a);
    const auto second = components(b);
    return first && second && first->year == second->year && first->month == second->month &&
           first->day == second->day;
}

} // namespace platform
