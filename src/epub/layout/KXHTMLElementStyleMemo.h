#pragma once
// What one chapter's elements read again and again from the same declaration texts: colours
// and the words of a "border" shorthand. The results depend on the text alone, so every element
// of a conversion shares one memo (one thread at a time) and each text is read once.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class KXHTMLElementStyleMemo {
public:
    // The words of a "border" shorthand sorted by what they give: width, style and colour
    // (each empty when the shorthand has none).
    struct BorderWords {
        QString width;
        QString style;
        QString color;
    };

    // The colour `text` names, read by `read` the first time.
    std::optional<QColor> color(const QString& text, std::optional<QColor> (*read)(const QString&));
    // The words of the shorthand `text`, sorted by `sort` the first time.
    BorderWords borderWords(const QString& text, BorderWords (*sort)(const QString&));

private:
    // Texts kept per kind at most; a chapter of endless different inline values reads the
    // rest each time instead of growing the memo.
    static constexpr qsizetype kLimit = 4096;

    QHash<QString, std::optional<QColor>> colors_;
    QHash<QString, BorderWords> borders_;
};
