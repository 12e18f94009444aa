/*
 * Turns dates and durations into Chinese display texts, and server texts back into dates. The
 * relative text reads the clock once, finds the starts of today and yesterday with
 * dateWithDateAndTimeSplitted, and tests the ranges from oldest to newest. Fixed patterns go
 * through `formatted`, whose per-thread formatters are the only state kept here, and both strptime
 * and the one-argument dateFromString end in the two-argument one. The public methods catch
 * invalid dates before any arithmetic or formatting.
 */
#include "src/util/DateUtil.h"

#include "src/util/PrintfFormat.h"
#include "src/util/Truncation.h"

#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr char kSecondsAgoFormat[] = "%ld秒前";
constexpr char kMinutesAgoFormat[] = "%ld分钟前";
// Only ASCII letters are fields in a Unicode date pattern, so the Chinese words here need no
// quotes.
constexpr char kTodayPattern[] = "今天 HH:mm";
constexpr char kYesterdayPattern[] = "昨天 HH:mm";
constexpr char kDayPattern[] = "yyyy-MM-dd";
constexpr char kTimePattern[] = "HH:mm:ss";
constexpr char kMonthDayTimePattern[] = "MM/dd HH:mm:ss";
constexpr char kDateTimePattern[] = "yyyy-MM-dd HH:mm:ss";
constexpr char kZonedDateTimePattern[] = "yyyy-MM-dd HH:mm:ssZ";
constexpr char kParsingLocale[] = "en_US";

constexpr char kIntegerFormat[] = "%ld";
constexpr char kOneDecimalFormat[] = "%.1f";
constexpr char kNoDecimalFormat[] = "%.0f";
constexpr char kHoursUnit[] = "小时";
constexpr char kMinutesUnit[] = "分钟";
constexpr char kSecondsUnit[] = "秒";
constexpr char kSecondsFormat[] = "%.0f秒";
constexpr char kWholeMinutesFormat[] = "%d分钟";
constexpr char kWholeHoursFormat[] = "%d小时";
constexpr char kWholeSecondsFormat[] = "%d秒";

constexpr char kExpired[] = "到期";
constexpr char kExpiringNow[] = "马上到期";
constexpr char kHoursLeftFormat[] = "还剩%.0f 小时";
constexpr char kDaysLeftFormat[] = "还可借阅%.0f 天";

constexpr qint64 kSecondsPerDay = 86400;
constexpr int kServerTimestampLength = 23;
constexpr int kZoneColonIndex = 22;
constexpr int kDateTimeSeparatorIndex = 10;

QString formatted(const char* pattern, const QDateTime& date) {
    // Making a formatter costs many times what formatting with it does (a shelf screen formats
    // a date on every recently-read book), so each thread keeps one per pattern; each use still
    // takes the default time zone as it stands.
    thread_local std::map<std::string, platform::DateFormatter> formatters;
    // The map is keyed by the pattern's text, not its pointer, and try_emplace builds a formatter
    // only when the key is new. Being per thread, the map needs no lock.
    return formatters
        .try_emplace(pattern, QString::fromUtf8(pattern),
                     QString::fromLatin1(platform::DateFormatter::kPosixLocale))
        .first->second.format(date);
}

// Seconds from `from` to `to`, with the milliseconds as a fraction.
double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return double(from.msecsTo(to)) / 1000.0;
}

// Callers use only its time of day. Since it lies in the past, the remainder taken against a
// present date is zero or negative, which leads back to the start of that day rather than on to
// the next.
QDateTime referenceDate() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

