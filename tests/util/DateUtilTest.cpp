/*
 * Checks the texts, parsing and day arithmetic of DateUtil with a wall clock and a default time
 * zone chosen by the tests. Dates are built from UTC fields or from the local time of a named zone
 * and then held in UTC, so expected values do not depend on the machine's zone. The zone is a
 * default kept by DateFormatter, not an argument, so useZone has to run before the formatting or
 * parsing it should affect. Relative texts also need the clock set first.
 */
#include "src/util/DateUtil.h"

#include "platform/core/DateFormatter.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace dateutiltest {

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Reads the fields as wall-clock time in the zone and returns that instant in UTC: 15:00 on 10
// March 2026 in Asia/Shanghai becomes 07:00 UTC.
QDateTime local(const char* zone, int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(QByteArray(zone))).toUTC();
}

void useZone(const char* zone) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray(zone)));
}

struct RelativeCase {
    const char* name;
    QDateTime date;
    const char* expected;
};

// Takes a pointer range so that tables of different lengths can share it. The caller sets zone and
// clock beforehand, because the texts are relative to both.
void expectRelativeTexts(const RelativeCase* begin, const RelativeCase* end) {
    for (const RelativeCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(DateUtil::getFommatedDateString(c->date), QString::fromUtf8(c->expected));
    }
}

} // namespace

TEST(DateUtil, RelativeTextEastOfGreenwich) {
    useZone("Asia/Shanghai");
    const QDateTime now = local("Asia/Shanghai", 2026, 3, 10, 15, 0);
    testsupport::testClock().setWallTime(now);
    // Under a minute the text counts seconds, with a floor of 1 that also covers the present and
    // the future. Under an hour it counts whole minutes, so 90 s gives 1. After that the local
    // calendar day decides: 61 minutes before 15:00 is today at 13:59, while the last second of 8
    // March, only 39 hours back, is already a plain date.
    const RelativeCase cases[] = {
        {"30 s ago", now.addSecs(-30), "30秒前"},
        {"now", now, "1秒前"},
        {"10 s ahead", now.addSecs(10), "1秒前"},
        {"days ahead", now.addDays(3), "1秒前"},
        {"90 s ago", now.addSecs(-90), "1分钟前"},
        {"59 min ago", now.addSecs(-59 * 60), "59分钟前"},
        {"61 min ago", now.addSecs(-61 * 60), "今天 13:59"},
        {"midnight", local("Asia/Shanghai", 2026, 3, 10, 0, 0), "今天 00:00"},
        {"yesterday 23:50", local("Asia/Shanghai", 2026, 3, 9, 23, 50), "昨天 23:50"},
        {"yesterday midnight", local("Asia/Shanghai", 2026, 3, 9, 0, 0), "昨天 00:00"},
        {"before yesterday", local("Asia/Shanghai", 2026, 3, 8, 23, 59, 59), "2026-03-08"},
        {"no date", QDateTime(), ""},
    };
    expectRelativeTexts(std::begin(cases), std::end(cases));
}

TEST(DateUtil, RelativeTextWestOfGreenwich) {
    useZone("America/New_York");
    // New York is five hours behind UTC in January, so this is 06:00 UTC and the local day began
    // at 05:00 UTC. 23:00 on the 14th is 04:00 UTC on the 15th.
    const QDateTime now = local("America/New_York", 2026, 1, 15, 1, 0);
    testsupport::testClock().setWallTime(now);
    const RelativeCase cases[] = {
        {"30 min ago", local("America/New_York", 2026, 1, 15, 0, 30), "30分钟前"},
        {"local midnight", local("America/New_York", 2026, 1, 15, 0, 0), "今天 00:00"},
        // Already the 15th in UTC, but yesterday on the local clock.
        {"yesterday 23:00", local("America/New_York", 2026, 1, 14, 23, 0), "昨天 23:00"},
        {"yesterday midnight", local("America/New_York", 2026, 1, 14, 0, 0), "昨天 00:00"},
        {"before yesterday", local("America/New_York", 2026, 1, 13, 23, 59), "2026-01-13"},
    };
    expectRelativeTexts(std::begin(cases), std::end(cases));
}

