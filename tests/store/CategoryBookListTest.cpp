// A category's book list against the store server, offscreen: the first page's request, the
// pages that follow as the list is scrolled to its end and none past the announced count, a
// failed page asked again, a pull that starts over, an empty category, a lost connection and
// a tapped book.

#include "tests/store/CategoryTestSupport.h"

#include "src/data/BookModel.h"
#include "src/store/BookClassificationDAO.h"
#include "src/store/BookStoreCategoryListVC.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QJsonDocument>

namespace categorybooklisttest {

using categorytest::CategoryTest;
using categorytest::settle;
using categorytest::waitFor;
using platform::IndexPath;

// The id used both for the canned replies and for the list under test. The two must agree, or the
// list would not get the reply set for it.
constexpr qint64 kCategory = 4711;

// The list alone at the root of a navigation controller in a window.
struct ShownList {
    // The first page is requested while this constructor runs, so the server's reply must be set
    // before a ShownList is made.
    explicit ShownList(qint64 category) {
        list = new BookStoreCategoryListVC(category);
        navigation = new platform::NavigationController(list, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // The window goes first and the events its teardown leaves behind run afterwards, before the
    // next list or the end of the test.
    ~ShownList() {
        window.reset();
        settle(1000);
    }
    platform::TableView* table() const { return list->tableView(); }
    BookClassificationDAO& dao() const { return list->bookClassificationDAO(); }
    platform::InfiniteScroll* more() const { return platform::InfiniteScroll::of(table()); }
    // Looks at the dao and at both scroll controls, because the controls can still be busy when
    // the dao has finished. A test that acted in between could have its next pull or scroll
    // ignored.
    bool idle() const {
        return !dao().loadingData() &&
               platform::PullToRefresh::of(table())->state() ==
                   platform::PullToRefresh::State::Stopped &&
               more()->state() != platform::InfiniteScroll::State::Loading;
    }
    // The row count alone is not enough: when a page fails it is right from the start, and then it
    // is the idle part that makes the wait last until the request is over.
    bool waitRows(int rows) {
        return waitFor([&] { return idle() && table()->numberOfRows(0) == rows; });
    }
    // Scrolls to the end, as the reader's fling does, and lets the request run.
    void scrollToEnd() {
        more()->triggerInfiniteScrolling();
        settle();
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // These pointers watch without owning and become null when the objects go. Of the three
    // members, the window alone is held by ownership.
    QPointer<platform::NavigationController> navigation;
    QPointer<BookStoreCategoryListVC> list;
};

// A book page of 20 books (ids from `firstId`) announcing `totalPage` pages.
QByteArray page(qint64 totalPage, qint64 firstId = 1, int count = 20) {
    QVariantList books;
    for (int i = 0; i < count; ++i) {
        // The ids run on from firstId: page(5, 1000) holds the books 1000 to 1019.
        books.append(
            QVariantMap{{QStringLiteral("ebookId"), firstId + i},
                        {QStringLiteral("name"), QStringLiteral("book %1").arg(firstId + i)},
                        {QStringLiteral("author"), QStringLiteral("author")}});
    }
    // The same reply serves whatever page is asked for, so a second page repeats the ids of the
    // first. Tests therefore count rows and look at the pages asked, not at the ids of later rows.
    const QVariantMap reply{{QStringLiteral("code"), QStringLiteral("0")},
                            {QStringLiteral("totalPage"), totalPage},
                            {QStringLiteral("resultList"), books}};
    return QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
}

// Judges paging from two sides: the rows the table shows, and the page numbers that reached the
// server.
class CategoryBookList : public CategoryTest {
protected:
    // The page of each book request the server saw, in order.
    QList<qint64> asked() const {
        // A page answered with a failure is in this list as well, so its length counts attempts
        // and not the pages shown.
        QList<qint64> found;
        for (const QVariant& call : calls("categoryBookListV2")) {
            found.append(call.toMap().value(QStringLiteral("currentPage")).toLongLong());
        }
        return found;
    }
};

// No scroll or pull happens here; showing the view is enough to send the request, and it is sent
// once.
TEST_F(CategoryBookList, TheFirstPageIsAskedWhenTheViewLoads) {
    setReply("categoryBookListV2", kCategory, page(1));
    ShownList shown(kCategory);
    ASSERT_TRUE(shown.waitRows(20));
    const auto sent = calls("categoryBookListV2");
    ASSERT_EQ(sent.size(), 1);
    const QVariantMap body = sent.front().toMap();
    const struct {
        const char* key;
        qint64 value;
    } expected[] = {
        {"currentPage", 1}, {"sortType", 3}, {"pageSize", 20}, {"rootId", 2}, {"catId", kCategory}};
    for (const auto& field : expected) {
        EXPECT_EQ(body.value(QString::fromLatin1(field.key)).toLongLong(), field.value)
            << field.key;
    }
    // Read from the dao's current request. It is 1 for a first page and 3 for the pages that
    // follow, while sortType in the body is checked separately above.
    EXPECT_EQ(sentSortKey(shown.dao().bookListRequest()), 1);
    EXPECT_EQ(shown.list->dataArray().front()->title(), QStringLiteral("book 1"));
}

// The reply announces 2 pages, so the first scroll may ask and the second may not.
TEST_F(CategoryBookList, TwoAnnouncedPagesThenNothingMoreIsAsked) {
    setReply("categoryBookListV2", kCategory, page(2));
    ShownList shown(kCategory);
    ASSERT_TRUE(shown.waitRows(20));
    shown.scrollToEnd();
    ASSERT_TRUE(shown.waitRows(40));
    EXPECT_EQ(sentSortKey(shown.dao().bookListRequest()), 3) << "the next pages' sort key";
    shown.scrollToEnd();
    // A request that should not happen cannot be waited for, so the test leaves time for one to
    // show up before it looks.
    settle(500);
    EXPECT_EQ(shown.table()->numberOfRows(0), 40);
    EXPECT_EQ(asked(), (QList<qint64>{1, 2}));
    // The control has to come to rest although no request ran; left loading, it would keep its
    // spinner at the end of the list.
    EXPECT_EQ(shown.more()->state(), platform::InfiniteScroll::State::Stopped);
    EXPECT_EQ(shown.dao().categoryBookListPage(), 2);
}

TEST_F(CategoryBookList, AFailedThirdPageIsAskedAgainByTheNextScroll) {
    setReply("categoryBookListV2", kCategory, page(5));
    ShownList shown(kCategory);
    ASSERT_TRUE(shown.waitRows(20));
    shown.scrollToEnd();
    ASSERT_TRUE(shown.waitRows(40));
    // Set after two good pages, so that the third one is hit.
    failNext("categoryBookListV2");
    shown.scrollToEnd();
    // Waiting for 40 rows would prove nothing here, as they are already there. The third logged
    // call shows that the request really went out.
    ASSERT_TRUE(waitFor([&] { return shown.idle() && asked().size() == 3; }));
    EXPECT_EQ(sentPage(shown.dao().bookListRequest()), 3) << "the page that failed";
    // The request was for page 3, but the count stays at the last page received. The next scroll
    // takes 2 + 1 and asks for page 3 again.
    EXPECT_EQ(shown.dao().categoryBookListPage(), 2);
    EXPECT_EQ(shown.table()->numberOfRows(0), 40) << "the list keeps what it shows";
    shown.scrollToEnd();
    ASSERT_TRUE(shown.waitRows(60));
    // Four attempts for three pages: 1, 2, 3 and 3 again.
    ASSERT_EQ(asked().size(), 4);
    EXPECT_EQ(asked().last(), 3) << "the same page again";
}

TEST_F(CategoryBookList, APullAfterThreePagesStartsOverWithTheNewFirstPage) {
    setReply("categoryBookListV2", kCategory, page(5));
    ShownList shown(kCategory);
    ASSERT_TRUE(shown.waitRows(20));
    shown.scrollToEnd();
    ASSERT_TRUE(shown.waitRows(40));
    shown.scrollToEnd();
    ASSERT_TRUE(shown.waitRows(60));
    // New ids starting at 1000 tell the reloaded first page from the old one, which began at 1.
    setReply("categoryBookListV2", kCategory, page(5, 1000));
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    // The table falls from 60 rows to 20, so the new page replaces the list and is not appended.
    ASSERT_TRUE(shown.waitRows(20));
    EXPECT_EQ(shown.list->dataArray().front()->bookID(), 1000);
    EXPECT_EQ(asked().last(), 1);
    EXPECT_EQ(sentSortKey(shown.dao().bookListRequest()), 1);
    EXPECT_EQ(shown.dao().categoryBookListPage(), 1);
}

// Two replies lead to the same message: one that announces 0 pages, and one that announces a page
// but puts no books in it.
TEST_F(CategoryBookList, AnEmptyCategoryAndAnEmptyFirstPageShowNoData) {
    const struct {
        const char* what;
        QByteArray reply;
    } cases[] = {{"no pages announced", R"({"code": "0", "totalPage": 0, "resultList": []})"},
                 {"an empty first page", page(1, 1, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message of the case before may still be on screen and would satisfy the wait at
        // once, so it is dismissed and given time to go.
        platform::ProgressHud::dismiss();
        settle(500);
        setReply("categoryBookListV2", kCategory, c.reply);
        ShownList shown(kCategory);
        ASSERT_TRUE(waitFor([&] { return hudShows("暂无数据"); }));
        // An empty answer must not be reported as a connection failure.
        EXPECT_FALSE(hudShows("A connection failure occurred"));
        ASSERT_TRUE(shown.waitRows(0));
    }
}

TEST_F(CategoryBookList, ALostConnectionKeepsTheListAndSaysSo) {
    setReply("categoryBookListV2", kCategory, page(3));
    ShownList shown(kCategory);
    ASSERT_TRUE(shown.waitRows(20));
    // Armed after the first page has arrived, so the loss meets the scroll and there are 20 rows
    // to keep.
    dropNext("categoryBookListV2", 9);
    shown.scrollToEnd();
    ASSERT_TRUE(waitFor([&] { return hudShows("A connection failure occurred"); }));
    ASSERT_TRUE(shown.waitRows(20));
    // The count stays at the page that did arrive, as it does after a failure code.
    EXPECT_EQ(shown.dao().categoryBookListPage(), 1);
}

TEST_F(CategoryBookList, ATappedBookOpensItsDetailPage) {
    // Two books with the ids 0 and 1, so the tapped row 0 is the one with the id 0.
    setReply("categoryBookListV2", kCategory, page(1, 0, 2));
    ShownList shown(kCategory);
    ASSERT_TRUE(shown.waitRows(2));
    // Calls the selection handler directly, without a simulated touch.
    shown.list->didSelectRow(shown.table(), IndexPath::forRow(0, 0));
    settle(1000);
    const auto stack = shown.navigation->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.back()->objectName(), QStringLiteral("BookSlideVC2"));
    EXPECT_EQ(stack.back()->property("bookId").toLongLong(), 0) << "a book id of 0 opens too";
}

} // namespace categorybooklisttest
