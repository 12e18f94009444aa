// The note-author list of a book against the store server on loopback: its pages (the reader
// never among them, counts per user, pull-to-refresh and the next page, the pages it refuses
// to ask), the empty list, a failed page, a document the server cannot locate, and the taps:
// an import recorded, a fetch of an imported author (also of a book not on the shelf), a row
// whose button went, and the avatar's flight.

#include "notes/BookAllNoteAuthorsVC.h"

#include "app/NKNavigationController.h"
#include "data/BookModel.h"
#include "notes/AvatarFlight.h"
#include "notes/BookNoteAuthorBriefCell.h"
#include "notes/EbookNoteSyncManager.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "reader-tools/RDownloadBtn.h"
#include "tests/notes/NoteAuthorsSupport.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <gtest/gtest.h>

namespace bookallnoteauthorstest {

namespace {

using noteauthors::kReader;
using platform::IndexPath;

// A store book without the server's seeded notes.
constexpr qint64 kBook = 42;

// Used for the Chinese literals and for the keys and paths that the classes expose as plain char
// strings.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Moves the test clock in steps of 50 and runs the events after each, so that work started by one
// timer gets its turn within the same call. The default of 500 makes ten steps; one single jump
// would run the events just once.
void settle(qint64 ms = 500) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

// The page at the root of a navigation controller in a window, as the notes panel pushes it.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // These pointers do not own the controllers. They turn null when the object is deleted, which
    // answered() relies on to notice that the page has gone.
    QPointer<BookAllNoteAuthorsVC> page;
    QPointer<NKNavigationController> navigation;
    explicit Shown(qint64 ebookID) {
        page = new BookAllNoteAuthorsVC(ebookID);
        navigation = new NKNavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // Runs the first layout and its timers, so a case starts with the page on show. The first
        // request may still be under way, which is why cases that look at rows call answered()
        // next.
        settle();
    }
    // Clears the progress message and lets the clock run on while the window still exists, since
    // the members are destroyed only after this body. Otherwise a message from one case could show
    // up in hudStatus() of the next.
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    platform::TableView* table() { return page->tableView(); }
    // Waits for the page's request to be answered. The request's time-out runs on the test
    // clock, so the wait leaves that clock alone: moved on at each look, it would run out
    // while a busy server still answers.
    bool answered() {
        // A null request() means finished, not successful: a failed page ends the same way, so
        // callers check the list or the message as well. A page that has been deleted never counts
        // as answered.
        return testsupport::waitUntil([this] { return page && !page->request(); });
    }
    // Null when the table has no cell at that row or one of another class.
    BookNoteAuthorBriefCell* row(int row) {
        return qobject_cast<BookNoteAuthorBriefCell*>(table()->cellForRow(IndexPath(0, row)));
    }
    // The pins in the order of the page's list, so comparisons check the order as well as the
    // members.
    QStringList pins() {
        QStringList names;
        for (const std::shared_ptr<RXUser>& user : page->allUsers()) {
            names << user->userPin();
        }
        return names;
    }
    // Sends the tap through the window, so it takes the path of a touch and not a direct call to
    // the page, then runs the events so that the effects are there on return. The ASSERT leaves
    // only this function: without a cell the case is marked as failed, but its following lines
    // still run.
    void tapRow(int index) {
        BookNoteAuthorBriefCell* cell = row(index);
        ASSERT_NE(cell, nullptr) << index;
        platform::EventInjector(window.get()).tapView(cell);
        testsupport::processEvents();
    }
};

class BookAllNoteAuthorsTest : public readertheme::ReaderThemeTest {
protected:
    // The base fixture comes first, then the server must be up and know the reader before the app
    // side signs in. A failed ASSERT here makes gtest skip the body of the case, so the cases can
    // take a signed-in reader for granted.
    void SetUp() override {
        ReaderThemeTest::SetUp();
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        ASSERT_FALSE(server_.signIn(kReader).isEmpty());
        ASSERT_TRUE(noteauthors::signIn(server_, kReader));
    }
    void TearDown() override {
        // The manager is shared by the process and keeps the books registered with it, so it is
        // dropped before the base fixture is taken down and the next case starts with a fresh one.
        EbookNoteSyncManager::resetSharedInstance();
        ReaderThemeTest::TearDown();
    }

    // Readers "author1".."authorN" with public notes on the book, the n-th with n notes (the
    // server lists the most notes first).
    void seedAuthors(qint64 bookID, int count) {
        for (int n = 1; n <= count; ++n) {
            // The number of notes equals the number in the name, which makes the order
            // predictable: with a count of 3 the server lists author3, author2, author1. Failing
            // to seed ends the helper at once.
            ASSERT_GT(
                noteauthors::seedPublicNotes(server_, QStringLiteral("author%1").arg(n), bookID, n),
                0);
        }
    }
    // Counts what the server received, so a request that the page refuses to make does not show
    // here.
    int usersListRequests() { return noteauthors::requestsTo(server_, kUsersList); }

