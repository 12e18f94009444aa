// The detail page's side pages: the information rows of a book, the summary document and its
// web view on the real engine (markup shown, scripts never run), and the same-author and
// same-publisher lists against the store server (filters, empty results, paging, indicators).

#include "src/data/BookModel.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/SearchResultDAO.h"
#include "src/store/detail/AuthorMoreBooksVC.h"
#include "src/store/detail/BookInfoDetailsVC.h"
#include "src/store/detail/BookSummaryVC.h"
#include "src/store/detail/InfoCell.h"
#include "src/store/detail/PressBookVC.h"

#include "tests/store/StoreTestSupport.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

namespace sidepagestest {

using storetest::text;

constexpr int kLoadWaitMs = 20000;

// Waits until the summary page has measured its text. The page asks the engine for the height
// again on the platform clock a bounded number of times; the test clock follows real time here,
// so those asks are spread as in the app. Moved on at every look, it would spend them all within
// a second while a busy engine is still laying the page out.
bool waitForHeight(const BookSummaryVC* page) {
    QElapsedTimer real;
    real.start();
    qint64 followed = 0;
    return testsupport::waitUntil(
        [&] {
            const qint64 now = real.elapsed();
            // Only the time since the last look is added, so the steps sum to the real time: looks
            // at 30 ms and 80 ms move the clock by 30 and then by 50. Adding the full elapsed time
            // at each look would make it run ahead, to 110.
            testsupport::testClock().advance(now - followed);
            followed = now;
            return page->webHeight() > 0;
        },
        kLoadWaitMs);
}

// A window with a navigation controller whose root is an empty page.
struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // Held as a plain pointer and handed to the window in the constructor; this struct does not
    // delete it.
    platform::NavigationController* navigation =
        new platform::NavigationController(new platform::ViewController());

