#include "src/util/NSDateAdditions.h"
#include "src/util/NSDateUtils.h"

#include "platform/core/DateFormatter.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace nsdateadditionstest {

namespace {
QDateTime utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}
} // namespace

TEST(NSDateAdditions, DayTextIsEveningInShanghaiAndMovesTheDefaultZone) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray("America/New_York")));
    EXPECT_EQ(NSDateAdditions::dateWithString(QStringLiteral("2015-03-04")),
              utc(2015, 3, 4, 12, 0));
    EXPECT_EQ(platform::DateFormatter::defaultTimeZone().id(), QByteArray("Asia/Shanghai"));
    // Formatters that follow the default zone now print Shanghai time.
    const platform::DateFormatter formatter(QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_EQ(formatter.format(utc(2015, 3, 4, 12, 0)), QStringLiteral("2015-03-04 20:00"));
}

TEST(NSDateAdditions, BadDayTextStillMovesTheZone) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray("UTC")));
    EXPECT_FALSE(NSDateAdditions::dateWithString(QStringLiteral("2015/03/04")).isValid());
    EXPECT_FALSE(NSDateAdditions::dateWithString(QString()).isValid());
    EXPECT_EQ(platform::DateFormatter::defaultTimeZone().id(), QByteArray("Asia/Shanghai"));
}

TEST(NSDateAdditions, FieldsInTheCurrentCalendar) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray("Asia/Shanghai")));
    const QDateTime date = utc(2015, 12, 31, 20, 45); // 2016-01-01 04:45 in Shanghai
    EXPECT_EQ(NSDateAdditions::getYear(date), 2016);
    EXPECT_EQ(NSDateAdditions::getMonth(date), 1);
    EXPECT_EQ(NSDateAdditions::getDay(date), 1);
    EXPECT_EQ(NSDateAdditions::getHour(date), 4);
    EXPECT_EQ(NSDateAdditions::getMinute(date), 45);
    EXPECT_EQ(NSDateAdditions::getYear(QDateTime()), 0);
}

TEST(NSDateUtils, LocalAndGlobalTime) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray("Asia/Shanghai")));
    const QDateTime date = utc(2026, 1, 1, 0, 0);
    EXPECT_EQ(NSDateUtils::toLocalTime(date), utc(2026, 1, 1, 8, 0));
    EXPECT_EQ(NSDateUtils::toGlobalTime(date), utc(2025, 12, 31, 16, 0));
    EXPECT_EQ(NSDateUtils::toGlobalTime(NSDateUtils::toLocalTime(date)), date);
    EXPECT_FALSE(NSDateUtils::toLocalTime(QDateTime()).isValid());
}

} // namespace nsdateadditionstest
