/*
 * Builds a book archive from data in memory: chaptersFromText() can supply the chapters, and
 * write() generates the documents and hands them to a ZipWriter one after another. The package
 * document, both tables of contents and the archive entries must agree on chapter file names, so
 * they take them from one helper with the same zero-based index. Book text is escaped as it enters
 * a template, while fragments already built are inserted as they are. The first entry that fails
 * ends the adding, but the archive is still closed.
 */
#include "tools/store-server/EpubWriter.h"

#include "tools/store-server/ZipWriter.h"

namespace storeserver {

namespace {

// The text has no line break at its end, because the EPUB format wants the entry to hold exactly
// these characters.
constexpr char kMimetype[] = "application/epub+zip";
// The full-path must equal the entry name that write() gives the package document; if only one of
// them changes, readers cannot find the book's contents.
constexpr char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles>\n"
    "    <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  </rootfiles>\n"
    "</container>\n";

// Double quotes are escaped along with the angle brackets and ampersands, so the result fits
// element text and the double-quoted attributes of the templates.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Index 0 gives "chapter1.xhtml". The name has no folder, since the documents that link to it lie
// in the same one; write() puts "OEBPS/" in front.
QString chapterFile(size_t index) {
    return QStringLiteral("chapter%1.xhtml").arg(index + 1);
}

QByteArray chapterXhtml(const EpubBook& book, const EpubChapter& chapter) {
    QString body;
    for (const QString& paragraph : chapter.paragraphs) {
        body += QStringLiteral("    <p>%1</p>\n").arg(escaped(paragraph));
    }
    // Passing all three strings to one arg() call fills the markers in a single pass, so a "%3"
    // inside a title stays plain text. Chained calls would replace it with the body.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"%1\">\n"
                          "  <head><title>%2</title></head>\n"
                          "  <body>\n    <h1>%2</h1>\n%3  </body>\n</html>\n")
        .arg(escaped(book.language), escaped(chapter.title), body)
        .toUtf8();
}

QByteArray packageDocument(const EpubBook& book) {
    QString manifest;
    QString spine;
    // Manifest ids and spine references are both built from i + 1, so chapter 0 is "c1" in each.
    // The spine sets the reading order, which is therefore the order of the vector.
    for (size_t i = 0; i < book.chapters.size(); ++i) {
        // The number goes in first: digits cannot contain a marker, so the second arg() finds only
        // the template's own %2.
        manifest += QStringLiteral("    <item id=\"c%1\" href=\"%2\" "
                                   "media-type=\"application/xhtml+xml\"/>\n")
                        .arg(i + 1)
                        .arg(chapterFile(i));
        spine += QStringLiteral("    <itemref idref=\"c%1\"/>\n").arg(i + 1);
    }
    QString cover;
    // The cover is declared in the EPUB 3 way, by the item's property, and in the EPUB 2 way, by a
    // meta element whose content is the item's id. The condition must match the one in write(), or
    // the manifest would name an entry that is not there.
    if (!book.coverPng.isEmpty()) {
        manifest += QStringLiteral("    <item id=\"cover\" href=\"cover.png\" "
                                   "media-type=\"image/png\" properties=\"cover-image\"/>\n");
        cover = QStringLiteral("    <meta name=\"cover\" content=\"cover\"/>\n");
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
               "unique-identifier=\"bookid\">\n"
               "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
               "    <dc:identifier id=\"bookid\">%1</dc:identifier>\n"
               "    <dc:title>%2</dc:title>\n"
               "    <dc:creator>%3</dc:creator>\n"
               "    <dc:language>%4</dc:language>\n"
               "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n%5"
               "  </metadata>\n"
               "  <manifest>\n"
               "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
               "properties=\"nav\"/>\n"
               "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
               "%6  </manifest>\n"
               "  <spine toc=\"ncx\">\n%7  </spine>\n"
               "</package>\n")
        .arg(escaped(book.identifier), escaped(book.title), escaped(book.author),
             escaped(book.language), cover, manifest, spine)
        .toUtf8();
}

QByteArray navigation(const EpubBook& book) {
    QString items;
    for (size_t i = 0; i < book.chapters.size(); ++i) {
        items += QStringLiteral("      <li><a href=\"%1\">%2</a></li>\n")
                     .arg(chapterFile(i), escaped(book.chapters[i].title));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
                          "  <head><title>%1</title></head>\n"
                          "  <body>\n    <nav epub:type=\"toc\">\n    <ol>\n%2    </ol>\n"
                          "    </nav>\n  </body>\n</html>\n")
        .arg(escaped(book.title), items)
        .toUtf8();
}

// The uid repeats the identifier of the package document, as the older format expects the two to
// match. Play order starts at 1 and follows the vector.
QByteArray tableOfContents(const EpubBook& book) {
    QString points;
    for (size_t i = 0; i < book.chapters.size(); ++i) {
        points += QStringLiteral("    <navPoint id=\"p%1\" playOrder=\"%1\">\n"
                                 "      <navLabel><text>%2</text></navLabel>\n"
                                 "      <content src=\"%3\"/>\n    </navPoint>\n")
                      .arg(i + 1)
                      .arg(escaped(book.chapters[i].title), chapterFile(i));
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
               "  <head><meta name=\"dtb:uid\" content=\"%1\"/></head>\n"
               "  <docTitle><text>%2</text></docTitle>\n"
               "  <navMap>\n%3  </navMap>\n</ncx>\n")
        .arg(escaped(book.identifier), escaped(book.title), points)
        .toUtf8();
}

} // namespace

