#include "epub/layout/KXScanner.h"

#include "epub/layout/KXNumberParsing.h"

#include <algorithm>
#include <utility>

namespace {

bool isDigit(QChar unit) {
    return unit >= QLatin1Char('0') && unit <= QLatin1Char('9');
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
    return skippedFrom(location_) >= string_.size();
}

std::optional<QChar> KXScanner::currentCharacter() const {
    if (location_ >= string_.size()) {
        return std::nullopt;
    }
    return string_[location_];
}

bool KXScanner::matchesAt(qsizetype at, const QString& literal) const {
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
    if (into) {
        *into = string_.mid(at, literal.size());
    }
    location_ = at + literal.size();
    return true;
}

bool KXScanner::scanCharactersFromSet(const KXCharacterSet& set, QString* into) {
    const qsizetype at = skippedFrom(location_);
    qsizetype end = at;
    while (end < string_.size() && set.contains(string_[end])) {
        ++end;
    }
    if (end == at) {
        return false;
    }
    if (into) {
        *into = string_.mid(at, end - at);
    }
    location_ = end;
    return true;
}

bool KXScanner::scanUpToString(const QString& literal, QString* into) {
    const qsizetype at = skippedFrom(location_);
    if (at >= string_.size() || literal.isEmpty()) {
        return false;
    }
    qsizetype end =
        string_.indexOf(literal, at, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (end < 0) {
        end = string_.size();
    }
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
    qsizetype end = at;
    while (end < string_.size() && !set.contains(string_[end])) {
        ++end;
    }
    if (end == at) {
        return false;
    }
    if (into) {
        *into = string_.mid(at, end - at);
    }
    location_ = end;
    return true;
}

bool KXScanner::scanInteger(qint64* into) {
    const qsizetype at = skippedFrom(location_);
    qsizetype end = at;
    if (end < string_.size() &&
        (string_[end] == QLatin1Char('+') || string_[end] == QLatin1Char('-'))) {
        ++end;
    }
    const qsizetype digitsAt = end;
    while (end < string_.size() && isDigit(string_[end])) {
        ++end;
    }
    if (end == digitsAt) {
        return false;
    }
    if (into) {
        *into = KXNumberParsing::integerValue(QStringView(string_).mid(at, end - at));
    }
    location_ = end;
    return true;
}

bool KXScanner::scanFloat(float* into) {
    const qsizetype at = skippedFrom(location_);
    qsizetype end = at;
    if (end < string_.size() &&
        (string_[end] == QLatin1Char('+') || string_[end] == QLatin1Char('-'))) {
        ++end;
    }
    bool digits = false;
    while (end < string_.size() && isDigit(string_[end])) {
        ++end;
        digits = true;
    }
    if (end < string_.size() && string_[end] == QLatin1Char('.')) {
        ++end;
        while (end < string_.size() && isDigit(string_[end])) {
            ++end;
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    if (end < string_.size() &&
        (string_[end] == QLatin1Char('e') || string_[end] == QLatin1Char('E'))) {
        qsizetype exponent = end + 1;
        if (exponent < string_.size() &&
            (string_[exponent] == QLatin1Char('+') || string_[exponent] == QLatin1Char('-'))) {
            ++exponent;
        }
        if (exponent < string_.size() && isDigit(string_[exponent])) {
            while (exponent < string_.size() && isDigit(string_[exponent])) {
                ++exponent;
            }
            end = exponent;
        }
    }
    if (into) {
        *into = KXNumberParsing::floatValue(QStringView(string_).mid(at, end - at));
    }
    location_ = end;
    return true;
}