TEST(DateUtil, EachTextFollowsTheZoneAsItStandsThen) {
    // The same pattern, formatted again after the zone changed, takes the new zone.
    const QDateTime date = utc(2015, 3, 4, 2, 20, 30);
    // Ten days on, the date is neither today nor yesterday in either zone, so the plain date form
    // is used.
    testsupport::testClock().setWallTime(date.addDays(10));
    // The second round returns to a zone already used, which would reveal a formatter still
    // holding the other one.
    for (int round = 0; round < 2; ++round) {
        useZone("Asia/Shanghai");
        EXPECT_EQ(DateUtil::getFommatedDateString(date), QStringLiteral("2015-03-04"));
        EXPECT_EQ(DateUtil::getStringPresetation(date, true), QStringLiteral("10:20:30"));
        // 02:20:30 UTC is still the evening of the 3rd here, five hours behind, but already the
        // 4th in Shanghai, eight hours ahead.
        useZone("America/New_York");
        EXPECT_EQ(DateUtil::getFommatedDateString(date), QStringLiteral("2015-03-03"));
        EXPECT_EQ(DateUtil::getStringPresetation(date, true), QStringLiteral("21:20:30"));
    }
}

TEST(DateUtil, StringPresentation) {
    useZone("Asia/Shanghai");
    // This is 10:20:30 in Shanghai. dateDesc adds the eight hours once more, hence its 18:20
    // below.
    const QDateTime date = utc(2015, 3, 4, 2, 20, 30);
    EXPECT_EQ(DateUtil::getStringPresetation(date, true), QStringLiteral("10:20:30"));
    EXPECT_EQ(DateUtil::getStringPresetation(date, false), QStringLiteral("03/04 10:20:30"));
    EXPECT_EQ(DateUtil::getStringPresetation(QDateTime(), false), QString());
    // The date moved by the zone's offset, then formatted in the zone.
    EXPECT_EQ(DateUtil::dateDesc(QStringLiteral("yyyy-MM-dd HH:mm"), date),
              QStringLiteral("2015-03-04 18:20"));
    EXPECT_EQ(DateUtil::dateDesc(QStringLiteral("yyyy"), QDateTime()), QString());
}

TEST(DateUtil, DurationInOneUnit) {
    // The unit is chosen before rounding, so 59.6 stays in seconds and becomes 60. Minutes round
    // to the nearest, halves upwards: 90 s is 1.5 and gives 2. Hours show one decimal unless they
    // are whole, so 3660 s gives 1.0 but 3600 s gives 1.
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {7200, "2小时"}, {5400, "1.5小时"}, {3600, "1小时"}, {3660, "1.0小时"},
        {90, "2分钟"},   {120, "2分钟"},    {150, "3分钟"},  {60, "1分钟"},
        {45, "45秒"},    {0, "0秒"},        {59.6, "60秒"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DateUtil::covertSecondToChinese(c.seconds), QString::fromUtf8(c.expected));
    }
}

TEST(DateUtil, DurationInSeveralUnits) {
    // Whole units are taken off in turn and zero ones left out: 3725 is 3600 + 120 + 5, while 3600
    // shows hours alone. Without showSecond the remaining seconds are dropped, not rounded.
    const struct {
        double seconds;
        bool showSecond;
        const char* expected;
    } cases[] = {
        {3725, true, "1小时2分钟5秒"}, {3725, false, "1小时2分钟"}, {3600, true, "1小时"},
        {61, false, "1分钟"},          {61, true, "1分钟1秒"},      {30, true, "30秒"},
        {7260, false, "2小时1分钟"},   {3599, true, "59分钟59秒"},  {60, true, "1分钟"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DateUtil::convertSecondToChinesePresetation(c.seconds, c.showSecond),
                  QString::fromUtf8(c.expected));
    }
}

TEST(DateUtil, BorrowExpiryText) {
    const QDateTime start = utc(2026, 5, 1, 8, 0);
    // An end that is missing or not after the start counts as expired. Hours are cut down, so 5.9
    // gives 5, but from 24 hours on days are rounded: 30 h is 1.25 days and gives 1, 36 h is 1.5
    // and gives 2.
    const struct {
        const char* name;
        QDateTime end;
        const char* expected;
    } cases[] = {
        {"equal", start, "到期"},
        {"past", start.addSecs(-60), "到期"},
        {"missing end", QDateTime(), "到期"},
        {"30 min", start.addSecs(1800), "马上到期"},
        {"1 h", start.addSecs(3600), "还剩1 小时"},
        {"5.9 h", start.addSecs(qint64(5.9 * 3600)), "还剩5 小时"},
        {"24 h", start.addSecs(24 * 3600), "还可借阅1 天"},
        {"30 h", start.addSecs(30 * 3600), "还可借阅1 天"},
        {"36 h", start.addSecs(36 * 3600), "还可借阅2 天"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateUtil::calculateDaysFrom(start, c.end), QString::fromUtf8(c.expected));
    }
}