QString DateUtil::getFommatedDateString(const QDateTime& date) {
    if (!date.isValid()) {
        return QString();
    }
    const QDateTime now = platform::Clock::current().now();
    // The offset is the one in force now. At +08:00, the midnight below is 2000-12-31 16:00 UTC,
    // which is 00:00 local time.
    const int offset = platform::DateFormatter::defaultTimeZone().offsetFromUtc(now);
    // A local midnight: the reference date moved by the zone's offset.
    const QDateTime midnight = referenceDate().addSecs(-offset);
    const QDateTime todayStart = dateWithDateAndTimeSplitted(now, midnight);
    const QDateTime yesterdayStart =
        dateWithDateAndTimeSplitted(todayStart.addSecs(-kSecondsPerDay), midnight);
    // The day tests come before the minutes, so at 00:10 a date twenty minutes old reads as
    // yesterday 23:50, not as minutes ago.
    if (date < yesterdayStart) {
        return formatted(kDayPattern, date);
    }
    if (date < todayStart) {
        return formatted(kYesterdayPattern, date);
    }
    const double elapsed = secondsBetween(date, now);
    const qint64 minutes = truncatedToInt64(elapsed / 60.0);
    if (minutes < 1) {
        qint64 seconds = truncatedToInt64(elapsed) % 60;
        // Covers a date less than a second old, and also one later than now, whose negative
        // seconds would otherwise show.
        if (seconds < 1) {
            seconds = 1;
        }
        return PrintfFormat::format(kSecondsAgoFormat, {seconds});
    }
    if (minutes < 60) {
        return PrintfFormat::format(kMinutesAgoFormat, {minutes});
    }
    return formatted(kTodayPattern, date);
}

QString DateUtil::getStringPresetation(const QDateTime& date, bool isOnlyTime) {
    if (!date.isValid()) {
        return QString();
    }
    return formatted(isOnlyTime ? kTimePattern : kMonthDayTimePattern, date);
}

QString DateUtil::covertSecondToChinese(double seconds) {
    const qint64 wholeSeconds = truncatedToInt64(seconds);
    const double hours = seconds / 3600.0;
    if (truncatedToInt64(hours) >= 1) {
        // Whether the number is whole is judged on truncated seconds: 7200 gives "2小时", and 5400
        // gives "1.5小时".
        const QString number = wholeSeconds % 3600 == 0
                                   ? PrintfFormat::format(kIntegerFormat, {truncatedToInt64(hours)})
                                   : PrintfFormat::format(kOneDecimalFormat, {hours});
        return number + QString::fromUtf8(kHoursUnit);
    }
    const double minutes = seconds / 60.0;
    if (truncatedToInt64(minutes) >= 1) {
        const QString number =
            wholeSeconds % 60 == 0
                ? PrintfFormat::format(kIntegerFormat, {truncatedToInt64(minutes)})
                : PrintfFormat::format(kNoDecimalFormat, {std::round(minutes)});
        return number + QString::fromUtf8(kMinutesUnit);
    }
    return PrintfFormat::format(kNoDecimalFormat, {seconds}) + QString::fromUtf8(kSecondsUnit);
}

QString DateUtil::convertSecondToChinesePresetation(double seconds, bool showSecond) {
    // Below a minute the seconds show whatever `showSecond` says, since there is no larger unit to
    // show.
    if (seconds < 60) {
        return PrintfFormat::format(kSecondsFormat, {seconds});
    }
    // For 3725 s the rest is 5 and the total is 62 minutes, giving "1小时2分钟" and, with
    // `showSecond`, "5秒" after it. Zero minutes and zero seconds are left out, so 3600 s is just
    // "1小时".
    const qint64 restSeconds = truncatedToInt64(seconds) % 60;
    const qint64 totalMinutes =
        truncatedToInt64(std::floor((seconds - double(restSeconds)) / 60.0));
    QString text;
    if (totalMinutes <= 59) {
        text = PrintfFormat::format(kWholeMinutesFormat, {totalMinutes});
    } else {
        text = PrintfFormat::format(kWholeHoursFormat, {totalMinutes / 60});
        if (totalMinutes % 60 >= 1) {
            text += PrintfFormat::format(kWholeMinutesFormat, {totalMinutes % 60});
        }
    }
    if (showSecond && restSeconds >= 1) {
        text += PrintfFormat::format(kWholeSecondsFormat, {restSeconds});
    }
    return text;
}

