// Taps on shelf books: the download a tap pauses and resumes, the books that open, the errors
// an earlier attempt left (the HUD, the re-download question and its new fetch), the request to
// close the reading, and the shelf tab's root that hosts the screen.

#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/download/DownloadTestSupport.h"

#include "src/account/AccountScreenFactory.h"
#include "src/account/AccountShellManagers.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/download/DownloadAssistant.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarItem.h"

#include <gtest/gtest.h>

namespace shelfopeningtest {

namespace {

using shelftest::ShownShelf;
using shelftest::text;

// A tap goes through didSelectBookItem, which decides by the book's download state, its unpacked
// mark and its open error whether to pause, download, ask or open. The cases prepare one of these
// states, tap, and read the outcome from isOpeningBook(), bookToOpen() and the number of
// getContent requests the gateway received. That number tells a real download from a mere change
// of state. Downloads end only when drain() has run, so states are read after it, while questions
// need a settle before they can be found in the window.
QVOptionalToastView* shownQuestion(platform::Window& window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window.subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            // The loop goes on after a match, so with two questions in the window the one later in
            // the subview list is returned.
            found = toast;
        }
    }
    return found;
}

class ShelfOpeningTest : public downloadtest::DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        // Set after the base class has prepared its environment. Books made by shelvedBook get the
        // same pin, so they belong to the current user.
        datatest::setCurrentUserPin(QString::fromLatin1(kReader));
    }

    static void download(const std::shared_ptr<BookModel>& book) {
        ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
        // A failure here marks the test as failed but returns from this helper alone, so callers
        // still assert the state they depend on.
        ASSERT_TRUE(drain());
    }

    // A bought book of the reader, on the shelf of `shown`.
    std::shared_ptr<BookModel> shelvedBook(ShownShelf& shown, qint64 id) {
        auto book = storeBook(id);
        book->setUserPin(QString::fromLatin1(kReader));
        // The pin is set first, so the shelf receives a book that is already the reader's.
        shown.shelf->addBooksToShelf({book});
        return book;
    }
};

TEST_F(ShelfOpeningTest, ATapOnADownloadingBookPausesItAndASecondTapResumesIt) {
    setBookFile(41, 4000);
    ShownShelf shown;
    shown.load();
    auto book = shelvedBook(shown, 41);
    // The state is set by hand with no download task behind it. The first tap therefore just has a
    // state to change, and the second one must start the fetch.
    book->setDownloadState(DownloadAssistant::StateRunning);

    shown.shelf->didSelectBookItem(book, nullptr);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StatePaused);
    EXPECT_FALSE(shown.shelf->isOpeningBook());

    shown.shelf->didSelectBookItem(book, nullptr);
    EXPECT_TRUE(drain());
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    // The single request belongs to the second tap; the pause asked for nothing.
    EXPECT_EQ(gatewayCalls(QStringLiteral("getContent")).size(), 1);
    EXPECT_FALSE(shown.shelf->isOpeningBook()) << "a tap that downloads never opens";
}

TEST_F(ShelfOpeningTest, AnUnpackedBookWhoseDownloadStateWasLostOpens) {
    ShownShelf shown;
    shown.load();
    auto book = shelvedBook(shown, 42);
    // The database now says the book is unpacked while the model still reports StateNone. The
    // database mark must win, or the tap would download a book that is ready to read.
    RXDBManager::sharedInstance().markBookModelUnzipped(book->ebookIDForDB());
    ASSERT_EQ(book->downloadState(), DownloadAssistant::StateNone);
    // A path in section 1 marks the tap as one on the shelf, which the fromType() check below
    // expects.
    const platform::IndexPath onShelf(1, 0);
    shown.shelf->didSelectBookItem(book, &onShelf);
    EXPECT_TRUE(shown.shelf->isOpeningBook());
    EXPECT_EQ(shown.shelf->bookToOpen(), book);
    EXPECT_EQ(shown.shelf->fromType(), LocalBooksVC::FromShelf);
    EXPECT_TRUE(gatewayCalls(QStringLiteral("getContent")).isEmpty());
}

