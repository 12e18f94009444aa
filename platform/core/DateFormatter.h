#pragma once
// Formats dates as text and parses text into dates with Unicode date patterns
// ("yyyy-MM-dd HH:mm:ss", "MM月dd日", "EEEE"), in a locale and a time zone, on ICU.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <memory>

namespace platform {

// Always the Gregorian calendar, whatever the locale's own. A formatter without a time zone of
// its own works in the process default zone as it is at each call. One formatter may be used
// from several threads; calls on it take turns.
class DateFormatter {
public:
    static constexpr const char* kPosixLocale = "en_US_POSIX";

    explicit DateFormatter(const QString& pattern = {},
                           const QString& locale = QString::fromLatin1(kPosixLocale));
    DateFormatter(const QString& pattern, const QString& locale, const QTimeZone& zone);
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // An ICU locale id such as "zh_CN" or "en_US_POSIX".
    QString locale() const { return locale_; }
    void setLocale(const QString& locale);
    // The formatter's own zone; invalid when it follows the process default.
    QTimeZone timeZone() const { return zone_; }
    // An invalid zone makes the formatter follow the process default again.
    void setTimeZone(const QTimeZone& zone);

    // False when ICU refuses the pattern or the locale; such a formatter formats "" and parses
    // nothing.
    bool isValid() const;

    // "" for an invalid date.
    QString format(const QDateTime& date) const;
    // The instant the whole text names (a UTC QDateTime); invalid when the text does not match
    // the pattern from its first character to its last or names no real date (month 13, 30
    // February). Numeric fields take the pattern's digit counts strictly ("MM" wants "03").
    // Fields the pattern lacks take their 1970-01-01 00:00:00 values.
    QDateTime parse(const QString& text) const;

    // The zone of formatters and calendars that have none of their own. Starts as the
    // system's; an invalid zone goes back to the system's.
    static void setDefaultTimeZone(const QTimeZone& zone);
    static QTimeZone defaultTimeZone();

private:
    struct Private;
    QString pattern_;
    QString locale_;
    QTimeZone zone_;
    std::unique_ptr<Private> d_;
};

} // namespace platform
