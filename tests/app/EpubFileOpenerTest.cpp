// The command-line road into the reading screen: an EPUB file is imported as a document,
// unpacked, opened over the root controller, turned, and closed back to the root; the books
// of the corpus open and turn in every turn mode.

#include "app/EpubFileOpener.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace epubfileopenertest {

namespace {

// How long a turn may take in wall time: a large book's first turn waits for its chapter to be
// laid out, which a machine busy with other tests can slow a great deal.
constexpr int kTurnWaitMs = 60000;

// An EPUB archive of `chapters` chapters of numbered paragraphs, with a cover picture when
// asked.
QString writeBookArchive(const QString& name, int chapters, bool cover = false) {
    // Chapters and paragraphs count from 0: three chapters give 120 paragraphs, from "Chapter 0
    // paragraph 0" to "Chapter 2 paragraph 39".
    QStringList bodies;
    for (int c = 0; c < chapters; ++c) {
        QString body;
        for (int p = 0; p < 40; ++p) {
            body += QStringLiteral("<p>Chapter %1 paragraph %2 with enough words to fill a line "
                                   "or two of the page.</p>")
                        .arg(c)
                        .arg(p);
        }
        bodies.push_back(body);
    }
    const QString path = QDir(platform::Paths::temporary()).filePath(name);
    // An ASSERT can't be used in a function that returns a value. After a failed write the path is
    // still returned, with the failure recorded.
    EXPECT_TRUE(
        ziptest::writeZip(path, ziptest::epubBookEntries("Made Here", bodies, cover, "ch")));
    return path;
}

// A visible window with an empty root controller, over which the tests present the reading screen.
// The root's view is sized to the window and added to it by hand.
struct Shown {
    Shown() {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
    }
    // Members are destroyed in reverse order, so `root` goes before `window`. The window must let
    // go of the controller first, or it would be left pointing at a destroyed one.
    ~Shown() { window.setRootViewController(nullptr); }
    platform::Window window;
    platform::ViewController root;
};

// Opens the book over the root and waits for its first page; the screen or null.
ReadBookViewController* openAndWait(EpubFileOpener& opener, const std::shared_ptr<BookModel>& book,
                                    platform::ViewController& root) {
    // Null from this helper means that the setup was not finished within 20 seconds. The pointer
    // from presentBook is used at once, without a check.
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
    // Reaching the last page ends the loop and still counts as success, so a book with two pages
    // left passes a request for eight turns.
    for (int n = 0; n < count && !screen.isLastPageOfBook(); ++n) {
        // The pair compares the chapter first and the offset second, so going from chapter 0,
        // offset 900 to chapter 1, offset 0 counts as forward although the offset drops.
        const auto before = std::make_pair(screen.curChapterID(), screen.curOffsetInChapter());
        const auto moved = [&] {
            return std::make_pair(screen.curChapterID(), screen.curOffsetInChapter()) > before;
        };
        screen.tapPressedAtRight(false);
        testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                // The test clock moves only as the tests advance it, so each poll adds 100 ms for
                // whatever waits on that clock. The poll ends when the position has moved and no
                // turn is pending, which keeps the next tap from meeting a turn still under way.
                testsupport::testClock().advance(100);
                return moved() && screen.pendingTurn() == 0;
            },
            kTurnWaitMs);
        // The position decides, not the result of the wait: a page that moved is accepted even if
        // the wait ran out.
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
    // The import puts the book into the documents folder under the archive's own name. The archive
    // in the temporary folder stays, which the second import below relies on.
    EXPECT_TRUE(
        QFileInfo::exists(platform::Paths::documents() + QStringLiteral("/made-here.epub")));
    EXPECT_TRUE(RXDBManager::sharedInstance().isDocumentUnzipped(book->doc()->documentID()));
    // The same file again is stored beside the first under a free name.
    const std::shared_ptr<BookModel> again = EpubFileOpener::importEpubFile(archive, &error);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->doc()->documentID(), book->doc()->documentID());

    // Declared before the opener, so the opener is destroyed while the window and the root
    // controller still exist.
    Shown shown;
    EpubFileOpener opener;
    ReadBookViewController* screen = openAndWait(opener, book, shown.root);
    ASSERT_NE(screen, nullptr);
    // Two layers are expected: the root presents the opener's container, and the container holds
    // the reading screen as its own root.
    EXPECT_EQ(shown.root.presentedViewController(), opener.container());
    EXPECT_EQ(opener.container()->rootViewController(), screen);
    EXPECT_FALSE(screen->isDisplayingErr());
    EXPECT_TRUE(turnsForward(*screen, 8));
    // The sum is above 0 as soon as either the chapter or the offset is, so it shows that the book
    // has left its very first position.
    EXPECT_GT(screen->curOffsetInChapter() + screen->curChapterID(), 0);

    screen->backToShelf();
    // Closing is not immediate: the clock has to be advanced until the root no longer presents
    // anything.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::testClock().advance(100);
        return shown.root.presentedViewController() == nullptr;
    }));
    EXPECT_EQ(opener.closedCount(), 1);
    // The place is kept: opened again, the book shows the same page.
    const qint64 chapter = screen->curChapterID();
    // The place is copied out before the book is opened again, because the old screen isn't used
    // after that point.
    const qint64 offset = screen->curOffsetInChapter();
    ReadBookViewController* reopened = openAndWait(opener, book, shown.root);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->curChapterID(), chapter);
    EXPECT_EQ(reopened->curOffsetInChapter(), offset);
}

