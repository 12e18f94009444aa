/*
 * Checks how a date is worded relative to a given moment: just now, minutes, today or yesterday
 * with the time, then the plain date. The first steps go by elapsed time and the later ones by
 * calendar days in the zone from the options. Most tests pass their own fixed "now", so the
 * results do not depend on when or where they run; the last one lets the formatter read the
 * platform clock.
 */
#include "platform/components/RelativeDateFormatter.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace relativedateformattertest {

using platform::RelativeDateFormatter;

namespace {

// A fixed offset of 28,800 seconds, independent of the machine's zone data. It must stay above
// kNow, which is built from it, because constants in one source file are initialized from top to
// bottom.
const QTimeZone kBeijing(8 * 3600);
// 2026-03-04 10:30:00 in Beijing.
const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 30), kBeijing);

QDateTime local(int month, int day, int hour, int minute, int year = 2026) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kBeijing);
}

// The default options with only the zone fixed, so that today and yesterday do not shift with the
// zone of the machine.
RelativeDateFormatter::Options beijing() {
    RelativeDateFormatter::Options options;
    options.zone = kBeijing;
    return options;
}

} // namespace

TEST(RelativeDateFormatter, DefaultLadder) {
    const RelativeDateFormatter formatter(beijing());
    // The cases sit on both sides of each limit: 59 s against 60 s, 59 min 59 s against 61 min,
    // and the midnights of today and yesterday. From an hour on the calendar decides: 61 minutes
    // before 10:30 is 09:29 on the same day, hence today.
    const std::vector<std::pair<QDateTime, QString>> cases = {
        {kNow, QStringLiteral("刚刚")},
        {kNow.addSecs(-59), QStringLiteral("刚刚")},
        {kNow.addSecs(30), QStringLiteral("刚刚")}, // a server clock slightly ahead
        {kNow.addSecs(-60), QStringLiteral("1分钟前")},
        {kNow.addSecs(-59 * 60 - 59), QStringLiteral("59分钟前")},
        {kNow.addSecs(-61 * 60), QStringLiteral("今天 09:29")},
        {local(3, 4, 0, 0), QStringLiteral("今天 00:00")},
        {local(3, 3, 23, 50), QStringLiteral("昨天 23:50")},
        {local(3, 3, 0, 0), QStringLiteral("昨天 00:00")},
        {local(3, 2, 23, 59), QStringLiteral("2026-03-02")},
        {local(12, 31, 12, 0, 2025), QStringLiteral("2025-12-31")},
    };
    for (const auto& [date, expected] : cases) {
        EXPECT_EQ(formatter.stringFromDate(date, kNow), expected)
            << date.toString(Qt::ISODate).toStdString();
    }
    // An invalid date gives an empty string, not a wording for some default date.
    EXPECT_EQ(formatter.stringFromDate(QDateTime(), kNow), QString());
}

TEST(RelativeDateFormatter, OptionalSteps) {
    struct Case {
        const char* name;
        std::function<void(RelativeDateFormatter::Options&)> configure;
        QDateTime date;
        QString expected;
    };
    // Each case switches on what it needs. Hours come before the day steps, so 23 hours ago stays
    // in hours although 11:30 was yesterday. Days are counted by calendar: from 26 February to 4
    // March is 6 days, though only 5 days and 22.5 hours have passed, and 24 February is 8 days
    // back, beyond the limit of 7.
    const std::vector<Case> cases = {
        {"seconds",
         [](auto& o) {
             o.justNowSeconds = 0;
             o.showSeconds = true;
         },
         kNow.addSecs(-30), QStringLiteral("30秒前")},
        {"seconds at least one",
         [](auto& o) {
             // With the just-now step off, a date 10 seconds ahead reaches the seconds step and is
             // raised to 1 instead of giving a negative number.
             o.justNowSeconds = 0;
             o.showSeconds = true;
         },
         kNow.addSecs(10), QStringLiteral("1秒前")},
        {"no seconds step", [](auto& o) { o.justNowSeconds = 0; }, kNow.addSecs(-30),
         QStringLiteral("1分钟前")},
        {"hours", [](auto& o) { o.showHours = true; }, kNow.addSecs(-3 * 3600 - 5),
         QStringLiteral("3小时前")},
        {"hours beyond midnight", [](auto& o) { o.showHours = true; }, kNow.addSecs(-23 * 3600),
         QStringLiteral("23小时前")},
        {"hours limit",
         [](auto& o) {
             o.showHours = true;
             // Three hours exceed the limit of 2, so the wording falls through to the next step,
             // today with the time.
             o.hoursLimit = 2;
         },
         kNow.addSecs(-3 * 3600), QStringLiteral("今天 07:30")},
        {"days ago", [](auto& o) { o.daysAgoLimit = 7; }, local(2, 26, 12, 0),
         QStringLiteral("6天前")},
        {"days ago limit", [](auto& o) { o.daysAgoLimit = 7; }, local(2, 24, 12, 0),
         QStringLiteral("2026-02-24")},
        {"days instead of yesterday",
         [](auto& o) {
             // With today and yesterday off, noon of the day before counts as one day although it
             // is only 22.5 hours ago.
             o.showTodayYesterday = false;
             o.daysAgoLimit = 3;
         },
         local(3, 3, 12, 0), QStringLiteral("1天前")},
        {"same year format", [](auto& o) { o.sameYearFormat = QStringLiteral("MM-dd"); },
         local(1, 2, 12, 0), QStringLiteral("01-02")},
        {"other year keeps the full date",
         [](auto& o) { o.sameYearFormat = QStringLiteral("MM-dd"); }, local(1, 2, 12, 0, 2025),
         QStringLiteral("2025-01-02")},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so no option carries over to the next.
        RelativeDateFormatter::Options options = beijing();
        c.configure(options);
        EXPECT_EQ(RelativeDateFormatter(options).stringFromDate(c.date, kNow), c.expected)
            << c.name;
    }
}

TEST(RelativeDateFormatter, DayBoundariesAreTheZonesMidnights) {
    // 2026-03-04 01:00 in New York is 2026-03-04 06:00 UTC; 23:00 the evening before is
    // yesterday there although it is less than a day ago.
    const QTimeZone newYork(-5 * 3600);
    RelativeDateFormatter::Options options;
    options.zone = newYork;
    const QDateTime now(QDate(2026, 3, 4), QTime(1, 0), newYork);
    const RelativeDateFormatter formatter(options);
    // This moment is 04:00 UTC on 4 March. Taking the day from UTC or Beijing would make it today;
    // only the zone in the options gives yesterday.
    EXPECT_EQ(formatter.stringFromDate(now.addSecs(-2 * 3600), now), QStringLiteral("昨天 23:00"));
    // 61 minutes, because anything under an hour would be worded in minutes whatever the day.
    EXPECT_EQ(formatter.stringFromDate(now.addSecs(-61 * 60), now), QStringLiteral("昨天 23:59"));
}

TEST(RelativeDateFormatter, ReadsNowFromThePlatformClock) {
    const RelativeDateFormatter formatter(beijing());
    const QDateTime posted = testsupport::testClock().now();
    EXPECT_EQ(formatter.stringFromDate(posted), QStringLiteral("刚刚"));
    // 300,000 ms, which the overload without a "now" must see as five minutes on the platform
    // clock.
    testsupport::testClock().advance(5 * 60 * 1000);
    EXPECT_EQ(formatter.stringFromDate(posted), QStringLiteral("5分钟前"));
}

} // namespace relativedateformattertest
