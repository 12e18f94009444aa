/*
 * Reads a day text as a moment on that day's evening and splits dates into calendar fields. The
 * getters share componentsOf and so use the platform's current calendar, while dateWithString
 * works with a fixed zone and locale.
 */
#include "src/util/NSDateAdditions.h"

#include "src/util/PrintfFormat.h"

#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"

#include <QtCore/QTimeZone>

namespace {

constexpr char kShanghaiZone[] = "Asia/Shanghai";
constexpr char kEveningTimeFormat[] = "%@ 20:00:00";
constexpr char kDateTimePattern[] = "yyyy-MM-dd HH:mm:ss";

platform::DateComponents componentsOf(const QDateTime& date) {
    // A date without components yields the default ones, so an hour of 0 can mean midnight or no
    // date.
    return platform::Calendar::current().components(date).value_or(platform::DateComponents{});
}

} // namespace

QDateTime NSDateAdditions::dateWithString(const QString& day) {
    const QTimeZone shanghai{QByteArray(kShanghaiZone)};
    // This runs before the empty check, so even a call with an empty day changes the default zone.
    platform::DateFormatter::setDefaultTimeZone(shanghai);
    if (day.isEmpty()) {
        return QDateTime();
    }
    const platform::DateFormatter formatter(
        QString::fromLatin1(kDateTimePattern),
        QString::fromLatin1(platform::DateFormatter::kPosixLocale), shanghai);
    // "2015-06-01" is parsed as "2015-06-01 20:00:00".
    return formatter.parse(PrintfFormat::format(kEveningTimeFormat, {day}));
}

int NSDateAdditions::getDay(const QDateTime& date) {
    return componentsOf(date).day;
}

int NSDateAdditions::getMonth(const QDateTime& date) {
    return componentsOf(date).month;
}

int NSDateAdditions::getYear(const QDateTime& date) {
    return componentsOf(date).year;
}

int NSDateAdditions::getHour(const QDateTime& date) {
    return componentsOf(date).hour;
}

int NSDateAdditions::getMinute(const QDateTime& date) {
    return componentsOf(date).minute;
}
