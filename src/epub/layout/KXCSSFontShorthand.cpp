/*
 * Splits the value of a "font" entry in a declaration map into its parts and writes them back as
 * separate entries. expand() walks the value once from left to right: nextWord() hands it the
 * words up to the size, a line height may follow a slash, and what remains is the family list. The
 * word tests compare exactly, so they rely on expand() lower-casing a word first. The longhands
 * are written after the whole value has parsed, so a malformed value leaves no partial result in
 * the map.
 */
#include "epub/layout/KXCSSFontShorthand.h"

#include <QtCore/QString>

#include <array>

namespace {

const QString kFont = QStringLiteral("font");
const QString kFontStyle = QStringLiteral("font-style");
const QString kFontVariant = QStringLiteral("font-variant");
const QString kFontWeight = QStringLiteral("font-weight");
const QString kFontSize = QStringLiteral("font-size");
const QString kLineHeight = QStringLiteral("line-height");
const QString kFontFamily = QStringLiteral("font-family");
const QString kNormal = QStringLiteral("normal");

const std::array<QString, 2> kStyles = {QStringLiteral("italic"), QStringLiteral("oblique")};
const QString kSmallCaps = QStringLiteral("small-caps");
const std::array<QString, 3> kWeightWords = {QStringLiteral("bold"), QStringLiteral("bolder"),
                                             QStringLiteral("lighter")};
// Recognised so that a stretch word does not make the value invalid; expand() writes no longhand
// for it. "normal" is tested separately there.
const std::array<QString, 8> kStretches = {
    QStringLiteral("ultra-condensed"), QStringLiteral("extra-condensed"),
    QStringLiteral("condensed"),       QStringLiteral("semi-condensed"),
    QStringLiteral("semi-expanded"),   QStringLiteral("expanded"),
    QStringLiteral("extra-expanded"),  QStringLiteral("ultra-expanded")};
const std::array<QString, 9> kSizeWords = {
    QStringLiteral("xx-small"), QStringLiteral("x-small"), QStringLiteral("small"),
    QStringLiteral("medium"),   QStringLiteral("large"),   QStringLiteral("x-large"),
    QStringLiteral("xx-large"), QStringLiteral("larger"),  QStringLiteral("smaller")};

template <std::size_t N>
bool isOneOf(const QString& word, const std::array<QString, N>& words) {
    for (const QString& candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

// A weight number: 1 to 1000, as CSS allows.
bool isWeightNumber(const QString& word) {
    // toInt() needs the whole word to be a number: "700" passes, while "12px" and "70%" fail.
    // expand() relies on this to tell a weight from a size.
    bool ok = false;
    const int weight = word.toInt(&ok);
    return ok && weight >= 1 && weight <= 1000;
}

// A size: a keyword, or a length or percentage (a number first).
bool isSize(const QString& word) {
    if (isOneOf(word, kSizeWords)) {
        return true;
    }
    // An empty word becomes the null character, which is no digit, so it is refused without
    // reading out of range. The length test refuses a lone "." but lets ".5em" through.
    const QChar first = word.isEmpty() ? QChar() : word.front();
    return first.isDigit() || (first == QLatin1Char('.') && word.size() > 1);
}

// The next word of `text` from `at` (blanks before it skipped), ending at a blank or a slash.
QString nextWord(const QString& text, qsizetype& at) {
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    const qsizetype start = at;
    // The slash is not consumed: "12px/1.5" gives "12px" and leaves `at` on the slash for expand()
    // to find. A call that starts on a slash or at the end gives an empty word, which expand()
    // takes as malformed.
    while (at < text.size() && !text.at(at).isSpace() && text.at(at) != QLatin1Char('/')) {
        ++at;
    }
    return text.mid(start, at - start);
}

} // namespace

void KXCSSFontShorthand::expand(QVariantMap& declarations) {
    const auto found = declarations.find(kFont);
    if (found == declarations.end()) {
        return;
    }
    const QString value = found.value().toString().trimmed();
    // Erased before parsing, so each early return below drops the declaration. The value has to be
    // copied out first, because erasing invalidates `found`.
    declarations.erase(found);

    QString style = kNormal;
    QString variant = kNormal;
    QString weight = kNormal;
    QString size;
    qsizetype at = 0;
    // Up to four words before the size, in any order; "normal" stands for any of them.
    for (int words = 0; words <= 4 && size.isEmpty(); ++words) {
        const QString word = nextWord(value, at).toLower();
        if (word.isEmpty()) {
            return;
        }
        // A bare number also passes isSize(), so the second test keeps 1 to 1000 for the weight.
        // In "italic 700 12px/1.5 Georgia, serif" the words give style "italic", weight "700" and
        // size "12px", which ends the loop. "0" is outside the weight range and counts as a size.
        if (isSize(word) && !isWeightNumber(word)) {
            size = word;
        } else if (words == 4) {
            // Four words have gone before, so the fifth has to be the size.
            return;
        } else if (isOneOf(word, kStyles)) {
            style = word;
        } else if (word == kSmallCaps) {
            variant = word;
        } else if (isOneOf(word, kWeightWords) || isWeightNumber(word)) {
            weight = word;
        } else if (word != kNormal && !isOneOf(word, kStretches)) {
            return;
        }
    }
    if (size.isEmpty()) {
        return;
    }
    QString lineHeight;
    qsizetype afterSize = at;
    // Looks past blanks with a separate index, so "12px / 1.5 serif" is read like "12px/1.5
    // serif". `at` moves only when a slash is really there.
    while (afterSize < value.size() && value.at(afterSize).isSpace()) {
        ++afterSize;
    }
    if (afterSize < value.size() && value.at(afterSize) == QLatin1Char('/')) {
        at = afterSize + 1;
        lineHeight = nextWord(value, at).toLower();
        if (lineHeight.isEmpty()) {
            return;
        }
    }
    // Cut from the original value, not from a lower-cased word, so family names keep their case
    // and the list keeps its commas.
    const QString family = value.mid(at).trimmed();
    if (family.isEmpty()) {
        return;
    }

    const auto put = [&declarations](const QString& key, const QString& longhand) {
        // The map does not record the order of declarations, so a longhand already present wins
        // wherever it stood in the block: "font-weight: bold" beside "font: 12px serif" stays
        // bold.
        if (!declarations.contains(key)) {
            declarations.insert(key, longhand);
        }
    };
    put(kFontStyle, style);
    put(kFontVariant, variant);
    put(kFontWeight, weight);
    put(kFontSize, size);
    // Without a slash no line height is declared, unlike style, variant and weight, which are
    // written as "normal".
    if (!lineHeight.isEmpty()) {
        put(kLineHeight, lineHeight);
    }
    put(kFontFamily, family);
}
