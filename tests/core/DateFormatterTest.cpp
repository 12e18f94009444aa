/*
 * Checks that date patterns turn instants into text and text back into instants, under a given
 * locale and time zone. Most tests build a formatter from those three settings and compare its
 * output with tables or with one shared UTC instant, so a wrong zone shift shows up as a wrong
 * hour or day. The default zone and the app clock are shared state outside the formatter, and the
 * tests that depend on them set them first. Bad patterns, dates and texts are expected to give an
 * empty string or an invalid date.
 */
#include "platform/core/DateFormatter.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dateformattertest {

using platform::DateFormatter;

namespace {

// An id that Qt does not know gives an invalid QTimeZone, not an error, so a typo in a table would
// go unnoticed here.
QTimeZone zone(const char* id) {
    return QTimeZone(QByteArray(id));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// 2015-03-04 10:20:30 in Shanghai, a Wednesday.
const QDateTime kInstant = utc(2015, 3, 4, 2, 20, 30);

} // namespace

// The instant is 02:20:30 UTC. Shanghai adds eight hours and gives 10:20:30 on the same day; New
// York is five hours behind on that date, before summer time starts, and gives 21:20:30 on 3
// March. Text in a pattern that is not a pattern letter, such as 今天, must come out unchanged.
TEST(DateFormatter, FormatsInLocaleAndZone) {
    const struct {
        const char* pattern;
        const char* locale;
        const char* zone;
        QDateTime date;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "Asia/Shanghai", kInstant, "2015-03-04 10:20:30"},
        {"yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC", kInstant, "2015-03-04 02:20:30"},
        {"yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "America/New_York", kInstant, "2015-03-03 21:20:30"},
        {"yyyyMMddHHmmss", "en_US_POSIX", "Asia/Shanghai", kInstant, "20150304102030"},
        {"MM月dd日", "zh_CN", "Asia/Shanghai", kInstant, "03月04日"},
        {"EEEE", "zh_CN", "Asia/Shanghai", kInstant, "星期三"},
        {"MMMM", "zh_CN", "Asia/Shanghai", kInstant, "三月"},
        {"EEEE", "zh_CN", "Asia/Shanghai", utc(2024, 1, 1, 4, 0, 0), "星期一"},
        {"MMMM", "zh_CN", "Asia/Shanghai", utc(2024, 1, 1, 4, 0, 0), "一月"},
        {"EEEE", "zh_CN", "UTC", utc(2024, 1, 7, 12, 0, 0), "星期日"},
        {"EEEE, MMMM d", "en_US_POSIX", "UTC", kInstant, "Wednesday, March 4"},
        {"MM/dd HH:mm:ss", "en_US_POSIX", "Asia/Shanghai", kInstant, "03/04 10:20:30"},
        {"今天 HH:mm", "en_US_POSIX", "Asia/Shanghai", kInstant, "今天 10:20"},
        {"yyyy-MM-dd HH:mm:ssZ", "en_US", "Asia/Shanghai", kInstant, "2015-03-04 10:20:30+0800"},
        // A Buddhist-calendar locale still gets Gregorian years.
        {"yyyy", "th_TH", "UTC", kInstant, "2015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Patterns and expected texts hold Chinese characters, so they are decoded explicitly as
        // UTF-8.
        const DateFormatter formatter(QString::fromUtf8(c.pattern), c.locale, zone(c.zone));
        EXPECT_EQ(formatter.format(c.date), QString::fromUtf8(c.expected));
    }
}

// Fields the pattern lacks take their value from the start of 1970, so 03月04日 gives 4 March 1970,
// and a bare date means midnight in the formatter's zone: 2015-03-04 in Shanghai is 16:00 UTC on 3
// March. An offset in the text outranks that zone, so 10:20:30+0800 read by a UTC formatter is
// still 02:20:30 UTC.
TEST(DateFormatter, ParsesWholeMatchingTextOnly) {
    const QDateTime invalid;
    const struct {
        const char* pattern;
        const char* locale;
        const char* zone;
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "en_US", "Asia/Shanghai", "2015-03-04 10:20:30", kInstant},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-03-04 02:20:30", kInstant},
        {"yyyyMMddHHmmss", "en_US_POSIX", "Asia/Shanghai", "20150304102030", kInstant},
        {"yyyy-MM-dd HH:mm:ssZ", "en_US", "UTC", "2015-03-04 10:20:30+0800", kInstant},
        {"yyyy-MM-dd HH:mm:ssZ", "en_US", "UTC", "2015-03-04 02:20:30+0000", kInstant},
        {"yyyy-MM-dd", "en_US", "Asia/Shanghai", "2015-03-04", utc(2015, 3, 3, 16, 0, 0)},
        {"MM月dd日", "zh_CN", "UTC", "03月04日", utc(1970, 3, 4, 0, 0, 0)},
        {"yyyy年MMMMd日", "zh_CN", "UTC", "2015年三月4日", utc(2015, 3, 4, 0, 0, 0)},
        // No match, or a partial one.
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-03-04", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-03-04 10:20:30xyz", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-03-04T10:20:30", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015/03/04 10:20:30", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "not a date", invalid},
        {"yyyyMMddHHmmss", "en_US_POSIX", "UTC", "2015030410203", invalid},
        {"yyyyMMddHHmmss", "en_US_POSIX", "UTC", "201503041020301", invalid},
        // Fields out of range are refused, not carried over.
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-13-04 10:20:30", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-02-30 10:20:30", invalid},
        {"yyyy-MM-dd HH:mm:ss", "en_US", "UTC", "2015-03-04 25:20:30", invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        const DateFormatter formatter(QString::fromUtf8(c.pattern), c.locale, zone(c.zone));
        const QDateTime parsed = formatter.parse(QString::fromUtf8(c.text));
        // Validity is compared first, because an invalid expected date has no meaningful
        // milliseconds to compare.
        EXPECT_EQ(parsed.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
            // Comparing milliseconds alone would accept the right instant in another time spec;
            // callers get UTC whatever zone the formatter uses.
            EXPECT_EQ(parsed.timeSpec(), Qt::UTC);
        }
    }
}

