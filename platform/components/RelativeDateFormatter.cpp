/*
 * Turns a date into a short Chinese text by walking down a ladder of steps, from the finest to the
 * plain date, and returning at the first that applies. The upper steps compare elapsed seconds,
 * the lower ones compare calendar days in the configured zone. The order therefore matters: a
 * recent date is caught by elapsed time before its day is looked at.
 */
#include "platform/components/RelativeDateFormatter.h"

#include "platform/core/Clock.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr char kJustNow[] = "刚刚";
constexpr char kSecondsAgo[] = "%1秒前";
constexpr char kMinutesAgo[] = "%1分钟前";
constexpr char kHoursAgo[] = "%1小时前";
constexpr char kDaysAgo[] = "%1天前";
constexpr char kToday[] = "今天 %1";
constexpr char kYesterday[] = "昨天 %1";
constexpr char kTimeOfDay[] = "HH:mm";

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;

QString text(const char* format, qint64 count) {
    return QString::fromUtf8(format).arg(count);
}

} // namespace

RelativeDateFormatter::RelativeDateFormatter(Options options)
    : options_(std::move(options)) {}

QString RelativeDateFormatter::stringFromDate(const QDateTime& date) const {
    return stringFromDate(date, Clock::current().now());
}

QString RelativeDateFormatter::stringFromDate(const QDateTime& date, const QDateTime& now) const {
    if (!date.isValid() || !now.isValid()) {
        return {};
    }
    // Negative when the date lies ahead of `now`, which passes every "less than" test below.
    const qint64 elapsed = date.secsTo(now);
    if (options_.justNowSeconds > 0 && elapsed < options_.justNowSeconds) {
        return QString::fromUtf8(kJustNow);
    }
    if (options_.justNowSeconds <= 0 && options_.showSeconds && elapsed < kMinute) {
        // A date ahead of the clock (a server slightly ahead) reads as a moment ago.
        return text(kSecondsAgo, std::max<qint64>(1, elapsed));
    }
    // The floor of 1 matters when this step is reached early: with justNowSeconds at 30, 45
    // seconds divide to 0 minutes but read as 1.
    if (options_.showMinutes && elapsed < kHour) {
        return text(kMinutesAgo, std::max<qint64>(1, elapsed / kMinute));
    }
    if (options_.showHours && elapsed < options_.hoursLimit * kHour) {
        return text(kHoursAgo, std::max<qint64>(1, elapsed / kHour));
    }

    // Local calendar days, so that "yesterday" ends at the zone's midnight, not 24 hours ago.
    const QDateTime localDate = date.toTimeZone(options_.zone);
    const QDateTime localNow = now.toTimeZone(options_.zone);
    // Counts midnights crossed, not hours: 23:00 seen at 01:00 gives 1 after only two hours.
    const qint64 daysBack = localDate.date().daysTo(localNow.date());
    // The C locale keeps digits and names the same whatever the user's locale is.
    const QLocale posix = QLocale::c();
    if (options_.showTodayYesterday && daysBack <= 0) {
        return QString::fromUtf8(kToday).arg(
            posix.toString(localDate, QString::fromLatin1(kTimeOfDay)));
    }
    if (options_.showTodayYesterday && daysBack == 1) {
        return QString::fromUtf8(kYesterday)
            .arg(posix.toString(localDate, QString::fromLatin1(kTimeOfDay)));
    }
    // With the today and yesterday step on and a limit of 7, this one sees 2 to 7 days back, as
    // day 1 has already returned.
    if (options_.daysAgoLimit > 0 && daysBack >= 1 && daysBack <= options_.daysAgoLimit) {
        return text(kDaysAgo, daysBack);
    }
    const bool sameYear = localDate.date().year() == localNow.date().year();
    const QString& format = sameYear && !options_.sameYearFormat.isEmpty() ? options_.sameYearFormat
                                                                           : options_.dateFormat;
    return posix.toString(localDate, format);
}

} // namespace platform
