/*
 * Moves a cursor through a string, reading one piece at a time. Each scan first steps over the
 * characters in the skip set with skippedFrom, looks for its piece from there, and stores the new
 * location_ only when it has found one. A failed scan therefore leaves both location_ and the
 * caller's output untouched, and callers can try one scan after another from the same place. The
 * output pointer may be null when only the movement matters.
 */
#include "epub/layout/KXScanner.h"

#include "epub/layout/KXNumberParsing.h"

#include <algorithm>
#include <utility>

namespace {

bool isDigit(QChar unit) {
    return unit >= QLatin1Char('0') && unit <= QLatin1Char('9');
}

qsizetype skipSign(const QString& string, qsizetype at) {
    if (at < string.size() && (string[at] == QLatin1Char('+') || string[at] == QLatin1Char('-'))) {
        return at + 1;
    }
    return at;
}

qsizetype skipDigits(const QString& string, qsizetype at) {
    while (at < string.size() && isDigit(string[at])) {
        ++at;
    }
    return at;
}

// The end of the run from `at` whose characters are in `set` (or, with `inSet` false, are not).
qsizetype skipSetRun(const QString& string, qsizetype at, const KXCharacterSet& set, bool inSet) {
    while (at < string.size() && set.contains(string[at]) == inSet) {
        ++at;
    }
    return at;
}

} // namespace

KXScanner::KXScanner(QString string)
    : string_(std::move(string))
    , skipped_(KXCharacterSet::whitespaceAndNewline()) {}

void KXScanner::setScanLocation(qsizetype location) {
    location_ = std::clamp<qsizetype>(location, 0, string_.size());
}

qsizetype KXScanner::skippedFrom(qsizetype location) const {
    if (!skipped_) {
        return location;
    }
    while (location < string_.size() && skipped_->contains(string_[location])) {
        ++location;
    }
    return location;
}

void KXScanner::skipCharacters() {
    location_ = skippedFrom(location_);
}

bool KXScanner::isAtEnd() const {
    // Trailing skippable characters count as the end: with the default skip set, "ab  " is at its
    // end from location 2 on.
    return skippedFrom(location_) >= string_.size();
}

std::optional<QChar> KXScanner::currentCharacter() const {
    // Nothing is skipped here, so this can return a space while isAtEnd() is already true.
    if (location_ >= string_.size()) {
        return std::nullopt;
    }
    return string_[location_];
}

bool KXScanner::matchesAt(qsizetype at, const QString& literal) const {
    // An empty literal never matches; otherwise scanString could succeed without moving and a loop
    // over it would not end.
    if (literal.isEmpty() || at + literal.size() > string_.size()) {
        return false;
    }
    return QStringView(string_)
               .mid(at, literal.size())
               .compare(literal, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool KXScanner::scanString(const QString& literal, QString* into) {
    const qsizetype at = skippedFrom(location_);
    if (!matchesAt(at, literal)) {
        return false;
    }
    // The text is copied from the string, not from the literal, as the two can differ in case.
    if (into) {
        *into = string_.mid(at, literal.size());
    }
    location_ = at + literal.size();
    return true;
}

bool KXScanner::scanCharactersFromSet(const KXCharacterSet& set, QString* into) {
    // Skipping comes first, so a set made up of skipped characters finds nothing to take.
    const qsizetype at = skippedFrom(location_);
    return takeRun(at, skipSetRun(string_, at, set, true), into);
}

bool KXScanner::scanUpToString(const QString& literal, QString* into) {
    const qsizetype at = skippedFrom(location_);
    if (at >= string_.size() || literal.isEmpty()) {
        return false;
    }
    qsizetype end =
        string_.indexOf(literal, at, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // A missing literal is no failure: the rest of the string is taken. In "ab-->c", scanning up
    // to "-->" gives "ab" and stops at 2.
    if (end < 0) {
        end = string_.size();
    }
    return takeRun(at, end, into);
}

bool KXScanner::takeRun(qsizetype at, qsizetype end, QString* into) {
    if (end == at) {
        return false;
    }
    if (into) {
        *into = string_.mid(at, end - at);
    }
    location_ = end;
    return true;
}

bool KXScanner::scanUpToCharactersFromSet(const KXCharacterSet& set, QString* into) {
    const qsizetype at = skippedFrom(location_);
    return takeRun(at, skipSetRun(string_, at, set, false), into);
}

bool KXScanner::scanInteger(qint64* into) {
    const qsizetype at = skippedFrom(location_);
    const qsizetype digitsAt = skipSign(string_, at);
    const qsizetype end = skipDigits(string_, digitsAt);
    if (end == digitsAt) {
        return false;
    }
    // integerValue saturates on too many digits, but the cursor still passes all of them.
    if (into) {
        *into = KXNumberParsing::integerValue(QStringView(string_).mid(at, end - at));
    }
    location_ = end;
    return true;
}

bool KXScanner::scanFloat(float* into) {
    const qsizetype at = skippedFrom(location_);
    const qsizetype wholeAt = skipSign(string_, at);
    qsizetype end = skipDigits(string_, wholeAt);
    bool digits = end > wholeAt;
    if (end < string_.size() && string_[end] == QLatin1Char('.')) {
        const qsizetype fractionAt = end + 1;
        end = skipDigits(string_, fractionAt);
        digits = digits || end > fractionAt;
    }
    // A lone point has moved end, but location_ is still where it was.
    if (!digits) {
        return false;
    }
    if (end < string_.size() &&
        (string_[end] == QLatin1Char('e') || string_[end] == QLatin1Char('E'))) {
        const qsizetype exponentAt = skipSign(string_, end + 1);
        const qsizetype exponentEnd = skipDigits(string_, exponentAt);
        // "3.5em" stops before the e and reads 3.5. The accepted form has to match leadingFloat,
        // or the cursor and the value would disagree.
        if (exponentEnd > exponentAt) {
            end = exponentEnd;
        }
    }
    if (into) {
        *into = KXNumberParsing::floatValue(QStringView(string_).mid(at, end - at));
    }
    location_ = end;
    return true;
}
