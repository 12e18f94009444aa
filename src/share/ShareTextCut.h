#pragma once
// The cuts of share texts (a status, a message description, a note's texts): lengths are
// counted in UTF-16 units, as the services count them, but a cut never leaves half of a
// character outside the basic plane; the last unit is dropped instead.

#include <QtCore/QString>

class ShareTextCut {
public:
    static constexpr char kEllipsis[] = "…";

    // The first `units` UTF-16 units of `text`, one fewer when the last would be the first
    // half of a surrogate pair.
    static QString prefix(const QString& text, qsizetype units);
    // `text` when it has at most `limit` units; otherwise its prefix of `keep` units and "…".
    static QString cut(const QString& text, qsizetype limit, qsizetype keep);
    // The same, keeping `limit` units.
    static QString cut(const QString& text, qsizetype limit) { return cut(text, limit, limit); }
};