    Stage() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    // Pushes without animation, then lays out and runs the queued events, so a test can look at
    // the screen as soon as this returns.
    void push(platform::ViewController* screen) {
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
};

// ---- Information rows ----

struct InfoCase {
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* name;
    const char* publisher;
    const char* publishTime;
    const char* isbn;
    // Shown with two decimals, 2.5 as 2.50MB; 0 leaves the size row out.
    double size;
    const char* edition;
    QStringList expectedKeys; // of the second group
    QStringList expectedValues;
};

class InfoRows : public ::testing::TestWithParam<InfoCase> {};

// Title and author are the same in each case, so the first group always has two rows. The other
// fields come from the case, and a field that is empty or 0 must give no row in the second group.
TEST_P(InfoRows, ShowWhatTheBookHas) {
    const InfoCase& c = GetParam();
    auto book = std::make_shared<BookModel>();
    book->setTitle(text("书名"));
    book->setAuthor(text("作者甲"));
    book->setPublisher(text(c.publisher));
    book->setPublishTime(text(c.publishTime));
    book->setIsbn(text(c.isbn));
    book->setSize(c.size);
    book->setEdition(text(c.edition));
    Stage stage;
    auto* page = new BookInfoDetailsVC(book);
    stage.push(page);
    // Has to stop the test on failure, because the next two lines index rows 0 and 1.
    ASSERT_EQ(page->names().size(), 2);
    EXPECT_EQ(page->names()[0].value(QStringLiteral("key")).toString(), text("标题"));
    EXPECT_EQ(page->names()[1].value(QStringLiteral("value")).toString(), text("作者甲"));
    QStringList keys;
    QStringList values;
    // Keys and values are gathered in row order, so the comparisons below check the order of the
    // rows as well as their content.
    for (const QVariantMap& row : page->updates()) {
        keys << row.value(QStringLiteral("key")).toString();
        values << row.value(QStringLiteral("value")).toString();
    }
    EXPECT_EQ(keys, c.expectedKeys);
    EXPECT_EQ(values, c.expectedValues);
    platform::TableView* table = page->tableView();
    EXPECT_EQ(table->numberOfRows(1), c.expectedKeys.size());
    // A footer without a height reads as -1, which cannot be mistaken for the 0 that an empty
    // second group must report.
    EXPECT_EQ(page->heightForFooter(table, 0).value_or(-1),
              BookInfoDetailsVC::kSectionFooterHeight);
    EXPECT_EQ(page->heightForFooter(table, 1).value_or(-1),
              c.expectedKeys.isEmpty() ? 0 : BookInfoDetailsVC::kSectionFooterHeight);
    EXPECT_EQ(page->title(), text("基本信息"));
}

// The first case has nothing for the second group, the second fills all five rows, and the third
// has a publisher with size 0, showing that the size row is dropped even when the group is not
// empty.
INSTANTIATE_TEST_SUITE_P(
    Books, InfoRows,
    ::testing::Values(
        InfoCase{"bare", "", "", "", 0, "", {}, {}},
        InfoCase{"full",
                 "出版社",
                 "2001-01",
                 "9787000000000",
                 2.5,
                 "第一版",
                 {text("出版方"), text("出版时间"), QStringLiteral("ISBN"), text("文件大小"),
                  text("版次")},
                 {text("出版社"), QStringLiteral("2001-01"), QStringLiteral("9787000000000"),
                  QStringLiteral("2.50MB"), text("第一版")}},
        InfoCase{"sizeZero", "出版社", "", "", 0, "", {text("出版方")}, {text("出版社")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both heights are taken at width 375. The long value is 7 characters repeated 30 times, 210 in
// all, and must add at least four line heights to the one-line cell.
TEST(InfoCellHeight, GrowsWithTheLinesOfItsValue) {
    const qreal one = InfoCell::heightWithMainContentInWidth(text("短"), 375);
    const qreal many =
        InfoCell::heightWithMainContentInWidth(text("很长的一段文字").repeated(30), 375);
    EXPECT_GT(one, InfoCell::kValueLineHeight);
    EXPECT_GE(many - one, 4 * InfoCell::kValueLineHeight);
}

// ---- Summary ----

TEST(SummaryDocument, OneParagraphPerLineWithText) {
    // A line holding only the entity and white space counts as blank, so this text yields an empty
    // body. In a line that has other text the entity is kept, as the next document shows.
    const QString blank = BookSummaryVC::documentFor(text("&nbsp").append(text(" \n\t \n")), false);
    EXPECT_FALSE(blank.contains(QStringLiteral("<p>")));
    EXPECT_TRUE(blank.endsWith(QStringLiteral("<body></body></html>")));
    const QString lines =
        BookSummaryVC::documentFor(text("&nbsp第一段\n\n  第二段  \n\n\n第三段"), false);
    // The five line breaks cut the text into six pieces, three of them empty. The other three
    // become paragraphs, with the spaces around the second one trimmed.
    EXPECT_EQ(lines.count(QStringLiteral("<p>")), 3);
    EXPECT_TRUE(lines.contains(text("<p>&nbsp第一段</p><p>第二段</p><p>第三段</p>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("line-height:26px;font-size:16px")));
    EXPECT_TRUE(lines.contains(QStringLiteral("margin:0 16 13 16")));
    // The second argument picks the larger type: line height 28 and font size 18 instead of 26 and
    // 16, with a bottom margin of 14 instead of 13.
    const QString pad = BookSummaryVC::documentFor(text("x"), true);
    EXPECT_TRUE(pad.contains(QStringLiteral("line-height:28px;font-size:18px")));
    EXPECT_TRUE(pad.contains(QStringLiteral("margin:0 16 14 16")));
}

TEST(SummaryPage, AScriptInTheTextShowsAsMarkupAndNeverRuns) {
    Stage stage;
    // Two ways for a script to start, a script element and the error handler of an image that
    // cannot load. Both set the document title, which is what the checks below read.
    const QString summary =
        QStringLiteral("<b id=\"mark\">粗体</b> text\n<script>document.title='ran';"
                       "document.body.setAttribute('data-ran','1');</script>\n<img src=x "
                       "onerror=\"document.title='ran'\">tail");
    auto* page = new BookSummaryVC(summary, text("内容简介"));
    stage.push(page);
    EXPECT_EQ(page->title(), text("内容简介"));
    ASSERT_TRUE(waitForHeight(page));
    platform::WebView* web = page->webView();
    EXPECT_FALSE(web->isJavaScriptEnabled());
    EXPECT_NE(web->title(), QStringLiteral("ran"));
    EXPECT_EQ(web->frame().height(), page->webHeight());
    EXPECT_EQ(page->tableView()->tableFooterView(), web);
    EXPECT_NE(web->title(), QStringLiteral("ran"));
}

TEST(SummaryPage, ComingBackWithTheSameTextDoesNotReload) {
    Stage stage;
    auto* page = new BookSummaryVC(text("一段"), text("作者"));
    stage.push(page);
    ASSERT_TRUE(waitForHeight(page));
    const QString html = page->html();
    auto* next = new platform::ViewController();
    stage.push(next);
    stage.navigation->popViewControllerAnimated(false);
    stage.window->layoutIfNeeded();
    testsupport::processEvents();
    // Equal markup alone would not reveal a second load of the same text, so the next check also
    // asks that the web view is not loading after the return.
    EXPECT_EQ(page->html(), html);
    EXPECT_FALSE(page->webView()->isLoading());
}

// ---- Same author, same publisher ----

class BookLists : public storetest::StoreServerTest {
protected:
    // Both indicators must be at rest; checking one alone would let a wait end while the other is
    // still running.
    static bool stopped(platform::TableView* table) {
        return platform::PullToRefresh::of(table)->state() ==
                   platform::PullToRefresh::State::Stopped &&
               platform::InfiniteScroll::of(table)->state() ==
                   platform::InfiniteScroll::State::Stopped;
    }

    // A member of the derived fixture, so the window and its pages are destroyed before the
    // members of the base class, among them the server.
    Stage stage_;
};

TEST_F(BookLists, TheAuthorListLeavesOutTheBookItWasOpenedFrom) {
    const qint64 current = addBook(text("本书"), text("甲乙丙"));
    const qint64 other = addBook(text("另一本"), text("甲乙丙"));
    const qint64 alone = addBook(text("孤本"), text("丁戊"));
    ASSERT_TRUE(server_.clearRequestLog());
    // The first list names the authors to search for, the second the book ids to leave out of the
    // result.
    auto* page = new AuthorMoreBooksVC({text("甲乙丙")}, {current});
    stage_.push(page);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The logged request shows that loading has begun; the stopped indicators and the
            // filled list show that the reply has been handled. Stopped indicators alone could
            // also describe a page that has not started.
            return !sent(SearchAuthorBooksDao::kSearchFunctionId).isEmpty() &&
                   stopped(page->tableView()) && !page->dataArray().isEmpty();
        },
        kLoadWaitMs));
    QList<qint64> ids;
    for (const auto& book : page->dataArray()) {
        ids << book->bookID();
    }
    // Comparing the whole list catches the opening book, a duplicate or the other author's book
    // slipping in.
    EXPECT_EQ(ids, QList<qint64>{other});
    EXPECT_EQ(page->tableView()->numberOfRows(0), 1);

    // An author whose only book is the one the page was opened from: an empty list.
    auto* empty = new AuthorMoreBooksVC({text("丁戊")}, {alone});
    stage_.push(empty);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The log still holds the first page's request, so this page's own is at least the
            // second. The list stays empty here and cannot signal the end, hence the question to
            // the DAO.
            return sent(SearchAuthorBooksDao::kSearchFunctionId).size() >= 2 &&
                   !empty->searchAuthorBooksDao()->loadingData() && stopped(empty->tableView());
        },
        kLoadWaitMs));
    EXPECT_TRUE(empty->dataArray().isEmpty());
    // Nothing more: infinite scrolling only stops the indicators.
    empty->loadMore();
    EXPECT_TRUE(stopped(empty->tableView()));
}

TEST_F(BookLists, APublisherWithoutBooksStopsTheIndicators) {
    ASSERT_TRUE(server_.clearRequestLog());
    auto* page = new PressBookVC(text("无书出版社"));
    stage_.push(page);
    EXPECT_EQ(page->title(), text("无书出版社"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // An empty list and resting indicators also fit a page that never asked, so the wait
            // requires a logged request as well.
            return !sent(SearchResultDAO::kSearchFunctionId).isEmpty() &&
                   !page->searchResultDAO()->loadingData() && stopped(page->tableView());
        },
        kLoadWaitMs));
    EXPECT_TRUE(page->searchResultDAO()->books().isEmpty());
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
}

TEST_F(BookLists, APublisherOfThreePagesIsReadToTheLastAndNoFurther) {
    const QString publisher = text("三页出版社");
    SearchResultDAO probe;
    const qint64 pageSize = probe.pageSize();
    // Two full pages and one book more make three pages. With a page size of 10 that would be 21
    // books, the last page holding a single one.
    for (qint64 i = 0; i < 2 * pageSize + 1; ++i) {
        ASSERT_GT(server_.addCatalogueBook(text("书%1").arg(i), text("某人"), publisher), 0);
    }
    ASSERT_TRUE(server_.clearRequestLog());
    auto* page = new PressBookVC(publisher);
    stage_.push(page);
    SearchResultDAO* dao = page->searchResultDAO();
    // The first request comes from showing the page; loadMore is called only for the second and
    // third.
    for (qsizetype calls = 1; calls <= 3; ++calls) {
        if (calls > 1) {
            page->loadMore();
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // The list grows with each page up to the total: with a page size of 10 the wait
                // expects 10, 20 and then 21 books.
                return sent(SearchResultDAO::kSearchFunctionId).size() >= calls &&
                       !dao->loadingData() &&
                       dao->books().size() >= std::min<qint64>(calls * pageSize, 2 * pageSize + 1);
            },
            kLoadWaitMs))
            << calls;
        EXPECT_EQ(dao->currentPage(), calls);
    }
    EXPECT_EQ(dao->searchResultEbookTotalPage(), 3);
    EXPECT_EQ(dao->books().size(), 2 * pageSize + 1);
    // One call past the last page: the page number, the indicators and the count of three requests
    // must all stay as they were.
    page->loadMore();
    testsupport::processEvents();
    EXPECT_EQ(dao->currentPage(), 3);
    EXPECT_TRUE(stopped(page->tableView()));
    EXPECT_EQ(sent(SearchResultDAO::kSearchFunctionId).size(), 3);
    // Pull-to-refresh starts over from the first page.
    platform::PullToRefresh::of(page->tableView())->triggerRefresh();
    // Checked without waiting, so the page number and the list must be reset within the refresh
    // call itself, before the new reply is handled.
    EXPECT_EQ(dao->currentPage(), 1);
    EXPECT_TRUE(dao->books().isEmpty());
}

} // namespace sidepagestest
