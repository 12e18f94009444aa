/*
 * Wraps an ICU date formatter that is built only when a call first needs it. The setters store the
 * settings; a new pattern or locale also discards the built formatter, while a new zone is picked
 * up at the next call. isValid(), format() and parse() share one path: lock the formatter's mutex,
 * let prepare() build or adjust the ICU object, then use it before unlocking. The process default
 * zone lives apart, under its own mutex.
 */
#include "platform/core/DateFormatter.h"

#include "platform/core/Clock.h"
#include "platform/core/IcuBridge.h"

#include <QtCore/QLoggingCategory>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <mutex>
#include <optional>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDates, "zozuru.dates")

struct DefaultZone {
    std::mutex mutex;
    std::optional<QTimeZone> zone; // none: the system's, read each time
};

DefaultZone& defaultZone() {
    static DefaultZone zone;
    return zone;
}

// ICU takes any pattern and fails only when formatting, so a pattern is checked up front:
// quotes must pair, and unquoted ASCII letters must be pattern letters.
bool isWellFormedPattern(const QString& pattern) {
    const icu::UnicodeString letters(icu::DateFormatSymbols::getPatternUChars());
    bool quoted = false;
    for (const QChar c : pattern) {
        // A doubled quote flips the state twice and so changes nothing: 'o''clock' has four quotes
        // and ends unquoted. Letters inside quotes are literal text, so the T in yyyy-MM-dd'T'HH
        // passes.
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c.unicode() < 128 && c.isLetter() &&
                   letters.indexOf(static_cast<UChar>(c.unicode())) < 0) {
            return false;
        }
    }
    return !quoted;
}

} // namespace

struct DateFormatter::Private {
    std::mutex mutex;
    // Made on first use from the pattern and locale, and again after either changes.
    bool built = false;
    std::unique_ptr<icu::SimpleDateFormat> format;
    QByteArray zoneId; // the zone last given to `format`

    // Takes the mutex itself, so it must not be called with the mutex held, unlike prepare().
    void invalidate() {
        std::lock_guard lock(mutex);
        built = false;
        format.reset();
        zoneId.clear();
    }

    // The ICU formatter set to `zone`, or null when ICU refused the pattern or locale.
    // Called with the mutex held.
    icu::SimpleDateFormat* prepare(const QString& pattern, const QString& locale,
                                   const QTimeZone& zone) {
        if (!built) {
            // Set before the attempt, so a refused pattern or locale is tried and logged once, not
            // on every call, until invalidate() clears it.
            built = true;
            format = make(pattern, locale);
        }
        if (!format) {
            return nullptr;
        }
        // Looked up on each call so that a changed process default takes effect. This takes the
        // default zone's mutex inside the formatter's; code holding the default zone's mutex must
        // not call into a formatter.
        const QTimeZone effective = zone.isValid() ? zone : DateFormatter::defaultTimeZone();
        // Zones are compared by id to avoid making an ICU zone on every call. A newly built
        // formatter starts with an empty zoneId, so it gets its zone here on first use.
        if (effective.id() != zoneId) {
            // ICU takes ownership of the zone passed to adoptTimeZone(), hence release().
            format->adoptTimeZone(IcuBridge::timeZone(effective).release());
            zoneId = effective.id();
        }
        return format.get();
    }

