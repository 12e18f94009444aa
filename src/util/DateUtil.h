#pragma once
// Date texts the screens show (relative times, durations, borrow expiry), the server date
// texts parsed back, and day arithmetic. An invalid QDateTime stands for "no date" in both
// directions. "Now" is the platform clock; the zone is the process default zone.

#include <QtCore/QDateTime>
#include <QtCore/QString>

class DateUtil {
public:
    // "%ld秒前" (at least 1) or "%ld分钟前" within the hour, "今天 HH:mm" earlier today,
    // "昨天 HH:mm" yesterday, else "yyyy-MM-dd"; "" for no date.
    static QString getFommatedDateString(const QDateTime& date);
    // "HH:mm:ss" or "MM/dd HH:mm:ss"; "" for no date.
    static QString getStringPresetation(const QDateTime& date, bool isOnlyTime);
    // A duration in one unit: hours (one decimal unless whole), minutes or seconds.
    static QString covertSecondToChinese(double seconds);
    // A duration in hours and minutes, and seconds when `showSecond` is set.
    static QString convertSecondToChinesePresetation(double seconds, bool showSecond);
    // The borrow-expiry text for the time left from `start` to `end`.
    static QString calculateDaysFrom(const QDateTime& start, const QDateTime& end);
    // The date moved by the zone's offset (getSystemTimeZOneDate), then formatted with
    // `format`; "" for no date.
    static QString dateDesc(const QString& format, const QDateTime& date);

    // A "yyyy-MM-dd HH:mm:ss" text; no date when it does not match.
    static QDateTime dateFromString(const QString& text);
    // A text in the Unicode date pattern `format`, read in the "en_US" locale.
    static QDateTime dateFromString(const QString& text, const QString& format);
    // A server timestamp such as 2015-03-04T10:20:30+08:00; no date when it does not parse or
    // is shorter than 23 characters.
    static QDateTime strptime(const QString& text);

    // Whole days from start to end; 0 below one day and for negative spans.
    static int daysFrom(const QDateTime& start, const QDateTime& end);
    // `date` moved by the whole seconds from it to `time`, less whole days: the instant of the
    // same time of day as `time` that lies within a day of `date`.
    static QDateTime dateWithDateAndTimeSplitted(const QDateTime& date, const QDateTime& time);
    // `date` plus the zone's offset from GMT at that date.
    static QDateTime getSystemTimeZOneDate(const QDateTime& date);
    static bool isSameDay(const QDateTime& date, const QDateTime& otherDay);
};
