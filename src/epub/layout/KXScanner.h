#pragma once
// A scanner over a text with the mobile platform's semantics: every read first skips the
// characters to be skipped (white space and newlines by default), literals match without regard
// to letter case by default, and a read that finds nothing puts the location back and fails.
// Locations are UTF-16 indexes.

#include "epub/layout/KXCharacterSet.h"

#include <QtCore/QString>

#include <optional>
#include <utility>

class KXScanner {
public:
    explicit KXScanner(QString string);

    const QString& string() const { return string_; }
    qsizetype scanLocation() const { return location_; }
    // Clamped to the text.
    void setScanLocation(qsizetype location);
    // Nothing: no unit is skipped.
    const std::optional<KXCharacterSet>& charactersToBeSkipped() const { return skipped_; }
    void setCharactersToBeSkipped(std::optional<KXCharacterSet> set) { skipped_ = std::move(set); }
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }

    // True when only skipped characters remain.
    bool isAtEnd() const;
    // The unit at the scan location (nothing skipped); nothing at the end.
    std::optional<QChar> currentCharacter() const;

    // Each read: skip, then read; on failure the location is back where it was. `into` may be
    // null; it is left alone on failure.
    bool scanString(const QString& literal, QString* into = nullptr);
    bool scanCharactersFromSet(const KXCharacterSet& set, QString* into = nullptr);
    // Everything up to the literal (or to the end when it never comes); fails when nothing is
    // read, that is when the literal stands right here or the text is at its end.
    bool scanUpToString(const QString& literal, QString* into = nullptr);
    bool scanUpToCharactersFromSet(const KXCharacterSet& set, QString* into = nullptr);
    // A decimal integer (optional sign); saturates at the 64-bit limits.
    bool scanInteger(qint64* into = nullptr);
    // A floating-point number in single precision (sign, digits, decimal point, exponent).
    bool scanFloat(float* into = nullptr);

    // Moves past the characters to be skipped, as every read does first.
    void skipCharacters();

private:
    qsizetype skippedFrom(qsizetype location) const;
    bool matchesAt(qsizetype at, const QString& literal) const;
    // Takes the run [at, end) when it is not empty: hands it out and moves past it.
    bool takeRun(qsizetype at, qsizetype end, QString* into);

    QString string_;
    qsizetype location_ = 0;
    std::optional<KXCharacterSet> skipped_;
    bool caseSensitive_ = false;
};
