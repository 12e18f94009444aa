/*
 * Checks the conversion between instants and the calendar fields of a time zone, in both
 * directions, together with the start of a day and the comparison of two days. Inputs and expected
 * instants are mostly written in UTC and the zones are named, so the results do not hang on the
 * zone of the machine. An invalid date has to come out as no value, an invalid date or false,
 * depending on the method. The last case changes the process-wide default zone of DateFormatter
 * and has to set it back for the tests that follow.
 */
#include "platform/core/Calendar.h"

#include "platform/core/DateFormatter.h"

#include <gtest/gtest.h>

namespace calendartest {

using platform::Calendar;
using platform::DateComponents;
using platform::DateFormatter;

namespace {

// An id missing from the system's time zone data gives an invalid QTimeZone, so these cases need
// that data to be installed.
QTimeZone zone(const char* id) {
    return QTimeZone(QByteArray(id));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(Calendar, ComponentsInAZone) {
    // One instant seen from four zones: 18:30 UTC on Wednesday the 4th is 02:30 on the 5th at +8,
    // 13:30 on the 4th at -5 and 08:30 on the 5th at +14. The last field of each expected value is
    // the weekday, which moves with the date.
    const QDateTime instant = utc(2015, 3, 4, 18, 30, 15).addMSecs(250);
    const struct {
        const char* zone;
        DateComponents expected;
    } cases[] = {
        {"UTC", {2015, 3, 4, 18, 30, 15, 250, 4}},
        {"Asia/Shanghai", {2015, 3, 5, 2, 30, 15, 250, 5}},
        {"America/New_York", {2015, 3, 4, 13, 30, 15, 250, 4}},
        {"Pacific/Kiritimati", {2015, 3, 5, 8, 30, 15, 250, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const auto parts = Calendar(zone(c.zone)).components(instant);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(*parts, c.expected);
    }
    EXPECT_FALSE(Calendar(zone("UTC")).components(QDateTime()).has_value());
}

TEST(Calendar, WeekdaysRunFromSundayAsOne) {
    const Calendar calendar(zone("UTC"));
    // Runs from the 7th to the 13th of January, Sunday to Saturday, and expects 1 to 7.
    for (int day = 0; day < 7; ++day) {
        // 2024-01-07 was a Sunday.
        EXPECT_EQ(calendar.components(utc(2024, 1, 7 + day, 12, 0, 0))->weekday, day + 1);
    }
}

TEST(Calendar, StartOfDayIsTheLocalMidnight) {
    // In Shanghai, 18:30 UTC is already 02:30 on the 5th, and that day began at 16:00 UTC on the
    // 4th. One second before 16:00 UTC it is still the 4th there, so the start falls a whole day
    // earlier.
    const struct {
        const char* zone;
        QDateTime date;
        QDateTime start;
    } cases[] = {
        {"UTC", utc(2015, 3, 4, 18, 30, 0), utc(2015, 3, 4, 0, 0, 0)},
        {"Asia/Shanghai", utc(2015, 3, 4, 18, 30, 0), utc(2015, 3, 4, 16, 0, 0)},
        {"Asia/Shanghai", utc(2015, 3, 4, 15, 59, 59), utc(2015, 3, 3, 16, 0, 0)},
        // West of Greenwich the local day starts after the UTC one.
        {"America/New_York", utc(2015, 3, 4, 3, 0, 0), utc(2015, 3, 3, 5, 0, 0)},
        // The day daylight saving starts in New York still begins at midnight (EST).
        {"America/New_York", utc(2015, 3, 8, 20, 0, 0), utc(2015, 3, 8, 5, 0, 0)},
        // São Paulo skipped midnight in 2018: the day began at 01:00 (-02:00).
        {"America/Sao_Paulo", utc(2018, 11, 4, 15, 0, 0), utc(2018, 11, 4, 3, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Calendar(zone(c.zone)).startOfDay(c.date), c.start);
    }
    EXPECT_FALSE(Calendar(zone("UTC")).startOfDay(QDateTime()).isValid());
}

TEST(Calendar, DateFromComponents) {
    const Calendar shanghai(zone("Asia/Shanghai"));
    // 10:20:30 at +8 is 02:20:30 UTC on the same day.
    EXPECT_EQ(shanghai.date({2015, 3, 4, 10, 20, 30}), utc(2015, 3, 4, 2, 20, 30));
    // Day 0 is the last day of the month before; minute 60 the next hour.
    EXPECT_EQ(shanghai.date({2024, 3, 0, 8, 0, 0}), utc(2024, 2, 29, 0, 0, 0));
    // 07:60 is taken as 08:00 local time, which is midnight UTC.
    EXPECT_EQ(shanghai.date({2024, 1, 1, 7, 60, 0}), utc(2024, 1, 1, 0, 0, 0));
    // Components without any field set do not stand for a date.
    EXPECT_FALSE(shanghai.date({}).isValid());

    // Has no milliseconds, so the round trip through the components can be compared exactly.
    const QDateTime instant = utc(2031, 7, 15, 9, 8, 7);
    EXPECT_EQ(shanghai.date(*shanghai.components(instant)), instant);
}

TEST(Calendar, SameDayDependsOnTheZone) {
    const QDateTime late = utc(2015, 3, 4, 15, 0, 0);  // 23:00 in Shanghai
    const QDateTime later = utc(2015, 3, 4, 17, 0, 0); // 01:00 the next day in Shanghai
    EXPECT_TRUE(Calendar(zone("UTC")).isSameDay(late, later));
    EXPECT_FALSE(Calendar(zone("Asia/Shanghai")).isSameDay(late, later));
    EXPECT_FALSE(Calendar(zone("UTC")).isSameDay(late, QDateTime()));
}

TEST(Calendar, WithoutAZoneFollowsTheDefaultZone) {
    // Created before the default zone is set, which shows that the calendar looks the zone up when
    // it is asked and keeps no copy from its creation. The same object then gives the 5th for
    // Shanghai and the 4th for UTC.
    const Calendar calendar = Calendar::current();
    DateFormatter::setDefaultTimeZone(zone("Asia/Shanghai"));
    EXPECT_EQ(calendar.timeZone().id(), QByteArray("Asia/Shanghai"));
    EXPECT_EQ(calendar.components(utc(2015, 3, 4, 18, 0, 0))->day, 5);
    DateFormatter::setDefaultTimeZone(zone("UTC"));
    EXPECT_EQ(calendar.components(utc(2015, 3, 4, 18, 0, 0))->day, 4);
    // A calendar given a zone of its own keeps it, whatever the default is at that moment.
    EXPECT_EQ(Calendar(zone("Asia/Tokyo")).timeZone().id(), QByteArray("Asia/Tokyo"));
    // Takes back the zone set above, as the default is shared by the whole process.
    DateFormatter::setDefaultTimeZone(QTimeZone());
}

} // namespace calendartest
