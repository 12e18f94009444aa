#pragma once
// Writes a small EPUB 3 package (with an EPUB 2 table of contents beside it): one XHTML file
// per chapter of plain paragraphs, and an optional PNG cover.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace storeserver {

struct EpubChapter {
    QString title;
    QStringList paragraphs;
};

struct EpubBook {
    QString identifier;
    QString title;
    QString author;
    QString language;
    QByteArray coverPng; // empty: no cover
    std::vector<EpubChapter> chapters;
};

class EpubWriter {
public:
    // Chapters from text: a line "# title" starts a chapter, blank lines part paragraphs.
    static std::vector<EpubChapter> chaptersFromText(const QString& text);
    static bool write(const QString& path, const EpubBook& book);
};

} // namespace storeserver