// The patterns have no milliseconds and the dates are whole seconds, so nothing is lost on the
// way. None of the dates falls in an hour that a clock change repeats, which matters for the
// patterns without an offset.
TEST(DateFormatter, FormattedTextParsesBackToTheSameInstant) {
    const char* patterns[] = {"yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss", "yyyy-MM-dd HH:mm:ssZ",
                              "yyyy年MM月dd日 EEEE HH:mm:ss"};
    const char* zones[] = {"Asia/Shanghai", "UTC", "America/Los_Angeles", "Australia/Adelaide"};
    // The dates cover edges: 23:59:59 UTC on the last day of 1999 is already 2000 in Shanghai, 29
    // February exists only in leap years, and the 2038 date is one second past what a signed
    // 32-bit count of seconds can hold.
    const QDateTime dates[] = {kInstant, utc(1999, 12, 31, 23, 59, 59), utc(2024, 2, 29, 12, 0, 0),
                               utc(2038, 1, 19, 3, 14, 8)};
    for (const char* pattern : patterns) {
        for (const char* zoneId : zones) {
            const DateFormatter formatter(QString::fromUtf8(pattern), "zh_CN", zone(zoneId));
            for (const QDateTime& date : dates) {
                SCOPED_TRACE(std::string(pattern) + " " + zoneId + " " +
                             date.toString(Qt::ISODate).toStdString());
                EXPECT_EQ(formatter.parse(formatter.format(date)), date);
            }
        }
    }
}

// A formatter without its own zone must look up the default at each call, so one object built
// before the changes gives 10:20 and then 21:20 for the same instant.
TEST(DateFormatter, FormattersWithoutAZoneFollowTheDefaultZone) {
    // Passing an invalid zone clears the default, which then falls back to the system zone. Doing
    // it first makes the test independent of any default set earlier.
    DateFormatter::setDefaultTimeZone(QTimeZone());
    const QTimeZone system = QTimeZone::systemTimeZone();
    EXPECT_EQ(DateFormatter::defaultTimeZone(), system);

    const DateFormatter follows(QStringLiteral("yyyy-MM-dd HH:mm"));
    const DateFormatter pinned(QStringLiteral("yyyy-MM-dd HH:mm"), "en_US_POSIX", zone("UTC"));
    // The getter reports the formatter's own setting, not the zone it resolves to, so an invalid
    // result here means that the default applies.
    EXPECT_FALSE(follows.timeZone().isValid());

    DateFormatter::setDefaultTimeZone(zone("Asia/Shanghai"));
    EXPECT_EQ(DateFormatter::defaultTimeZone().id(), QByteArray("Asia/Shanghai"));
    EXPECT_EQ(follows.format(kInstant), "2015-03-04 10:20");
    // The pattern stops at minutes, so the 30 seconds of the instant are gone and the parsed time
    // is 02:20:00 UTC.
    EXPECT_EQ(follows.parse("2015-03-04 10:20"), utc(2015, 3, 4, 2, 20, 0));
    EXPECT_EQ(pinned.format(kInstant), "2015-03-04 02:20");

    DateFormatter::setDefaultTimeZone(zone("America/New_York"));
    EXPECT_EQ(follows.format(kInstant), "2015-03-03 21:20");

    // Clearing the default also keeps New York from leaking into tests that run later in the same
    // process.
    DateFormatter::setDefaultTimeZone(QTimeZone());
    EXPECT_EQ(DateFormatter::defaultTimeZone(), system);
}