    const QString kUsersList = utf8(BookAllNoteAuthorsVC::kUsersListPath);
    testsupport::StoreServer server_;
    noteauthors::Account account_;
};

TEST_F(BookAllNoteAuthorsTest, ListsTheAuthorsButNeverTheReaderWithTheirCounts) {
    seedAuthors(kBook, 2);
    ASSERT_GT(noteauthors::seedPublicNotes(server_, kReader, kBook, 4), 0);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->title(), utf8("导入书友笔记"));
    // author2 has two notes and author1 has one, hence this order.
    EXPECT_EQ(shown.pins(), (QStringList{QStringLiteral("author2"), QStringLiteral("author1")}))
        << "the reader's own four notes come first on the server";
    EXPECT_EQ(shown.table()->numberOfRows(0), 2);
    const std::shared_ptr<RXUser> first = shown.page->allUsers().at(0);
    EXPECT_EQ(shown.page->countsOfUser(first->userID()).noteCount, 2);
    EXPECT_GT(shown.page->countsOfUser(first->userID()).wordCount, 0);
    // An id the page knows nothing about gives zero counts and not an error.
    EXPECT_EQ(shown.page->countsOfUser(-5).noteCount, 0) << "a user without counts";
    BookNoteAuthorBriefCell* row = shown.row(0);
    ASSERT_NE(row, nullptr);
    // The row's text carries the same count of 2 that countsOfUser() gives for this author.
    EXPECT_EQ(row->avatarListView()->subLabel()->text(), utf8("共 2 条笔记"));
    EXPECT_EQ(row->syncStatus(), BookNoteAuthorBriefCell::NotImported);
    EXPECT_EQ(row->importBtn()->currentTitle(), utf8("导入"));
    EXPECT_FALSE(row->importBtn()->isHidden());

    // Pages are counted from 0, and the book goes out as its decimal id.
    const QVariantMap asked = noteauthors::lastRequestTo(server_, kUsersList);
    EXPECT_EQ(asked.value(QStringLiteral("book_id")).toString(), QStringLiteral("42"));
    EXPECT_EQ(asked.value(QStringLiteral("page")).toString(), QStringLiteral("0"));
}

TEST_F(BookAllNoteAuthorsTest, PagesAreAskedOnlyAgainOrNextAndAppended) {
    // Three authors more than fit on one page, so the list takes a full page and a second one with
    // 3 rows.
    seedAuthors(kBook, noteauthors::kUsersPageSize + 3);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    ASSERT_EQ(shown.page->allUsers().size(), size_t(noteauthors::kUsersPageSize));
    EXPECT_EQ(shown.page->curPage(), 0u);

    // Taken after the first page was answered, so the difference below covers page 1 alone.
    const int before = usersListRequests();
    platform::InfiniteScroll::of(shown.table())->triggerInfiniteScrolling();
    // The trigger has started page 1 already. The direct call for the same page that follows must
    // leave that request running and not add a second one.
    ASSERT_NE(shown.page->request(), nullptr);
    shown.page->loadAuthosAtPage(1);
    EXPECT_EQ(shown.page->request()->parameters().value(QStringLiteral("page")).toULongLong(), 1u);
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(usersListRequests(), before + 1) << "page 1 asked twice while running: once";
    EXPECT_EQ(shown.page->curPage(), 1u);
    EXPECT_EQ(shown.page->allUsers().size(), size_t(noteauthors::kUsersPageSize + 3));
    EXPECT_EQ(shown.table()->numberOfRows(0), noteauthors::kUsersPageSize + 3);

    // curPage is 1, so the next page is 2: page 3 would leave a gap in the list and page 0 would
    // append authors already shown. Neither call creates a request.
    shown.page->loadAuthosAtPage(3);
    shown.page->loadAuthosAtPage(0);
    EXPECT_EQ(shown.page->request(), nullptr) << "neither a page past the next nor an earlier one";

    // An empty page only moves the page on; the next trigger asks for the page after it.
    platform::InfiniteScroll::of(shown.table())->triggerInfiniteScrolling();
    ASSERT_TRUE(shown.answered());
    // The page number advances although no row was added, so the authors of the first two pages
    // must still be there.
    EXPECT_EQ(shown.page->curPage(), 2u);
    EXPECT_EQ(shown.page->allUsers().size(), size_t(noteauthors::kUsersPageSize + 3));
    platform::InfiniteScroll::of(shown.table())->triggerInfiniteScrolling();
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->curPage(), 3u);

    // Pull-to-refresh starts again from the first page, which replaces the list.
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    // The page number is back at 0 as soon as the refresh is triggered, with no wait. The list is
    // checked with a wait, because its new content depends on the server's answer.
    EXPECT_EQ(shown.page->curPage(), 0u);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return shown.page->allUsers().size() == size_t(noteauthors::kUsersPageSize); }));
}