TEST_F(ShelfOpeningTest, ADocumentThatFailedToUnpackShowsTheErrorAndStaysClosed) {
    ShownShelf shown;
    shown.load();
    shelftest::putDocumentFile(QStringLiteral("Broken.epub"));
    ASSERT_TRUE(shown.findDocuments(1));
    const auto document = shown.shelf->allItems().front()->book();
    document->setOpenErrorCode(BookModel::OpenErrorUnzip);
    shown.shelf->openBookToReadFromRecent(document);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              text("图书文件解压出错，无法打开阅读。"));
    EXPECT_FALSE(shown.shelf->isOpeningBook());

    // Any other error of a document opens it again.
    document->setOpenErrorCode(BookModel::OpenErrorParse);
    // After a parse error the document is tried again, unlike after the unzip error above, which
    // stops before opening.
    shown.shelf->openBookToReadFromRecent(document);
    EXPECT_TRUE(shown.shelf->isOpeningBook());
}

// A document that failed to unpack shows "更新"; with no copy on the cloud disk to fetch, the
// button unpacks the file on the device again by opening it.
TEST_F(ShelfOpeningTest, TheUpdateButtonOfABrokenLocalDocumentUnpacksItAgain) {
    ShownShelf shown;
    shown.load();
    shelftest::putDocumentFile(QStringLiteral("Broken.epub"));
    ASSERT_TRUE(shown.findDocuments(1));
    const auto item = shown.shelf->allItems().front();
    const auto document = item->book();
    ASSERT_NE(document->doc(), nullptr);
    // A server id of zero or less means there is no cloud copy, so unpacking the local file is the
    // one way left to repair the document.
    ASSERT_LE(document->doc()->serverID(), 0);
    document->syncOpenErrorCode(BookModel::OpenErrorUnzip);

    shown.shelf->didClickUpdateBtnInShelfCellWithItem(item);
    // The old error must be cleared before opening, because an unzip error still in place would
    // block it.
    EXPECT_EQ(document->openErrorCode(), BookModel::OpenErrorNone);
    EXPECT_TRUE(shown.shelf->isOpeningBook());
    EXPECT_EQ(shown.shelf->bookToOpen(), document);
    EXPECT_TRUE(gatewayCalls(QStringLiteral("getContent")).isEmpty());
}

TEST_F(ShelfOpeningTest, AStoreBookThatFailedToParseAsksAndFetchesItAgain) {
    setBookFile(43, 3000);
    ShownShelf shown;
    shown.load();
    auto book = shelvedBook(shown, 43);
    download(book);
    ASSERT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    ASSERT_EQ(gatewayCalls(QStringLiteral("getContent")).size(), 1);
    book->syncOpenErrorCode(BookModel::OpenErrorParse);

    // The download is finished, so without the stored parse error this tap would go straight to
    // opening.
    shown.shelf->didSelectBookItem(book, nullptr);
    ShownShelf::settle(300);
    QVOptionalToastView* question = shownQuestion(shown.window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), text("无法打开"));
    EXPECT_EQ(question->subTitle(), text("图书文件解析失败,是否重新下载？"));
    EXPECT_FALSE(shown.shelf->isOpeningBook());

    question->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // Waits long enough for a fetch started by mistake to show up in the count.
    ShownShelf::settle(1000);
    EXPECT_EQ(gatewayCalls(QStringLiteral("getContent")).size(), 1) << "取消 fetches nothing";

    // Cancelling leaves the error in place, so the next tap asks the same question again.
    shown.shelf->didSelectBookItem(book, nullptr);
    ShownShelf::settle(300);
    // Looked up anew, as the first question has been answered and its pointer may no longer be
    // valid.
    question = shownQuestion(shown.window);
    ASSERT_NE(question, nullptr);
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(drain());
    EXPECT_EQ(book->openErrorCode(), BookModel::OpenErrorNone);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    EXPECT_EQ(gatewayCalls(QStringLiteral("getContent")).size(), 2)
        << "the content address is asked for again";
}