// The offset is 5 * 3600 + 1800 = 19800 seconds, or +05:30, so 02:20 UTC reads as 07:50. Such a
// zone is built from a number and not from a region name.
TEST(DateFormatter, FixedOffsetZonesWork) {
    const DateFormatter formatter(QStringLiteral("yyyy-MM-dd HH:mm"), "en_US_POSIX",
                                  QTimeZone(5 * 3600 + 1800));
    EXPECT_EQ(formatter.format(kInstant), "2015-03-04 07:50");
    EXPECT_EQ(formatter.parse("2015-03-04 07:50"), utc(2015, 3, 4, 2, 20, 0));
}

TEST(DateFormatter, InvalidInputsGiveEmptyResults) {
    const DateFormatter formatter(QStringLiteral("yyyy-MM-dd"), "en_US_POSIX", zone("UTC"));
    EXPECT_TRUE(formatter.isValid());
    // QString() compares equal to any empty string, so this does not tell a null string from an
    // empty one.
    EXPECT_EQ(formatter.format(QDateTime()), QString());

    const struct {
        const char* pattern;
        const char* text;
    } broken[] = {
        {"yyyy 'unterminated", "2015 unterminated"},
        {"yyyy-jj", "2015-01"},
        {"yyyy-tt", "2015-01"},
    };
    // An unclosed quote or an unsupported pattern letter must make the whole formatter invalid.
    // Both directions then fail quietly, even for the parts of the pattern that are well formed,
    // such as yyyy.
    for (const auto& c : broken) {
        SCOPED_TRACE(c.pattern);
        const DateFormatter malformed(c.pattern, "en_US_POSIX", zone("UTC"));
        EXPECT_FALSE(malformed.isValid());
        EXPECT_EQ(malformed.format(kInstant), QString());
        EXPECT_FALSE(malformed.parse(c.text).isValid());
    }
    // Quoted letters and doubled quotes are literal text.
    const DateFormatter quoted(QStringLiteral("h 'o''clock' 'at' yyyy"), "en_US_POSIX",
                               zone("UTC"));
    EXPECT_TRUE(quoted.isValid());
    // The hour comes out as 2 and not 02 because a single h does not pad, and the doubled quote
    // inside the quoted text becomes one apostrophe.
    EXPECT_EQ(quoted.format(kInstant), "2 o'clock at 2015");
}

// Setters must drop whatever was prepared for the old pattern, locale or zone, and must not reach
// through to a copy taken earlier: the copy still prints 2015 after the original has switched to
// Chinese month names.
TEST(DateFormatter, SettersAndCopiesTakeEffect) {
    DateFormatter formatter(QStringLiteral("yyyy"), "en_US_POSIX", zone("UTC"));
    DateFormatter copy = formatter;
    formatter.setPattern(QStringLiteral("MMMM"));
    formatter.setLocale(QStringLiteral("zh_CN"));
    EXPECT_EQ(formatter.format(kInstant), "三月");
    EXPECT_EQ(copy.format(kInstant), "2015");

    formatter.setTimeZone(zone("Asia/Shanghai"));
    formatter.setPattern(QStringLiteral("HH"));
    EXPECT_EQ(formatter.format(kInstant), "10");
    copy = formatter;
    EXPECT_EQ(copy.pattern(), "HH");
    EXPECT_EQ(copy.locale(), "zh_CN");
    // The hour shows that the zone was copied too; with the UTC zone the copy started with, the
    // result would be 02.
    EXPECT_EQ(copy.format(kInstant), "10");
}

// With the clock in June 2100, 10 could mean 2010 or 2110 and 30 could mean 2030 or 2130. The
// expected answers are 2110 and 2030, so a year about ten ahead is accepted while one about thirty
// ahead falls back a century.
TEST(DateFormatter, TwoDigitYearsCentreOnTheAppClock) {
    testsupport::testClock().setWallTime(utc(2100, 6, 1, 0, 0, 0));
    const DateFormatter formatter(QStringLiteral("yyMMdd"), "en_US_POSIX", zone("UTC"));
    EXPECT_EQ(formatter.parse("100101").date().year(), 2110);
    EXPECT_EQ(formatter.parse("300101").date().year(), 2030);
}

// One const formatter is used from four threads without a lock, so format() and parse() must not
// disturb each other through shared state.
TEST(DateFormatter, OneFormatterServesSeveralThreads) {
    const DateFormatter formatter(QStringLiteral("yyyy-MM-dd HH:mm:ss"), "en_US_POSIX",
                                  zone("Asia/Shanghai"));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Threads start 100000 seconds apart and move at most 199 * 61 = 12139 seconds, so
                // no two calls share a date and a result mixed up between threads shows as a
                // mismatch.
                const QDateTime date = kInstant.addSecs(qint64(t) * 100000 + i * 61);
                if (formatter.parse(formatter.format(date)) != date) {
                    ++mismatches;
                }
            }
        });
    }
    // The threads use the formatter and the counter by reference, so they must end before the
    // count is checked and those locals go away.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace dateformattertest