QString DateUtil::calculateDaysFrom(const QDateTime& start, const QDateTime& end) {
    // A missing date counts as no time left.
    const double hours =
        start.isValid() && end.isValid() ? secondsBetween(start, end) / 3600.0 : 0.0;
    if (hours <= 0) {
        return QString::fromUtf8(kExpired);
    }
    if (hours < 1) {
        return QString::fromUtf8(kExpiringNow);
    }
    if (hours < 24) {
        // floor keeps 23.9 hours at 23; "%.0f" alone would round it up to 24.
        return PrintfFormat::format(kHoursLeftFormat, {std::floor(hours)});
    }
    // Days are rounded by the format, not cut: 30 hours is 1.25 and shows 1, while 42 hours is
    // 1.75 and shows 2.
    return PrintfFormat::format(kDaysLeftFormat, {hours / 24.0});
}

QString DateUtil::dateDesc(const QString& format, const QDateTime& date) {
    if (!date.isValid()) {
        return QString();
    }
    return platform::DateFormatter(format,
                                   QString::fromLatin1(platform::DateFormatter::kPosixLocale))
        .format(getSystemTimeZOneDate(date));
}

QDateTime DateUtil::dateFromString(const QString& text) {
    return dateFromString(text, QString::fromLatin1(kDateTimePattern));
}

QDateTime DateUtil::dateFromString(const QString& text, const QString& format) {
    if (text.isEmpty()) {
        return QDateTime();
    }
    return platform::DateFormatter(format, QString::fromLatin1(kParsingLocale)).parse(text);
}

QDateTime DateUtil::strptime(const QString& text) {
    // 23 is the shortest length that has a character at index 22, so the edits below stay within
    // the text.
    if (text.size() < kServerTimestampLength) {
        return QDateTime();
    }
    QString normalised = text;
    // Takes the colon out of the zone and then puts a space for the "T", to fit the pattern:
    // 2015-03-04T10:20:30+08:00 becomes 2015-03-04 10:20:30+0800.
    normalised.remove(kZoneColonIndex, 1);
    normalised[kDateTimeSeparatorIndex] = u' ';
    return dateFromString(normalised, QString::fromLatin1(kZonedDateTimePattern));
}

int DateUtil::daysFrom(const QDateTime& start, const QDateTime& end) {
    if (!start.isValid() || !end.isValid()) {
        return 0;
    }
    // Clamping to 32 bits limits the answer to 24855 days. Within that, 190800 s (2 days 5 hours)
    // gives 2.
    const qint64 seconds =
        std::clamp<qint64>(truncatedToInt64(secondsBetween(start, end)),
                           std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return seconds >= kSecondsPerDay ? int(seconds / kSecondsPerDay) : 0;
}

QDateTime DateUtil::dateWithDateAndTimeSplitted(const QDateTime& date, const QDateTime& time) {
    if (!date.isValid() || !time.isValid()) {
        return QDateTime();
    }
    // % keeps the sign of the difference, so an earlier `time` moves the date back and a later one
    // moves it forward, by less than a day either way. Only whole seconds are moved, so `date`
    // keeps its milliseconds.
    const qint64 remainder = truncatedToInt64(secondsBetween(date, time)) % kSecondsPerDay;
    return date.addSecs(remainder);
}

QDateTime DateUtil::getSystemTimeZOneDate(const QDateTime& date) {
    if (!date.isValid()) {
        return QDateTime();
    }
    // The result is a different instant, not the same one in another zone: at +08:00, 02:00 UTC
    // becomes 10:00 UTC.
    return date.addSecs(platform::DateFormatter::defaultTimeZone().offsetFromUtc(date));
}

bool DateUtil::isSameDay(const QDateTime& date, const QDateTime& otherDay) {
    // Two missing dates do not count as the same day.
    return date.isValid() && otherDay.isValid() &&
           platform::Calendar::current().isSameDay(date, otherDay);
}