TEST_F(ShelfOpeningTest, ARequestWhileABookOpensIsIgnored) {
    ShownShelf shown;
    shown.load();
    auto first = shelvedBook(shown, 44);
    auto second = shelvedBook(shown, 45);
    // Both books are marked unpacked, so either could open. If the second is refused, it is
    // because the first is still opening and not because it is not ready.
    RXDBManager::sharedInstance().markBookModelUnzipped(44);
    RXDBManager::sharedInstance().markBookModelUnzipped(45);
    shown.shelf->openBookToReadFromRecent(first);
    ASSERT_TRUE(shown.shelf->isOpeningBook());
    shown.shelf->openBookToReadFromRecent(second);
    EXPECT_EQ(shown.shelf->bookToOpen(), first);
}

TEST_F(ShelfOpeningTest, ABookHandedOverBeforeTheLoadOpensAfterIt) {
    ShownShelf shown;
    auto book = storeBook(46);
    book->setUserPin(QString::fromLatin1(kReader));
    // The book is stored directly, since the shelf has not loaded yet. The load must then find it
    // in the database to be able to open it.
    RXDBManager::sharedInstance().saveBook(book, false);
    RXDBManager::sharedInstance().markBookModelUnzipped(46);
    shown.shelf->openBookToReadFromRecent(book);
    // The request is remembered in bookToOpen() while the opening itself waits for the load.
    EXPECT_EQ(shown.shelf->bookToOpen(), book);
    EXPECT_FALSE(shown.shelf->isOpeningBook());
    shown.load();
    EXPECT_TRUE(shown.shelf->isOpeningBook());
}

TEST_F(ShelfOpeningTest, ClosingWithNothingOpenRunsTheClosureOnceAtOnce) {
    ShownShelf shown;
    int runs = 0;
    shown.shelf->closeCurrentReadingWithCompletionBlock([&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
    // Two seconds later the count must still be one, so no delayed path runs the closure a second
    // time.
    ShownShelf::settle(2000);
    EXPECT_EQ(runs, 1);
    // Calling an empty std::function throws, so the screen has to check for one before it runs the
    // closure.
    shown.shelf->closeCurrentReadingWithCompletionBlock({});
}

TEST_F(ShelfOpeningTest, TheShelfTabRootHostsTheShelfAndTakesTheShellsRequests) {
    auto made = AccountScreenFactory::account().makeBookShelfVC2();
    auto* root = qobject_cast<BookShelfVC2*>(made.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tabBarItem()->title(), text("书架"));
    // release() hands the controller to the navigation controller. root stays usable as a plain
    // pointer while navigation lives.
    platform::NavigationController navigation(made.release());
    platform::Window window;
    window.makeKeyAndVisible();
    window.setRootViewController(&navigation);
    testsupport::processEvents();
    // The shelf is a child controller set up with the root's view, so the view has to be loaded
    // before localBooksVC() is asked for.
    root->loadViewIfNeeded();
    LocalBooksVC* shelf = root->localBooksVC();
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->parentViewController(), root);
    EXPECT_EQ(shelf->view()->superview(), root->view());
    EXPECT_EQ(shelf->view()->frame(), root->view()->bounds());
    EXPECT_EQ(shelf->topTabBarNaviVC(), &navigation);
    EXPECT_EQ(shelf->slideParentVC(), root);

    AccountShellManagers managers;
    int runs = 0;
    managers.closeCurrentReadingWithCompletionBlock(root, [&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
    // Both objects are on the stack, so the window must let go of the navigation controller before
    // either is destroyed.
    window.setRootViewController(nullptr);
}

} // namespace

} // namespace shelfopeningtest