TEST_F(BookAllNoteAuthorsTest, NobodyElseShowsTheZeroResultText) {
    // The server does have a note author to list here, the reader. The page's list is empty only
    // once the reader is left out, so the text has to follow the filtered list and not the
    // server's answer.
    ASSERT_GT(noteauthors::seedPublicNotes(server_, kReader, kBook, 1), 0);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    EXPECT_TRUE(shown.page->allUsers().empty());
    const auto& views = shown.page->zeroRstViews();
    // The views for an empty result are kept by key. The entry and the pointer in it are both
    // asserted before use, as either could be missing.
    const auto found = views.find(QStringLiteral("users"));
    ASSERT_NE(found, views.end());
    ASSERT_TRUE(found->second);
    auto* label = qobject_cast<platform::Label*>(
        found->second->viewWithTag(WithRXRequestViewController::kZeroResultLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), utf8("暂无其他用户分享笔记。"));
    EXPECT_FALSE(found->second->isHidden());
}

TEST_F(BookAllNoteAuthorsTest, AFailedPageKeepsTheListAndShowsTheMessage) {
    seedAuthors(kBook, 2);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    // Queued after the first page has loaded, so it is the refresh that meets the error and there
    // is already a list to lose.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), kUsersList},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("9")},
                                    {QStringLiteral("message"), QStringLiteral("服务器忙")}}));
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(noteauthors::hudStatus(), QStringLiteral("服务器忙"));
    // The old authors stay, in the list and in the table: a refresh replaces them only when its
    // answer is good.
    EXPECT_EQ(shown.page->allUsers().size(), 2u);
    EXPECT_EQ(shown.table()->numberOfRows(0), 2);
}

TEST_F(BookAllNoteAuthorsTest, ADocumentWithoutASignCannotBeLocated) {
    // With this id docOPFMD5() is empty, so the page has nothing to ask the server with. It shows
    // the message during construction or the first settling and makes no request.
    Shown shown(-7);
    EXPECT_TRUE(shown.page->docOPFMD5().isEmpty());
    EXPECT_EQ(noteauthors::hudStatus(), utf8("无法定位此书"));
    EXPECT_EQ(shown.page->request(), nullptr);
    // Gives a request started late the time to reach the server before the count is read.
    settle();
    EXPECT_EQ(usersListRequests(), 0);
}

TEST_F(BookAllNoteAuthorsTest, TappingAnAuthorImportsAndFliesTheAvatarOnce) {
    seedAuthors(kBook, 2);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    // Created before the tap, so that the notification the tap posts is counted.
    noteauthors::Posts imports(RXDBManager::kReadImportBooknoteDidAddUserNotification);
    const std::shared_ptr<RXUser> first = shown.page->allUsers().at(0);

    shown.tapRow(0);
    // Checked right after the tap, without a wait: the import is recorded as part of handling it.
    EXPECT_TRUE(
        RXDBManager::sharedInstance().hasImportedNoteWithUserPin(kReader, first->userID(), kBook));
    EXPECT_EQ(imports.received.size(), 1u);
    EXPECT_TRUE(shown.page->clickedUserIDs().contains(first->userID()));
    ASSERT_NE(shown.row(0), nullptr);
    EXPECT_TRUE(shown.row(0)->importBtn()->isHidden());
    // The tap must not leave the row selected.
    EXPECT_TRUE(shown.table()->indexPathsForSelectedRows().empty());

    platform::ImageView* flying = shown.page->animationAvatarView();
    ASSERT_NE(flying, nullptr);
    // The flying avatar lies on the navigation controller's view and not in the table, so it can
    // leave its row and is not bound to the life of a cell.
    EXPECT_EQ(flying->superview(), shown.navigation->view());
    EXPECT_EQ(shown.page->animationIndex(), IndexPath(0, 0));
    // Asserted first, because the loop below would pass without checking anything if there were no
    // animation.
    ASSERT_FALSE(flying->animationKeys().empty());
    for (const QString& key : flying->animationKeys()) {
        EXPECT_EQ(key, utf8(AvatarFlight::kAnimationKey));
    }
    // Read now, since the duration is worked out from the frame and the view is gone once the
    // flight has ended.
    const double seconds = AvatarFlight::duration(flying->frame());

    // A tap on another row meanwhile imports without a second flight.
    shown.tapRow(1);
    // The second author is imported as usual; only the flight is left out, so the index still
    // names the first row.
    EXPECT_EQ(imports.received.size(), 2u);
    EXPECT_EQ(shown.page->animationIndex(), IndexPath(0, 0));

    // Moves the clock just past 95 percent of the flight; the added 1 makes up for the cast
    // rounding down. A flight of one second gives 951 milliseconds. By then the page must have let
    // go of both the view and the index.
    testsupport::testClock().advance(qint64(seconds * 1000 * 0.95) + 1);
    testsupport::processEvents();
    EXPECT_EQ(shown.page->animationAvatarView(), nullptr);
    EXPECT_FALSE(shown.page->animationIndex().isValid());
    // Lets whatever the taps started come to rest before the table is reloaded.
    settle(1000);

    // The button stays hidden, also after a reload: a second tap does nothing.
    shown.table()->reloadData();
    EXPECT_TRUE(shown.row(0)->importBtn()->isHidden());
    shown.tapRow(0);
    // Still 2, one for the first tap on each row: the hidden button makes this tap count for
    // nothing.
    EXPECT_EQ(imports.received.size(), 2u);
    EXPECT_EQ(shown.page->animationAvatarView(), nullptr);
}

