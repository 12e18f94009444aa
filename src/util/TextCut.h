#pragma once
// Cutting a text to a number of UTF-16 code units for messages with a length limit (a microblog
// status, a message description). Lengths count code units, but a cut never separates the two
// halves of a surrogate pair: a character that would be split is left out whole.

#include <QtCore/QString>

class TextCut {
public:
    // The first `units` code units of `text` (all of it when shorter), one fewer when the last
    // of them opens a surrogate pair.
    static QString leadingUnits(const QString& text, qsizetype units);
    // `text` when it has at most `limit` code units; else its first `kept` units (as
    // leadingUnits cuts them) followed by `tail`.
    static QString shortened(const QString& text, qsizetype limit, qsizetype kept,
                             const QString& tail);
};
