/*
 * Each method looks its text up in a hash of its own and, on a miss, calls the function passed in
 * and keeps the result while there is room. That function is not part of the key, so a table must
 * be given the same one every time.
 */
#include "epub/layout/KXHTMLElementStyleMemo.h"

std::optional<QColor> KXHTMLElementStyleMemo::color(const QString& text,
                                                    std::optional<QColor> (*read)(const QString&)) {
    // The test is on the entry, not its value, so a stored nullopt also counts as found and a text
    // that gives no colour is not read again.
    if (const auto found = colors_.constFind(text); found != colors_.constEnd()) {
        return *found;
    }
    std::optional<QColor> color = read(text);
    // At 4095 entries one more fits; at 4096 nothing is added or evicted, and new texts still get
    // their result.
    if (colors_.size() < kLimit) {
        colors_.insert(text, color);
    }
    return color;
}

KXHTMLElementStyleMemo::BorderWords
KXHTMLElementStyleMemo::borderWords(const QString& text, BorderWords (*sort)(const QString&)) {
    if (const auto found = borders_.constFind(text); found != borders_.constEnd()) {
        return *found;
    }
    BorderWords words = sort(text);
    if (borders_.size() < kLimit) {
        borders_.insert(text, words);
    }
    return words;
}

QStringList KXHTMLElementStyleMemo::words(Split kind, const QString& text,
                                          QStringList (*split)(const QString&)) {
    // Count only sizes the array; passing it as `kind` would index past the end.
    QHash<QString, QStringList>& known = words_[std::size_t(kind)];
    if (const auto found = known.constFind(text); found != known.constEnd()) {
        return *found;
    }
    QStringList words = split(text);
    if (known.size() < kLimit) {
        known.insert(text, words);
    }
    return words;
}

QList<double> KXHTMLElementStyleMemo::styleCodes(const QString& text,
                                                 QList<double> (*read)(const QString&)) {
    if (const auto found = styleCodes_.constFind(text); found != styleCodes_.constEnd()) {
        return *found;
    }
    QList<double> codes = read(text);
    if (styleCodes_.size() < kLimit) {
        styleCodes_.insert(text, codes);
    }
    return codes;
}
