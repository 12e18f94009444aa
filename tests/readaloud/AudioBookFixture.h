#pragma once
// Unpacked books with audio tracks, written by the tests into the app home: a package
// document with the bindings and manifest items a case gives, a handler document with a play
// list, chapters, and MP3 files encoded on the spot with LAME.

#include "data/BookModel.h"
#include "epub/EPub.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace audiobook {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

// An XHTML handler document whose body holds `playList` (the play-list element and all).
inline QString handlerDocument(
    const QString& playList,
    const QString& rootNamespaces = QStringLiteral("xmlns=\"http://www.w3.org/1999/xhtml\"")) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html %1><head>"
                          "<title>tracks</title></head><body>%2</body></html>\n")
        .arg(rootNamespaces, playList);
}

// One track element of a play list, as a book writes it.
inline QString trackElement(const QString& id, const QString& title, const QString& author,
                            const QString& href, const QString& src) {
    return QStringLiteral("<li id=\"%1\"><p class=\"track-title\">%2</p>"
                          "<p class=\"track-author\">%3</p><div class=\"track-link\">link "
                          "<a class=\"track-link\" href=\"%4\">go</a></div>"
                          "<audio src=\"%5\"/></li>")
        .arg(id, title, author, href, src);
}

inline QString playList(const QString& tracks) {
    return QStringLiteral("<ul class=\"rx-audio-play-list\">%1</ul>").arg(tracks);
}

struct Book {
    // Inside the manifest and after it (bindings).
    QString manifestItems;
    QString bindings;
    // Files beside the package document, by relative path.
    QList<std::pair<QString, QByteArray>> files;
    QStringList chapterBodies = {QStringLiteral("<p>One.</p>")};
    QString language = QStringLiteral("en-US");
};

// Writes the book under Documents/<name> and opens it (parsed).
inline std::shared_ptr<EPub> open(const QString& name, const Book& book, qint64 bookID = 1) {
    const QString dir = QDir(platform::Paths::documents()).filePath(name);
    QDir(dir).removeRecursively();
    writeFile(dir + QStringLiteral("/META-INF/container.xml"),
              "<?xml version=\"1.0\"?><container version=\"1.0\" "
              "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
              "<rootfile full-path=\"OEBPS/content.opf\" "
              "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    QString items;
    QString itemrefs;
    for (int i = 0; i < book.chapterBodies.size(); ++i) {
        items += QStringLiteral("<item id=\"c%1\" href=\"Text/c%1.xhtml\" "
                                "media-type=\"application/xhtml+xml\"/>")
                     .arg(i);
        itemrefs += QStringLiteral("<itemref idref=\"c%1\"/>").arg(i);
        writeFile(dir + QStringLiteral("/OEBPS/Text/c%1.xhtml").arg(i),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
                                 "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter "
                                 "%1</title></head><body>%2</body></html>")
                      .arg(i)
                      .arg(book.chapterBodies[i])
                      .toUtf8());
    }
    writeFile(dir + QStringLiteral("/OEBPS/content.opf"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
                             "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                             "<dc:title>%1</dc:title><dc:language>%2</dc:language></metadata>"
                             "<manifest>%3%4</manifest><spine>%5</spine>%6</package>")
                  .arg(name, book.language, items, book.manifestItems, itemrefs, book.bindings)
                  .toUtf8());
    for (const auto& [path, bytes] : book.files) {
        writeFile(dir + QStringLiteral("/OEBPS/") + path, bytes);
    }
    auto model = std::make_shared<BookModel>();
    model->setBookID(bookID);
    model->setTitle(name);
    auto epub = EPub::initWithEPubPath(dir, model, nullptr);
    epub->parse();
    return epub;
}

inline QString bookFile(const std::shared_ptr<EPub>& epub, const QString& relative) {
    return QDir(epub->unzippedDirPath()).filePath(QStringLiteral("OEBPS/") + relative);
}

// The usual binding of "audio/mpeg" to the handler item "h" at `href`.
inline QString binding(const QString& handlerID = QStringLiteral("h")) {
    return QStringLiteral("<bindings><mediaType media-type=\"audio/mpeg\" handler=\"%1\"/>"
                          "</bindings>")
        .arg(handlerID);
}

inline QString handlerItem(const QString& id = QStringLiteral("h"),
                           const QString& href = QStringLiteral("Text/tracks.xhtml")) {
    return QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
        .arg(id, href);
}

inline QString audioItem(const QString& id, const QString& href) {
    return QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"audio/mpeg\"/>").arg(id, href);
}

} // namespace audiobook