TEST(DateUtil, ParsesServerTexts) {
    useZone("Asia/Shanghai");
    // strptime follows the offset in the text, so 10:20:30-05:30 is 15:50:30 UTC. dateFromString
    // uses the default zone: midnight on 4 March in Shanghai is 16:00 UTC on the 3rd. Single-digit
    // months do not match the two-digit format and give an invalid date.
    const struct {
        const char* name;
        QDateTime parsed;
        QDateTime expected;
    } cases[] = {
        {"timestamp", DateUtil::strptime(QStringLiteral("2015-03-04T10:20:30+08:00")),
         utc(2015, 3, 4, 2, 20, 30)},
        {"western timestamp", DateUtil::strptime(QStringLiteral("2015-03-04T10:20:30-05:30")),
         utc(2015, 3, 4, 15, 50, 30)},
        {"short timestamp", DateUtil::strptime(QStringLiteral("2015-03-04T10:20")), QDateTime()},
        {"empty timestamp", DateUtil::strptime(QString()), QDateTime()},
        {"garbage timestamp", DateUtil::strptime(QStringLiteral("not a timestamp at all!!")),
         QDateTime()},
        {"date and time", DateUtil::dateFromString(QStringLiteral("2015-03-04 10:20:30")),
         utc(2015, 3, 4, 2, 20, 30)},
        {"loose digits", DateUtil::dateFromString(QStringLiteral("2015-3-4 10:20:30")),
         QDateTime()},
        {"empty", DateUtil::dateFromString(QString()), QDateTime()},
        {"own format",
         DateUtil::dateFromString(QStringLiteral("04/03/2015"), QStringLiteral("dd/MM/yyyy")),
         utc(2015, 3, 3, 16, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parsed.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(c.parsed, c.expected);
        }
    }
}

TEST(DateUtil, DayArithmetic) {
    const QDateTime start = utc(2026, 1, 10, 10, 0);
    // Counts full spans of 86400 seconds, not calendar dates, and a span that runs backwards gives
    // 0 instead of a negative count.
    EXPECT_EQ(DateUtil::daysFrom(start, start.addSecs(86399)), 0);
    EXPECT_EQ(DateUtil::daysFrom(start, start.addSecs(86400)), 1);
    EXPECT_EQ(DateUtil::daysFrom(start, start.addSecs(172800)), 2);
    EXPECT_EQ(DateUtil::daysFrom(start, start.addSecs(-172800)), 0);
    // The largest signed 32-bit number of seconds, 2147483647, divided by 86400 is 24855.1; 200
    // years would be over 73000 days.
    EXPECT_EQ(DateUtil::daysFrom(start, start.addYears(200)), 24855); // capped at 32 bits
    EXPECT_EQ(DateUtil::daysFrom(QDateTime(), start), 0);

    // The same time of day as `time`, within a day of `date`.
    EXPECT_EQ(DateUtil::dateWithDateAndTimeSplitted(start, utc(2001, 1, 1, 0, 0)),
              utc(2026, 1, 10, 0, 0));
    // From date to time is 41 hours, which leaves 17 beyond a full day, and 10:00 plus 17 hours is
    // 03:00 on the 11th. The earlier time above leaves -10 hours, so that result falls before
    // date.
    EXPECT_EQ(DateUtil::dateWithDateAndTimeSplitted(start, utc(2026, 1, 12, 3, 0)),
              utc(2026, 1, 11, 3, 0));
    EXPECT_FALSE(DateUtil::dateWithDateAndTimeSplitted(start, QDateTime()).isValid());
}

TEST(DateUtil, SameDayInTheZone) {
    useZone("Asia/Shanghai");
    // 00:01 in Shanghai is 16:01 UTC on 31 January, so comparing UTC dates would separate these
    // two.
    EXPECT_TRUE(DateUtil::isSameDay(local("Asia/Shanghai", 2026, 2, 1, 0, 1),
                                    local("Asia/Shanghai", 2026, 2, 1, 23, 59)));
    // Two minutes apart across local midnight, although both instants fall on 1 February in UTC.
    EXPECT_FALSE(DateUtil::isSameDay(local("Asia/Shanghai", 2026, 2, 1, 23, 59),
                                     local("Asia/Shanghai", 2026, 2, 2, 0, 1)));
    // The zone's eight hours are added to the instant itself, so its UTC fields read like the
    // local clock.
    EXPECT_EQ(DateUtil::getSystemTimeZOneDate(utc(2026, 2, 1, 0, 0)), utc(2026, 2, 1, 8, 0));
}

} // namespace dateutiltest
