#pragma once
// Small unpacked EPUB books written by the tests themselves: a folder under the app home
// with a container file, a package document, chapters, a navigation file and style sheets,
// and a load delegate that records what the book reported.

#include "src/data/BookModel.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/epub/EPub.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace epubtest {

// One manifest item; an empty href leaves the item out of the manifest.
struct Item {
    QString id;
    QString href;
    // The item's properties attribute ("nav" for a navigation document); empty for none.
    QString properties = {};
};

enum class Namespace { Default, Prefixed, None };

struct Package {
    std::vector<Item> items;
    QStringList spine;
    Namespace ns = Namespace::Default;
    // Null: no language element.
    QString language = QStringLiteral("en-US");
    // The manifest id of the navigation file; empty for none.
    QString toc;
    // Where the Dublin Core prefix is declared: on the metadata element, or on the root.
    bool dcOnRoot = false;
};

inline QString packageDocument(const Package& package) {
    const QString p = package.ns == Namespace::Prefixed ? QStringLiteral("opf:") : QString();
    QString rootNamespaces;
    if (package.ns == Namespace::Default) {
        rootNamespaces = QStringLiteral(" xmlns=\"http://www.idpf.org/2007/opf\"");
    } else if (package.ns == Namespace::Prefixed) {
        rootNamespaces = QStringLiteral(" xmlns:opf=\"http://www.idpf.org/2007/opf\"");
    }
    const QString dc = QStringLiteral(" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"");
    if (package.dcOnRoot) {
        rootNamespaces += dc;
    }
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1package%2 "
                                  "version=\"2.0\">\n<%1metadata%3>\n<dc:title>T</dc:title>\n")
                       .arg(p, rootNamespaces, package.dcOnRoot ? QString() : dc);
    if (!package.language.isNull()) {
        text += QStringLiteral("<dc:language>%1</dc:language>\n").arg(package.language);
    }
    text += QStringLiteral("</%1metadata>\n<%1manifest>\n").arg(p);
    for (const Item& item : package.items) {
        if (!item.href.isEmpty()) {
            const QString properties =
                item.properties.isEmpty()
                    ? QString()
                    : QStringLiteral(" properties=\"%1\"").arg(item.properties);
            text += QStringLiteral("<%1item id=\"%2\" href=\"%3\" media-type=\"x\"%4/>\n")
                        .arg(p, item.id, item.href, properties);
        }
    }
    text += QStringLiteral("</%1manifest>\n<%1spine%2>\n")
                .arg(p, package.toc.isEmpty() ? QString()
                                              : QStringLiteral(" toc=\"%1\"").arg(package.toc));
    for (const QString& idref : package.spine) {
        text += QStringLiteral("<%1itemref idref=\"%2\"/>\n").arg(p, idref);
    }
    text += QStringLiteral("</%1spine>\n</%1package>\n").arg(p);
    return text;
}

inline QString containerDocument(const QString& fullPath) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
               "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles>\n"
               "<rootfile full-path=\"%1\" media-type=\"application/oebps-package+xml\"/>\n"
               "</rootfiles>\n</container>\n")
        .arg(fullPath);
}

inline QString chapterDocument(const QString& title, const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
                          "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>%1</title></head>"
                          "<body>%2</body></html>\n")
        .arg(title, body);
}

// A navigation point: label, target, play order and nested points.
struct NavPoint {
    QString label;
    QString src;
    int playOrder = 0;
    std::vector<NavPoint> children{};
};

inline QString navPointsText(const std::vector<NavPoint>& points) {
    QString text;
    for (const NavPoint& point : points) {
        text += QStringLiteral("<navPoint id=\"n%1\" playOrder=\"%1\"><navLabel><text>%2</text>"
                               "</navLabel><content src=\"%3\"/>")
                    .arg(point.playOrder)
                    .arg(point.label, point.src);
        text += navPointsText(point.children);
        text += QStringLiteral("</navPoint>\n");
    }
    return text;
}

inline QString ncxDocument(const std::vector<NavPoint>& points) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ncx "
                          "xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
                          "<head/><docTitle><text>T</text></docTitle><navMap>\n%1</navMap></ncx>\n")
        .arg(navPointsText(points));
}

// An unpacked book folder under the app home.
class BookFolder {
public:
    explicit BookFolder(const QString& name = QStringLiteral("book"))
        : path_(QDir(platform::Paths::home()).filePath(QStringLiteral("books/") + name)) {
        QDir().mkpath(path_);
    }

    const QString& path() const { return path_; }
    QString filePath(const QString& relative) const { return QDir(path_).filePath(relative); }

    void write(const QString& relative, const QByteArray& bytes) const {
        const QString file = filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
    }
    void write(const QString& relative, const QString& text) const {
        write(relative, text.toUtf8());
    }
    void container(const QString& fullPath = QStringLiteral("OEBPS/content.opf")) const {
        write(QStringLiteral("META-INF/container.xml"), containerDocument(fullPath));
    }

private:
    QString path_;
};

// Records the load result.
class LoadRecorder : public EpubLoadDelegate {
public:
    void onEpubDidLoaded(EPub&) override { ++loaded; }
    void onEpubDidFailToLoad(EPub&, const QString& error) override {
        ++failed;
        errorWasNull = error.isNull();
    }
    int loaded = 0;
    int failed = 0;
    bool errorWasNull = false;
};

inline std::shared_ptr<BookModel> storeBook(qint64 bookID) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    return book;
}

// Opens and parses the book in `folder` as the store book `bookID`.
inline std::shared_ptr<EPub> openBook(const BookFolder& folder, qint64 bookID,
                                      LoadRecorder* recorder = nullptr) {
    auto epub = EPub::initWithEPubPath(folder.path(), storeBook(bookID), recorder);
    epub->parse();
    return epub;
}

// Stores the book's style sheet list as unpacking records it.
inline void storeStyleSheets(qint64 bookID, const QString& cssPaths) {
    RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("INSERT INTO eelocal (book_id, css_path) VALUES (?, ?)"),
            {bookID, cssPaths}));
    });
}

// A book of `count` chapters Text/ch<i>.xhtml with the given body each.
inline Package simplePackage(int count) {
    Package package;
    for (int i = 0; i < count; ++i) {
        package.items.push_back(
            {QStringLiteral("c%1").arg(i), QStringLiteral("Text/ch%1.xhtml").arg(i)});
        package.spine.append(QStringLiteral("c%1").arg(i));
    }
    return package;
}

inline void writeSimpleBook(const BookFolder& folder, int count,
                            const QString& body = QStringLiteral("<p>Text</p>")) {
    folder.container();
    folder.write(QStringLiteral("OEBPS/content.opf"), packageDocument(simplePackage(count)));
    for (int i = 0; i < count; ++i) {
        folder.write(QStringLiteral("OEBPS/Text/ch%1.xhtml").arg(i),
                     chapterDocument(QStringLiteral("Chapter %1").arg(i), body));
    }
}

} // namespace epubtest