// Lines of one paragraph are joined with single spaces: "intro", "# One", "a", "b", a blank line
// and "c" give one chapter "One" with the paragraphs "a b" and "c". The "intro" is dropped because
// no chapter is open yet.
std::vector<EpubChapter> EpubWriter::chaptersFromText(const QString& text) {
    std::vector<EpubChapter> chapters;
    QString paragraph;
    // Clears the buffer even when nothing is kept; otherwise text before the first heading would
    // run into the first chapter.
    const auto endParagraph = [&] {
        if (!paragraph.trimmed().isEmpty() && !chapters.empty()) {
            chapters.back().paragraphs.append(paragraph.trimmed());
        }
        paragraph.clear();
    };
    for (const QString& line : text.split(u'\n')) {
        // The mark must stand at the very start of the line and be followed by a space, so "## x"
        // and an indented "# x" are paragraph text.
        if (line.startsWith(QStringLiteral("# "))) {
            // Must run before the new chapter is pushed, since a finished paragraph goes to the
            // last chapter in the vector.
            endParagraph();
            chapters.push_back({line.mid(2).trimmed(), {}});
        } else if (line.trimmed().isEmpty()) {
            endParagraph();
        } else {
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        }
    }
    // The last paragraph may have no blank line or heading after it to end it.
    endParagraph();
    return chapters;
}

bool EpubWriter::write(const QString& path, const EpubBook& book) {
    ZipWriter zip(path);
    // The mimetype entry comes first and uncompressed, so readers can sniff the type.
    bool ok = zip.add("mimetype", kMimetype, false) &&
              zip.add("META-INF/container.xml", kContainer) &&
              zip.add("OEBPS/content.opf", packageDocument(book)) &&
              zip.add("OEBPS/nav.xhtml", navigation(book)) &&
              zip.add("OEBPS/toc.ncx", tableOfContents(book));
    for (size_t i = 0; ok && i < book.chapters.size(); ++i) {
        ok = zip.add(("OEBPS/" + chapterFile(i)).toUtf8(), chapterXhtml(book, book.chapters[i]));
    }
    if (ok && !book.coverPng.isEmpty()) {
        // PNG data is compressed already, so it is stored as it is.
        ok = zip.add("OEBPS/cover.png", book.coverPng, false);
    }
    // close() stands first so that it runs after a failed entry too; the other order would skip
    // it. Success needs both.
    return zip.close() && ok;
}

} // namespace storeserver
