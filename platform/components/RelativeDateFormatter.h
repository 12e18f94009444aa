#pragma once
// Relative Chinese time texts for list rows ("刚刚", "5分钟前", "今天 09:30", "昨天 23:50",
// "2026-03-04"), measured from the platform clock's now in a chosen time zone.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace platform {

class RelativeDateFormatter {
public:
    // Which steps of the ladder a list uses; each step applies only while the ones before it
    // did not. Day boundaries are the zone's local midnights.
    struct Options {
        // "刚刚" for dates less than this many seconds ago (and for dates in the future); 0 turns
        // the step off.
        qint64 justNowSeconds = 60;
        // "N秒前" (at least 1) within the first minute; used when justNowSeconds is 0.
        bool showSeconds = false;
        // "N分钟前" within the last hour.
        bool showMinutes = true;
        // "N小时前" within the last `hoursLimit` hours (still today or not).
        bool showHours = false;
        int hoursLimit = 24;
        // "今天 HH:mm" and "昨天 HH:mm".
        bool showTodayYesterday = true;
        // "N天前" for dates up to this many calendar days back; 0 turns it off.
        int daysAgoLimit = 0;
        // The plain date of anything older ("yyyy-MM-dd"); `sameYearFormat`, when not empty,
        // for dates of the current year.
        QString dateFormat = QStringLiteral("yyyy-MM-dd");
        QString sameYearFormat;
        // The zone whose local days count; the process's local zone by default.
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    RelativeDateFormatter() = default;
    explicit RelativeDateFormatter(Options options);

    const Options& options() const { return options_; }
    void setOptions(const Options& options) { options_ = options; }

    // The text for `date` as of the platform clock's now; "" for an invalid date.
    QString stringFromDate(const QDateTime& date) const;
    // The same as of `now`, for callers that format a whole list against one instant.
    QString stringFromDate(const QDateTime& date, const QDateTime& now) const;

private:
    Options options_;
};

} // namespace platform
