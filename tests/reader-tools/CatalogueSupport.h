#pragma once
// Books with a table of contents for the catalogue tests: an unpacked EPUB written where the
// reading screen looks for the book (or anywhere), whose navigation file lists the given
// entries, and a catalogue in a side panel as the EPUB reading screen builds and opens it.

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "data/BookModel.h"
#include "epub/EPub.h"
#include "reader-tools/EpubCatalogVC.h"
#include "reader-tools/NaviPointTableViewCell.h"
#include "tests/epub/model/EPubFixture.h"
#include "tests/reader-tools/SidePanelSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace catalogue {

// Writes a book of `bodies` (chapter i is Text/c<i>.xhtml) whose navigation file lists
// `entries` into the folder `dir`.
inline void writeBook(const QString& dir, const QStringList& bodies,
                      const std::vector<epubtest::NavPoint>& entries) {
    epubtest::Package package;
    for (int i = 0; i < bodies.size(); ++i) {
        package.items.push_back(
            {QStringLiteral("c%1").arg(i), QStringLiteral("Text/c%1.xhtml").arg(i)});
        package.spine.append(QStringLiteral("c%1").arg(i));
    }
    package.items.push_back({QStringLiteral("ncx"), QStringLiteral("toc.ncx")});
    package.toc = QStringLiteral("ncx");
    auto write = [&dir](const QString& relative, const QString& text) {
        const QString path = QDir(dir).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text.toUtf8());
    };
    write(QStringLiteral("META-INF/container.xml"),
          epubtest::containerDocument(QStringLiteral("OEBPS/content.opf")));
    write(QStringLiteral("OEBPS/content.opf"), epubtest::packageDocument(package));
    write(QStringLiteral("OEBPS/toc.ncx"), epubtest::ncxDocument(entries));
    for (int i = 0; i < bodies.size(); ++i) {
        write(QStringLiteral("OEBPS/Text/c%1.xhtml").arg(i),
              epubtest::chapterDocument(QStringLiteral("c%1").arg(i), bodies[i]));
    }
}

// The folder the reading screen opens for `book`.
inline QString folderOf(const BookModel& book) {
    const QFileInfo file(book.fileFullPath());
    return file.dir().filePath(file.completeBaseName());
}

inline std::shared_ptr<BookModel> bookModel(qint64 bookID, qint32 source, const QString& title,
                                            const QString& author) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    book->setBookSource(source);
    book->setTitle(title);
    book->setAuthor(author);
    return book;
}

// A parsed book written for `book` (no pagination).
inline std::shared_ptr<EPub> parsedBook(const std::shared_ptr<BookModel>& book,
                                        const QStringList& bodies,
                                        const std::vector<epubtest::NavPoint>& entries) {
    writeBook(folderOf(*book), bodies, entries);
    auto epub = EPub::initWithEPubPath(folderOf(*book), book, nullptr);
    epub->parse();
    return epub;
}

// `count` paragraphs of plain words.
inline QString paragraphs(int count) {
    QString body;
    for (int p = 0; p < count; ++p) {
        body += QStringLiteral("<p>");
        for (int w = 0; w < 40; ++w) {
            body += QStringLiteral("word%1 ").arg(w);
        }
        body += QStringLiteral("</p>");
    }
    return body;
}

// What the catalogue asked of the reading screen.
class RecordingScreen : public BookPositionGotoProtocol {
public:
    void jumpToBookPositionWithChapterIdx(qint64 chapterIdx, qint64 offsetInChapter) override {
        jumps.emplace_back(chapterIdx, offsetInChapter);
    }
    void gotoLockedPosition() override { ++locked; }
    bool answersGotoLockedPosition() const override { return true; }
    std::vector<std::pair<qint64, qint64>> jumps;
    int locked = 0;
};

// The catalogue of `epub` in a panel of `stage`, opened on the left as the reading screen
// opens it.
inline EpubCatalogVC* openCatalogue(sidepanel::Stage& stage, const std::shared_ptr<EPub>& epub,
                                    BookPositionGotoProtocol* screen,
                                    SSRNavigationController** panelOut = nullptr) {
    auto* list = new EpubCatalogVC(epub->allNaviPoints(), epub->bookModel());
    list->navigationItem()->setTitle(QStringLiteral("目录"));
    list->setDelegate(screen);
    list->setEpub(epub);
    SSRNavigationController* panel = stage.build({list}, sidepanel::Side::Left);
    stage.open(panel, sidepanel::Side::Left);
    if (panelOut) {
        *panelOut = panel;
    }
    return list;
}

inline NaviPointTableViewCell* rowAt(EpubCatalogVC& list, int row) {
    return qobject_cast<NaviPointTableViewCell*>(
        list.tableView()->cellForRow(platform::IndexPath(0, row)));
}

// The page column of every row in view.
inline QStringList pageColumn(EpubCatalogVC& list) {
    QStringList pages;
    for (int row = 0; row < list.tableView()->numberOfRows(0); ++row) {
        NaviPointTableViewCell* cell = rowAt(list, row);
        pages << (cell ? cell->pageLbl()->text() : QStringLiteral("(not shown)"));
    }
    return pages;
}

} // namespace catalogue