    static std::unique_ptr<icu::SimpleDateFormat> make(const QString& pattern,
                                                       const QString& locale) {
        if (!isWellFormedPattern(pattern)) {
            qCWarning(lcDates) << "malformed date pattern" << pattern;
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale icuLocale(locale.toUtf8().constData());
        // Must come before the formatter is made, since that takes its calendar from the locale.
        // Without it, th_TH would use the Buddhist calendar and write the year 2020 as 2563.
        icuLocale.setKeywordValue("calendar", "gregorian", status);
        if (icuLocale.isBogus() || U_FAILURE(status)) {
            qCWarning(lcDates) << "unusable locale" << locale;
            return nullptr;
        }
        auto format =
            std::make_unique<icu::SimpleDateFormat>(IcuBridge::toIcu(pattern), icuLocale, status);
        if (U_FAILURE(status)) {
            qCWarning(lcDates) << "unusable date pattern" << pattern << u_errorName(status);
            return nullptr;
        }
        // Strict: no rolling month 13 into the next year, no partial digit counts.
        format->setLenient(false);
        // Two-digit years fall in the 100 years from 80 years before now, on the app clock.
        constexpr double kEightyYearsMs = 80 * 365.2425 * 86400 * 1000;
        // The window is fixed at build time and moves only on a rebuild. Built with the clock in
        // mid-2020, it starts in mid-1940, so "41" reads as 1941 and "39" as 2039.
        format->set2DigitYearStart(
            static_cast<UDate>(Clock::current().currentMSecsSinceEpoch()) - kEightyYearsMs, status);
        return format;
    }
};

DateFormatter::DateFormatter(const QString& pattern, const QString& locale)
    : DateFormatter(pattern, locale, QTimeZone()) {}

DateFormatter::DateFormatter(const QString& pattern, const QString& locale, const QTimeZone& zone)
    : pattern_(pattern)
    , locale_(locale)
    , zone_(zone)
    , d_(std::make_unique<Private>()) {}

// Copies the settings only; the copy gets its own mutex and builds its own ICU formatter.
DateFormatter::DateFormatter(const DateFormatter& other)
    : DateFormatter(other.pattern_, other.locale_, other.zone_) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        pattern_ = other.pattern_;
        locale_ = other.locale_;
        zone_ = other.zone_;
        d_->invalidate();
    }
    return *this;
}

// Defined here, where Private is complete, because unique_ptr needs the full type to delete it.
DateFormatter::~DateFormatter() = default;

void DateFormatter::setPattern(const QString& pattern) {
    pattern_ = pattern;
    d_->invalidate();
}

void DateFormatter::setLocale(const QString& locale) {
    locale_ = locale;
    d_->invalidate();
}

void DateFormatter::setTimeZone(const QTimeZone& zone) {
    // No invalidate() is needed: prepare() compares zone ids on each call and switches the built
    // formatter over.
    zone_ = zone;
}

bool DateFormatter::isValid() const {
    std::lock_guard lock(d_->mutex);
    return d_->prepare(pattern_, locale_, zone_) != nullptr;
}

QString DateFormatter::format(const QDateTime& date) const {
    if (!date.isValid()) {
        return {};
    }
    // Held until the text is made, since another thread's call could otherwise replace the
    // formatter or change its zone midway.
    std::lock_guard lock(d_->mutex);
    icu::SimpleDateFormat* const format = d_->prepare(pattern_, locale_, zone_);
    if (!format) {
        return {};
    }
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    // Only the instant is passed on, so the QDateTime's own zone has no effect on the text.
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text, nullptr, status);
    return U_SUCCESS(status) ? IcuBridge::fromIcu(text) : QString();
}

QDateTime DateFormatter::parse(const QString& text) const {
    if (text.isEmpty()) {
        return {};
    }
    std::lock_guard lock(d_->mutex);
    icu::SimpleDateFormat* const format = d_->prepare(pattern_, locale_, zone_);
    if (!format) {
        return {};
    }
    const icu::UnicodeString icuText = IcuBridge::toIcu(text);
    icu::ParsePosition position(0);
    const UDate when = format->parse(icuText, position);
    // ICU may stop early without an error. With yyyy-MM-dd, "2020-01-01x" parses up to index 10 of
    // 11, and the length check rejects it.
    if (position.getErrorIndex() >= 0 || position.getIndex() != icuText.length()) {
        return {};
    }
    // The text was read in the formatter's zone; only the result is in UTC. Midnight on 1970-01-01
    // at UTC+8 gives -28800000 ms.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(when), Qt::UTC);
}

void DateFormatter::setDefaultTimeZone(const QTimeZone& zone) {
    auto& current = defaultZone();
    std::lock_guard lock(current.mutex);
    current.zone = zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

QTimeZone DateFormatter::defaultTimeZone() {
    auto& current = defaultZone();
    std::lock_guard lock(current.mutex);
    return current.zone ? *current.zone : QTimeZone::systemTimeZone();
}

} // namespace platform
