#pragma once
// Gregorian calendar reckoning in a time zone: the fields of an instant, the instant of given
// fields, and day boundaries, for the date helpers.

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <optional>

namespace platform {

// The fields of an instant as a wall clock in some zone shows them.
struct DateComponents {
    int year = 0;
    int month = 0; // 1 = January
    int day = 0;   // of the month, from 1
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 0; // 1 = Sunday ... 7 = Saturday

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// Without a zone of its own a calendar works in DateFormatter::defaultTimeZone() as it is at
// each call. Calendars are small values; every call stands alone.
class Calendar {
public:
    explicit Calendar(const QTimeZone& zone = {});

    // The calendar of the process default zone.
    static Calendar current() { return Calendar(); }

    // The calendar's own zone, or the default zone when it has none.
    QTimeZone timeZone() const;

    // Nothing for an invalid date.
    std::optional<DateComponents> components(const QDateTime& date) const;
    // The instant showing these fields (weekday is ignored; out-of-range fields carry over, so
    // day 0 is the last day of the month before). Invalid when the year is 0.
    QDateTime date(const DateComponents& components) const;
    // The first instant of the date's day: local midnight, or the first valid time after it
    // where a daylight-saving change skips midnight.
    QDateTime startOfDay(const QDateTime& date) const;
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;

private:
    QTimeZone zone_;
};

} // namespace platform