TEST_F(BookAllNoteAuthorsTest, TappingAnImportedAuthorFetchesTheNotesOfABookNotOnTheShelf) {
    seedAuthors(kBook, 1);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    const std::shared_ptr<RXUser> author = shown.page->allUsers().at(0);
    // The import is recorded without a tap, so the page has not noticed it. The reload makes the
    // row read its state again, and the button changes from importing to syncing.
    ASSERT_TRUE(noteauthors::importAuthor(kBook, author->userID(), author->nickName()));
    shown.table()->reloadData();
    ASSERT_EQ(shown.row(0)->syncStatus(), BookNoteAuthorBriefCell::Imported);
    EXPECT_EQ(shown.row(0)->importBtn()->currentTitle(), utf8("同步"));

    noteauthors::Posts imports(RXDBManager::kReadImportBooknoteDidAddUserNotification);
    // Both listeners exist before the tap, which has to take the fetching branch: a sync
    // notification, and none for a new import.
    noteauthors::Posts syncs(EbookNoteSyncManager::kDidSyncEbookNotesNotification);
    shown.tapRow(0);
    EXPECT_TRUE(imports.received.empty()) << "nothing recorded again";
    // The manager must have a book to file the notes under, though none with this id is on the
    // shelf.
    const std::shared_ptr<const BookModel> registered =
        EbookNoteSyncManager::sharedInstance().registeredBook(kBook);
    ASSERT_NE(registered, nullptr) << "a model made from the id";
    EXPECT_EQ(registered->bookID(), kBook);
    // The notes come from the server, so the notification arrives later. The ASSERT stops the case
    // before received[0] is read from an empty list.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !syncs.received.empty(); }));
    EXPECT_EQ(
        syncs.received[0].userInfo.value(utf8(EbookNoteSyncManager::kAuthorUidKey)).toString(),
        QString::number(author->userID()));
    EXPECT_GE(noteauthors::requestsTo(server_, QStringLiteral("/notes/user_book_notes.json")), 1);
}

TEST_F(BookAllNoteAuthorsTest, ASyncOfTheBookReloadsTheAuthorsRow) {
    seedAuthors(kBook, 1);
    Shown shown(kBook);
    ASSERT_TRUE(shown.answered());
    const std::shared_ptr<RXUser> author = shown.page->allUsers().at(0);
    ASSERT_EQ(shown.row(0)->syncStatus(), BookNoteAuthorBriefCell::NotImported);
    // Only the record changes here. The row goes on showing NotImported until something reloads
    // it.
    ASSERT_TRUE(noteauthors::importAuthor(kBook, author->userID(), author->nickName()));
    // Posts the same notification that a finished sync does, with both ids as decimal text, so the
    // page's reaction is tested without a fetch.
    const auto post = [](qint64 ebookID, qint64 uid) {
        platform::NotificationCenter::defaultCenter().post(
            utf8(EbookNoteSyncManager::kDidSyncEbookNotesNotification), {},
            {{utf8(EbookNoteSyncManager::kEbookIdKey), QString::number(ebookID)},
             {utf8(EbookNoteSyncManager::kAuthorUidKey), QString::number(uid)}});
    };
    post(kBook + 1, author->userID());
    // With the import already recorded, a reload would turn the row to Imported. That it has not
    // changed shows that a notification for another book reloads nothing here.
    EXPECT_EQ(shown.row(0)->syncStatus(), BookNoteAuthorBriefCell::NotImported) << "another book";
    post(kBook, author->userID());
    // Checked straight after the post, so the row has to be reloaded while the notification is
    // being delivered.
    EXPECT_EQ(shown.row(0)->syncStatus(), BookNoteAuthorBriefCell::Imported);
}

} // namespace

} // namespace bookallnoteauthorstest