TEST(EpubFileOpener, TheCoverPageComesAndGoesWithoutRotatingThePageViews) {
    QString error;
    const std::shared_ptr<BookModel> book = EpubFileOpener::importEpubFile(
        writeBookArchive(QStringLiteral("covered.epub"), 2, true), &error);
    ASSERT_NE(book, nullptr) << error.toStdString();
    Shown shown;
    EpubFileOpener opener;
    ReadBookViewController* screen = openAndWait(opener, book, shown.root);
    ASSERT_NE(screen, nullptr);
    // Without a cover picture in the archive the left tap below would have no cover page to show,
    // so the test stops here if none was found.
    ASSERT_FALSE(screen->epub()->coverImgURL().isEmpty());
    // The book opens at the start of its text and not on the cover, which is why the cover is
    // reached by a tap to the left.
    ASSERT_TRUE(screen->isAtBeginOfContent());
    // The address of this view is the measure of the test: it must stay the same on the way to the
    // cover and back, and change with an ordinary turn.
    RXAttribtedTextView* first = screen->pageView(1);
    // A tap whose page is still being counted turns once the count is in.
    const auto settle = [screen] {
        testsupport::processEvents();
        // One step of a second replaces the small steps of turnsForward. No movement of the
        // position is awaited, since some of the taps below change the bars or the cover and not
        // the place in the text.
        testsupport::testClock().advance(1000);
        testsupport::waitUntil([screen] {
            testsupport::processEvents();
            return screen->pendingTurn() == 0;
        });
        testsupport::processEvents();
    };

    screen->tapPressedAtLeft(false);
    settle();
    EXPECT_TRUE(screen->isDisplayingCoverPage());
    ASSERT_NE(screen->bookCoverImgView(), nullptr);
    // The view alone isn't enough; the picture must have been loaded into it.
    EXPECT_FALSE(screen->bookCoverImgView()->image().isNull());
    EXPECT_EQ(screen->pageView(1), first);
    // Nothing lies before the cover: a left tap there toggles the bars.
    const bool hidden = screen->isBarsHidden();
    screen->tapPressedAtLeft(false);
    settle();
    // Compared with the state just before the tap, so the test doesn't depend on whether the bars
    // were showing at that moment.
    EXPECT_NE(screen->isBarsHidden(), hidden);
    EXPECT_TRUE(screen->isDisplayingCoverPage());

    screen->tapPressedAtRight(false);
    settle();
    EXPECT_FALSE(screen->isDisplayingCoverPage());
    EXPECT_EQ(screen->pageView(1), first);
    // Leaving the cover uses up the whole tap: the text shows its first page, chapter 0 at offset
    // 0, and not its second.
    EXPECT_EQ(screen->curChapterID(), 0);
    EXPECT_EQ(screen->curOffsetInChapter(), 0);
    screen->tapPressedAtRight(false);
    settle();
    EXPECT_NE(screen->pageView(1), first) << "past the first page the views turn again";
    EXPECT_GT(screen->curOffsetInChapter(), 0);
}

