// The command-line road into the reading screen: an EPUB file is imported as a document,
// unpacked, opened over the root controller, turned, and closed back to the root; the books
// of the corpus open and turn in every turn mode.

#include "app/EpubFileOpener.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/Paths.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace {

// An EPUB archive of `chapters` chapters of numbered paragraphs.
QString writeBookArchive(const QString& name, int chapters) {
    QByteArray manifest;
    QByteArray spine;
    std::vector<ziptest::Entry> entries = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", ziptest::containerXml("OEBPS/content.opf")},
    };
    for (int c = 0; c < chapters; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c);
        manifest += "<item id=\"" + id + "\" href=\"" + id +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        QByteArray body;
        for (int p = 0; p < 40; ++p) {
            body += "<p>Chapter " + QByteArray::number(c) + " paragraph " + QByteArray::number(p) +
                    " with enough words to fill a line or two of the page.</p>";
        }
        entries.push_back(
            {"OEBPS/" + id + ".xhtml",
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>"});
    }
    entries.push_back(
        {"OEBPS/content.opf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package "
         "xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\"><metadata "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Made Here</dc:title>"
         "<dc:language>en</dc:language></metadata><manifest>" +
             manifest + "</manifest><spine>" + spine + "</spine></package>"});
    const QString path = QDir(platform::Paths::temporary()).filePath(name);
    EXPECT_TRUE(ziptest::writeZip(path, entries));
    return path;
}

struct Shown {
    Shown() {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
    }
    ~Shown() { window.setRootViewController(nullptr); }
    platform::Window window;
    platform::ViewController root;
};

// Opens the book over the root and waits for its first page; the screen or null.
ReadBookViewController* openAndWait(EpubFileOpener& opener, const std::shared_ptr<BookModel>& book,
                                    platform::ViewController& root) {
    ReadBookViewController* screen = opener.presentBook(book, &root);
    if (!testsupport::waitUntil([&] { return screen->hasFinishedSetup(); }, 20000)) {
        return nullptr;
    }
    testsupport::processEvents();
    return screen;
}

// Turns `count` pages forward, one tap each; false as soon as one does not move the position
// on. A tap whose page is still being counted turns once the count is in.
bool turnsForward(ReadBookViewController& screen, int count) {
    for (int n = 0; n < count && !screen.isLastPageOfBook(); ++n) {
        const auto before = std::make_pair(screen.curChapterID(), screen.curOffsetInChapter());
        const auto moved = [&] {
            return std::make_pair(screen.curChapterID(), screen.curOffsetInChapter()) > before;
        };
        screen.tapPressedAtRight(false);
        testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                testsupport::testClock().advance(100);
                return moved() && screen.pendingTurn() == 0;
            },
            20000);
        if (!moved()) {
            ADD_FAILURE() << "turn " << n << " stays at " << before.first << ":" << before.second;
            return false;
        }
    }
    return true;
}

} // namespace

TEST(EpubFileOpener, ImportsOpensTurnsAndClosesBackToTheRoot) {
    QString error;
    const QString archive = writeBookArchive(QStringLiteral("made-here.epub"), 3);
    const std::shared_ptr<BookModel> book = EpubFileOpener::importEpubFile(archive, &error);
    ASSERT_NE(book, nullptr) << error.toStdString();
    ASSERT_NE(book->doc(), nullptr);
    EXPECT_TRUE(
        QFileInfo::exists(platform::Paths::documents() + QStringLiteral("/made-here.epub")));
    EXPECT_TRUE(RXDBManager::sharedInstance().isDocumentUnzipped(book->doc()->documentID()));
    // The same file again is stored beside the first under a free name.
    const std::shared_ptr<BookModel> again = EpubFileOpener::importEpubFile(archive, &error);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->doc()->documentID(), book->doc()->documentID());

    Shown shown;
    EpubFileOpener opener;
    ReadBookViewController* screen = openAndWait(opener, book, shown.root);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(shown.root.presentedViewController(), opener.container());
    EXPECT_EQ(opener.container()->rootViewController(), screen);
    EXPECT_FALSE(screen->isDisplayingErr());
    EXPECT_TRUE(turnsForward(*screen, 8));
    EXPECT_GT(screen->curOffsetInChapter() + screen->curChapterID(), 0);

    screen->backToShelf();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::testClock().advance(100);
        return shown.root.presentedViewController() == nullptr;
    }));
    EXPECT_EQ(opener.closedCount(), 1);
    // The place is kept: opened again, the book shows the same page.
    const qint64 chapter = screen->curChapterID();
    const qint64 offset = screen->curOffsetInChapter();
    ReadBookViewController* reopened = openAndWait(opener, book, shown.root);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->curChapterID(), chapter);
    EXPECT_EQ(reopened->curOffsetInChapter(), offset);
}

TEST(EpubFileOpener, RefusesWhatItCannotReadOrUnpack) {
    QString error;
    EXPECT_EQ(EpubFileOpener::importEpubFile(QStringLiteral("/no/such/book.epub"), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
    const QString broken =
        QDir(platform::Paths::temporary()).filePath(QStringLiteral("broken.epub"));
    ziptest::writeFile(broken, "not a zip archive");
    error.clear();
    EXPECT_EQ(EpubFileOpener::importEpubFile(broken, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(EpubFileOpener, CorpusBooksOpenAndTurnInEveryMode) {
    const QDir corpus(qEnvironmentVariable("ZOZURU_CORPUS", QStringLiteral(ZOZURU_CORPUS_DIR)) +
                      QStringLiteral("/epub"));
    const QStringList books = corpus.entryList({QStringLiteral("*.epub")}, QDir::Files);
    if (books.isEmpty()) {
        GTEST_SKIP() << "no corpus books";
    }
    Shown shown;
    EpubFileOpener opener;
    for (const QString& name : books) {
        QString error;
        const std::shared_ptr<BookModel> book =
            EpubFileOpener::importEpubFile(corpus.filePath(name), &error);
        ASSERT_NE(book, nullptr) << name.toStdString() << ": " << error.toStdString();
        for (qint64 mode = 0; mode <= 3; ++mode) {
            ReaderManager::sharedManager().setTpAnimationType(mode);
            ReadBookViewController* screen = openAndWait(opener, book, shown.root);
            ASSERT_NE(screen, nullptr) << name.toStdString() << " mode " << mode;
            EXPECT_TRUE(turnsForward(*screen, 3)) << name.toStdString() << " mode " << mode;
            screen->backToShelf();
            ASSERT_TRUE(testsupport::waitUntil([&] {
                testsupport::testClock().advance(100);
                return shown.root.presentedViewController() == nullptr;
            }));
        }
    }
}
