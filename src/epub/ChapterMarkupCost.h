#pragma once
// What a chapter's markup will cost to convert, read from the markup alone: its tags (each
// element's style, attributes and runs), its table cells and its longest paragraph (a paragraph is
// shaped whole, and its shaping takes many times its text).

#include <QtCore/QByteArrayView>
#include <QtCore/QStringView>

struct ChapterMarkupCost {
    qint64 tags = 0;
    // Table cells (<td> and <th>): each is a text block of its own, laid out apart.
    qint64 tableCells = 0;
    // The longest stretch of markup between two block tags (inline tags and line breaks do
    // not end a paragraph), in code units of the markup.
    qint64 longestParagraph = 0;

    static ChapterMarkupCost of(QByteArrayView markup);
    static ChapterMarkupCost of(QStringView markup);
};