TEST(EpubFileOpener, RefusesWhatItCannotReadOrUnpack) {
    QString error;
    // Two kinds of failure are covered: a path with no file, and below it a file that exists but
    // can't be unpacked. Both must return null and leave a message.
    EXPECT_EQ(EpubFileOpener::importEpubFile(QStringLiteral("/no/such/book.epub"), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
    const QString broken =
        QDir(platform::Paths::temporary()).filePath(QStringLiteral("broken.epub"));
    ziptest::writeFile(broken, "not a zip archive");
    // Emptied so that the message of the first failure can't satisfy the check on the second.
    error.clear();
    EXPECT_EQ(EpubFileOpener::importEpubFile(broken, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(EpubFileOpener, CorpusBooksOpenAndTurnInEveryMode) {
    // The environment variable takes precedence over the directory compiled in. A directory that
    // doesn't exist lists no books, so the test is then skipped just as for an empty one.
    const QDir corpus(qEnvironmentVariable("ZOZURU_CORPUS", QStringLiteral(ZOZURU_CORPUS_DIR)) +
                      QStringLiteral("/epub"));
    const QStringList books = corpus.entryList({QStringLiteral("*.epub")}, QDir::Files);
    if (books.isEmpty()) {
        GTEST_SKIP() << "no corpus books";
    }
    // One window and one opener serve all the books, so each book has to be closed before the next
    // is presented.
    Shown shown;
    EpubFileOpener opener;
    for (const QString& name : books) {
        QString error;
        const std::shared_ptr<BookModel> book =
            EpubFileOpener::importEpubFile(corpus.filePath(name), &error);
        ASSERT_NE(book, nullptr) << name.toStdString() << ": " << error.toStdString();
        for (qint64 mode = 0; mode <= 3; ++mode) {
            // Set before the book is opened, so the screen is built with this mode. The book is
            // imported once and opened four times; as its place is kept, mode 1 goes on from where
            // the turns of mode 0 stopped.
            ReaderManager::sharedManager().setTpAnimationType(mode);
            ReadBookViewController* screen = openAndWait(opener, book, shown.root);
            ASSERT_NE(screen, nullptr) << name.toStdString() << " mode " << mode;
            EXPECT_TRUE(turnsForward(*screen, 3)) << name.toStdString() << " mode " << mode;
            screen->backToShelf();
            // The root must be free again before the next round presents a screen over it.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                testsupport::testClock().advance(100);
                return shown.root.presentedViewController() == nullptr;
            }));
        }
    }
}

namespace {

// Reports a signed-in user. Its pin, "reader", is also the name sent to the server and the key
// under which the server id is looked up below.
struct Reader : UserPinProvider {
    QString currentUserPin() const override { return QStringLiteral("reader"); }
    bool isLoggedIn() const override { return true; }
};

// The progress and note synchronisations the screen asks for.
struct Syncs : ShellManagers {
    // Nothing is synchronised: only the type is noted, in the order of the calls, so the test can
    // compare the whole list.
    void startSyncWithSyneType(int syncType, const BookModel&) override {
        types.push_back(syncType);
    }
    void syncEbookNotes(const BookModel&, bool fetchFirst) override { notes.push_back(fetchFirst); }
    std::vector<int> types;
    std::vector<bool> notes;
};

} // namespace

TEST(EpubFileOpener, AnOpenedDocumentGetsItsServerIdFromTheStoreServer) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Both objects are installed before the book is opened, so that the screen finds a signed-in
    // user and its requests for synchronisation are recorded.
    UserPinProvider::install(std::make_shared<Reader>());
    const auto syncs = std::make_shared<Syncs>();
    ShellManagers::install(syncs);
    platform::HttpRequest signIn(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
        platform::HttpMethod::Post);
    signIn.addFormField(QStringLiteral("user_name"), QStringLiteral("reader"));
    // The sign-in goes through the shared client and must have succeeded before the screen is
    // opened.
    ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode, 200);

    QString error;
    const std::shared_ptr<BookModel> book =
        EpubFileOpener::importEpubFile(writeBookArchive(QStringLiteral("with-id.epub"), 2), &error);
    ASSERT_NE(book, nullptr) << error.toStdString();
    const std::shared_ptr<Document> document = book->doc();
    // A freshly imported document has the server id 0, so any value above 0 later on must have
    // come from opening it.
    ASSERT_EQ(document->serverID(), 0);
    // Set before opening, so that the request for the id can carry it; the server's log is
    // searched for this same text at the end.
    document->setOpfMD5(QStringLiteral("digest-of-with-id"));

    Shown shown;
    EpubFileOpener opener;
    ASSERT_NE(openAndWait(opener, book, shown.root), nullptr);
    // The id arrives some time after the first page is shown, so it is waited for on the document
    // object that the book shares with this test.
    ASSERT_TRUE(testsupport::waitUntil([&] { return document->serverID() > 0; }, 20000));
    // The id must also be in the database under this user's pin, and not only in the object in
    // memory.
    EXPECT_EQ(RXDBManager::sharedInstance().docServerIDByDocID(document->documentID(),
                                                               QStringLiteral("reader")),
              document->serverID());
    // With an id, the progress is pulled at once.
    EXPECT_EQ(syncs->types, std::vector<int>{3});
    bool asked = false;
    for (const QVariant& entry : server.requestLog()) {
        const QVariantMap request = entry.toMap();
        if (request.value(QStringLiteral("path")).toString().endsWith(u"/documents.json")) {
            // Assigned anew for each matching request, so with several of them the last one
            // decides. A request without the field yields an empty string and counts as not asked.
            asked = request.value(QStringLiteral("fields"))
                        .toMap()
                        .value(QStringLiteral("sign"))
                        .toString() == u"digest-of-with-id";
        }
    }
    EXPECT_TRUE(asked);
    // Takes both objects out again, so tests that run later in the same process don't meet this
    // reader or this recorder.
    ShellManagers::install(nullptr);
    UserPinProvider::install(nullptr);
}

} // namespace epubfileopenertest
