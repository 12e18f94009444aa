// The store's search page against the store server: the start list (history and hot words),
// suggestions, full searches and their pages into printed books, repeated submits, keywords
// posted by other pages and scanned codes, the empty state and the rows that open books; each
// on the phone and on the tablet.

#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/SearchHistoryModel.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/KeyWordDAO.h"
#include "src/store/SearchInBookStoreVC.h"
#include "src/store/SearchResultDAO.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/store/StoreTestSupport.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using storetest::text;

namespace storesearchscreen {

// Runs the event loop, moves the test clock on by `ms`, then runs the loop again. The first pass
// lets queued work start its timers before the clock moves, the second delivers what has come due.
// With 0 the clock stands still and only the two passes run.
void settleScreen(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// The page on one device profile against a store server of its own.
class SearchStage : public storetest::StoreServerTest {
protected:
    // "phone" or "tablet".
    virtual QString device() const = 0;
    bool onTablet() const { return device() == u"tablet"; }

    // The order matters: the page goes with its window first, then a second passes on the test
    // clock so that delayed work comes due while the server is still up. The base fixture is taken
    // down last.
    void TearDown() override {
        platform::ProgressHud::dismiss();
        window_.reset();
        settleScreen(1000);
        storetest::StoreServerTest::TearDown();
    }

    // The page alone in a navigation controller in a window, its hot words answered.
    SearchInBookStoreVC* open(const QStringList& hotWords = {text("三体"), text("活着")}) {
        // Queued before the page exists, because the page asks for its hot words as it comes up.
        // The reply serves a single call.
        queueBody("keywordByRand", {{QStringLiteral("keywords"), hotWords}});
        // The override must be in force and the remembered device type dropped before the page is
        // built. Otherwise the page could lay itself out for the device of the test that ran
        // before.
        device_ = std::make_unique<platform::DeviceProfile::Override>(device());
        QEBConstants::forgetDeviceType();
        window_ = std::make_unique<platform::Window>();
        page_ = new SearchInBookStoreVC();
        navigation_ = new platform::NavigationController(page_, window_.get());
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        settleScreen();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // function returns the page. After a timeout the test therefore still goes on.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !page_->isFirstAppear(); }, 15000));
        settleScreen();
        return page_;
    }
    // Makes the server answer the next `times` calls of `function` with `reply`. A code of "0" is
    // always put in, replacing one that `reply` might hold. The ASSERT inside leaves only this
    // helper, not the calling test.
    void queueBody(const char* function, const QVariantMap& reply, int times = 1) {
        QVariantMap body = reply;
        body.insert(QStringLiteral("code"), QStringLiteral("0"));
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("function"), QString::fromLatin1(function)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"),
              QString::fromUtf8(QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact))},
             {QStringLiteral("times"), QString::number(times)}}));
    }
    // Stores an entry under the pin the page itself reads with, so that the page finds it.
    // `seconds` counts from the epoch and decides the order: an entry at 500 is newer than one at
    // 400.
    void addHistory(const QString& key, qint64 seconds) {
        auto entry = std::make_shared<SearchHistoryModel>();
        entry->key = key;
        entry->userPin = SearchInBookStoreVC::userPin();
        entry->searchDate = QDateTime::fromSecsSinceEpoch(seconds);
        ASSERT_TRUE(RXDBManager::sharedInstance().addSearchHistoryModel(entry));
    }
    // Titles are numbered from 1: the word "Suggest" with a count of 2 gives "Suggest 1" and
    // "Suggest 2", both by the same author.
    void addTitled(const QString& word, int count) {
        for (int at = 1; at <= count; ++at) {
            addBook(QStringLiteral("%1 %2").arg(word).arg(at), text("作者"));
        }
    }
    // Submits `typed` from the search bar and waits until nothing is on its way.
    void submit(const QString& typed) {
        // The text is set first and the page's handler is then called directly, without a tap on
        // the search key.
        page_->searchBar()->setText(typed);
        page_->searchBarSearchButtonClicked(page_->searchBar());
        idle();
    }
    // Returns quickly if nothing is loading, as after a submit that sends nothing. The result of
    // the wait is not checked, so the tests assert on what has arrived.
    void idle() {
        testsupport::waitUntil([&] { return !page_->searchResultDAO().loadingData(); }, 15000);
        settleScreen();
    }
    // The e-book searches the server saw (one without e-book results also asks printed books
    // for the same keyword); the server's log hides the keywords themselves.
    int ebookSearches() {
        int count = 0;
        for (const QVariantMap& body : sent("searchBookV2")) {
            // A call the server failed on purpose is logged without its body.
            count += body.value(QStringLiteral("searchPaperBook")).toString() != u"1" ? 1 : 0;
        }
        return count;
    }
    // Read from the page's own DAO, because the server's log cannot tell which keyword was sent.
    QString searched() const { return page_->searchResultDAO().keyWord(); }
    // The search logs the server kept, oldest first.
    QVariantList searchLogs() {
        return server_.hook("GET", QStringLiteral("/search-logs")).json.value("logs").toList();
    }
    // Logs reach the server some time after the action that causes them, so tests wait here before
    // reading them. More logs than `count` also satisfy the wait.
    bool waitForLogs(int count) {
        return testsupport::waitUntil([&] { return searchLogs().size() >= count; }, 10000);
    }
    // Reads a section from top to bottom as a user would see it. Each row is scrolled into view
    // first, so that the table has a cell for it. A row without a cell adds an empty string, which
    // keeps the list's indexes equal to the row numbers.
    QStringList rowTexts(platform::TableView* table, int section) {
        table->reloadData();
        table->layoutIfNeeded();
        QStringList found;
        for (int row = 0; row < table->numberOfRows(section); ++row) {
            table->scrollToRow(platform::IndexPath(section, row),
                               platform::TableView::ScrollPosition::None, false);
            table->layoutIfNeeded();
            auto* cell = table->cellForRow(platform::IndexPath(section, row));
            found << (cell ? cell->textLabel()->text() : QString());
        }
        return found;
    }
    // Section 1 of the start list holds the history and section 2 the hot words. Tests also read
    // it after a search, when the result list is the one in use.
    QStringList historyRows() { return rowTexts(page_->tableView(), 1); }
    // Calls the page's row handler directly. The page has three tables with one handler, so
    // `table` tells it which list the row belongs to. Returns once the search this may start has
    // ended.
    void select(platform::TableView* table, int section, int row) {
        page_->didSelectRow(table, platform::IndexPath(section, row));
        idle();
    }
    platform::ViewController* top() const { return navigation_->topViewController(); }
    // A table must be both visible and open to touches to count, so one that is merely covered or
    // switched off while still visible is not taken for the current list.
    bool shows(platform::TableView* table) const {
        return !table->isHidden() && table->isUserInteractionEnabled();
    }
    // The next page of the result list, as scrolling to its end asks.
    void scrollOn() {
        // Triggers the loader without real scrolling. When the page has nothing more to ask, no
        // request starts and idle() comes straight back, which lets a test scroll past the end.
        platform::InfiniteScroll::of(page_->searchResultTableView())->triggerInfiniteScrolling();
        idle();
    }

    // Declared before the window, so it is destroyed after it: the page never outlives the device
    // it was built for.
    std::unique_ptr<platform::DeviceProfile::Override> device_;
    std::unique_ptr<platform::Window> window_;
    // The two QPointers own nothing and turn null when their objects are destroyed. The navigation
    // controller is created with the window as its parent.
    QPointer<SearchInBookStoreVC> page_;
    QPointer<platform::NavigationController> navigation_;
};

std::string deviceName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param;
}

// Takes the device from the test parameter. open() asks device() only when the test body runs, by
// which time gtest has set the parameter.
class StoreSearchScreen : public SearchStage, public ::testing::WithParamInterface<const char*> {
protected:
    QString device() const override { return QString::fromLatin1(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Devices, StoreSearchScreen, ::testing::Values("phone", "tablet"),
                         deviceName);

TEST_P(StoreSearchScreen, TheStartListShowsThreeNewestSearchesAndTheHotWords) {
    // The dates run from 100 to 500 seconds, so k5 is the newest and k1 the oldest.
    for (int at = 1; at <= 5; ++at) {
        addHistory(QStringLiteral("k%1").arg(at), 100 * at);
    }
    open();
    EXPECT_TRUE(shows(page_->tableView()));
    EXPECT_FALSE(shows(page_->realtimeSearchTableView()));
    EXPECT_FALSE(shows(page_->searchResultTableView()));
    EXPECT_EQ(historyRows(), (QStringList{"k5", "k4", "k3"}));
    EXPECT_EQ(rowTexts(page_->tableView(), 2), (QStringList{text("三体"), text("活着")}));
    // A section's heading is drawn as the footer of the section above it: footer 0 heads the
    // history and footer 1 the hot words.
    EXPECT_EQ(page_->tableView()->rectForFooterInSection(0).height(), 32);
    EXPECT_EQ(page_->tableView()->rectForFooterInSection(1).height(), 32);

    // The second row's delete button; the fourth entry moves up.
    auto* second = page_->tableView()->cellForRow(platform::IndexPath(1, 1));
    // Row 1 is k4, counted from 0 below k5.
    ASSERT_NE(second, nullptr);
    auto* clear = qobject_cast<platform::Button*>(
        second->contentView()->viewWithTag(SearchInBookStoreVC::kDeleteButtonTag));
    ASSERT_NE(clear, nullptr);
    // A real tap through the window, so the button must be laid out and reachable, not just
    // connected.
    platform::EventInjector(window_.get()).tapView(clear);
    settleScreen(100);
    EXPECT_EQ(historyRows(), (QStringList{"k5", "k3", "k2"}));
    // Four of the five entries are left in the database, so k4 was deleted there and not merely
    // dropped from the list. k1 is stored too but does not fit in the three rows.
    EXPECT_EQ(RXDBManager::sharedInstance()
                  .selectAllSearchHistoryModelsWithUserPin(SearchInBookStoreVC::userPin())
                  .size(),
              4u);
}

TEST_P(StoreSearchScreen, WithoutHistoryOnlyTheHotWordsHeadingShows) {
    open();
    EXPECT_TRUE(historyRows().isEmpty());
    // With no history its heading shrinks to nothing, while the hot words keep theirs.
    EXPECT_EQ(page_->tableView()->rectForFooterInSection(0).height(), 0);
    EXPECT_EQ(page_->tableView()->rectForFooterInSection(1).height(), 32);
}

TEST_P(StoreSearchScreen, OnlySpacesSendNothingAndShowTheStartList) {
    open();
    // Cleared after opening, so that only requests caused by the steps below are counted.
    ASSERT_TRUE(server_.clearRequestLog());
    // Both ways in are tried with the same spaces: typing, which would ask for suggestions, and
    // submitting, which would run a full search.
    page_->searchBarTextDidChange(page_->searchBar(), QStringLiteral("   "));
    submit(QStringLiteral("   "));
    // The condition is never true, so this always waits out the 200 ms. That gives a request that
    // should not have been sent time to show up in the log.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(sent("searchBookV2").isEmpty());
    EXPECT_TRUE(shows(page_->tableView()));
    EXPECT_TRUE(historyRows().isEmpty());
}

TEST_P(StoreSearchScreen, EveryKeystrokeAsksSuggestionsOfEbooks) {
    addTitled(QStringLiteral("Suggest"), 2);
    open();
    ASSERT_TRUE(server_.clearRequestLog());
    page_->searchBarTextDidChange(page_->searchBar(), QStringLiteral("Sug"));
    // Checked before the reply is awaited: the suggestion list comes forward with the keystroke
    // itself.
    EXPECT_TRUE(shows(page_->realtimeSearchTableView()));
    idle();
    // The first request has ended before the next letter is typed, so the two cannot overlap and
    // both are counted below.
    page_->searchBarTextDidChange(page_->searchBar(), QStringLiteral("Sugg"));
    idle();
    EXPECT_EQ(ebookSearches(), 2);
    EXPECT_EQ(searched(), QStringLiteral("Sugg"));
    EXPECT_EQ(rowTexts(page_->realtimeSearchTableView(), 0),
              (QStringList{"Suggest 1", "Suggest 2"}));
    EXPECT_TRUE(shows(page_->realtimeSearchTableView()));

    // A chosen suggestion is kept and searched in full.
    select(page_->realtimeSearchTableView(), 0, 1);
    EXPECT_EQ(page_->searchBar()->text(), QStringLiteral("Suggest 2"));
    EXPECT_TRUE(shows(page_->searchResultTableView()));
    EXPECT_EQ(historyRows(), QStringList{"Suggest 2"});
    EXPECT_EQ(searched(), QStringLiteral("Suggest 2"));
    // The full search runs for the whole title, so only one of the two books matches.
    EXPECT_EQ(page_->searchResultDAO().dataArr().size(), 1);
    ASSERT_TRUE(waitForLogs(1));
    // The front entry is the oldest. That it is the chosen title shows that typing "Sug" and
    // "Sugg" left no log before it.
    const QVariantMap log = searchLogs().front().toMap();
    EXPECT_EQ(log.value("kind").toString(), QStringLiteral("keyword"));
    EXPECT_EQ(log.value("keyword").toString(), QStringLiteral("Suggest 2"));
    EXPECT_EQ(log.value("type").toLongLong(), 1);
}

TEST_P(StoreSearchScreen, TheSameSubmitTwiceSendsOneRequestButAfterAFailureTwo) {
    addTitled(QStringLiteral("Twice"), 1);
    open();
    ASSERT_TRUE(server_.clearRequestLog());
    submit(QStringLiteral("Twice"));
    // Trimmed, this is the keyword already shown, so nothing is sent and the results stay as they
    // are.
    submit(QStringLiteral(" Twice "));
    EXPECT_EQ(ebookSearches(), 1);
    EXPECT_EQ(page_->searchResultDAO().dataArr().size(), 1);
    EXPECT_TRUE(shows(page_->searchResultTableView()));

    // Makes a search call fail with code 5. It has to be queued after the searches for "Twice", or
    // one of those would use it up.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    // The first submit fails, so the second is not taken for a repeat and is sent again. With the
    // one search for "Twice" this makes 1 + 2 = 3. No book is called "Once", but a follow-up for
    // printed books is not counted.
    submit(QStringLiteral("Once"));
    submit(QStringLiteral("Once"));
    EXPECT_EQ(ebookSearches(), 3);
    EXPECT_EQ(searched(), QStringLiteral("Once"));
}

TEST_P(StoreSearchScreen, EbookPagesThenPrintedBooksThenTheEnd) {
    // A page holds 20 books, so 25 fill page 1 and leave 5 for page 2.
    addTitled(QStringLiteral("Pages"), 25);
    open();
    ASSERT_TRUE(server_.clearRequestLog());
    submit(QStringLiteral("Pages"));
    EXPECT_FALSE(platform::ProgressHud::isVisible()) << "page 1 of 2 is no last page";
    scrollOn();
    EXPECT_EQ(page_->searchResultDAO().dataArr().size(), 25);
    // Page 2 is the last with e-books, and the page now tells the user that scrolling on brings
    // printed books.
    ASSERT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              text("电子书加载完毕,向上滑动可加载纸书"));

    // The printed results run under the same page numbers: their page 3 holds the 41st.
    qint64 paperBookId = 0;
    for (int at = 1; at <= 41; ++at) {
        const auto printedBook =
            server_.hook("POST", QStringLiteral("/catalogue/books"),
                         {{QStringLiteral("title"), QStringLiteral("Pages printed %1").arg(at)},
                          {QStringLiteral("author"), text("作者")},
                          {QStringLiteral("printed"), QStringLiteral("1")}});
        ASSERT_TRUE(printedBook.ok()) << printedBook.body.toStdString();
        // Overwritten on each turn, so after the loop it is the id of the 41st printed book, the
        // only one on printed page 3 (40 fill pages 1 and 2).
        paperBookId = printedBook.json.value("paperBookId").toLongLong();
    }
    scrollOn();
    // Printed rows are added below the e-books: 25 + 1 = 26.
    EXPECT_EQ(page_->searchResultDAO().dataArr().size(), 26);
    const QList<QVariantMap> calls = sent("searchBookV2");
    // Two e-book pages and one printed page. The page number runs on from 2 to 3 when the kind
    // changes and does not start again at 1.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2].value("searchPaperBook").toString(), QStringLiteral("1"));
    EXPECT_EQ(calls[2].value("currentPage").toString(), QStringLiteral("3"));
    // 41 printed books in pages of 20 make 3 pages.
    EXPECT_EQ(page_->searchResultDAO().searchResultPaperBookTotalPage(), 3);
    // Pages 4 and 5 (2 e-book and 3 printed pages) are asked, then nothing more.
    for (int more = 0; more < 4; ++more) {
        scrollOn();
    }
    // Four more scrolls add just two requests to the three before: 3 + 2 = 5.
    EXPECT_EQ(sent("searchBookV2").size(), 5) << "nothing is asked after the last page";
    EXPECT_EQ(page_->searchResultDAO().currentPage(), 5);

    // The printed row wears its badge and opens by its printed id.
    auto* table = page_->searchResultTableView();
    // Rows count from 0, so row 25 is the 26th: the first below the 25 e-books. It must be on
    // screen before its cell can be fetched.
    table->scrollToRow(platform::IndexPath(0, 25), platform::TableView::ScrollPosition::None,
                       false);
    table->layoutIfNeeded();
    auto* printed =
        qobject_cast<BSBookListTableCell*>(table->cellForRow(platform::IndexPath(0, 25)));
    ASSERT_NE(printed, nullptr);
    EXPECT_TRUE(printed->isShowBookPaperTag());
    select(table, 0, 25);
    settleScreen(1000);
    ASSERT_EQ(top()->objectName(), QStringLiteral("BookSlideVC2"));
    // The detail page is known here only by its object name, so its id is read as a property. It
    // must be the id the catalogue gave the printed book.
    EXPECT_EQ(top()->property("bookId").toLongLong(), paperBookId);
    // The submit writes the first log and the opened row the second, so both must be in before the
    // newest is read.
    ASSERT_TRUE(waitForLogs(2));
    const QVariantMap log = searchLogs().back().toMap();
    EXPECT_EQ(log.value("kind").toString(), QStringLiteral("book"));
    EXPECT_EQ(log.value("bookId").toLongLong(), paperBookId);
    EXPECT_EQ(log.value("keyword").toString(), QStringLiteral("Pages"));
    EXPECT_EQ(log.value("type").toLongLong(), 1);
}

TEST_P(StoreSearchScreen, ANewSearchStartsAgainAtPageOne) {
    // 45 books make three pages (20 + 20 + 5), so two scrolls after the submit reach page 3.
    addTitled(QStringLiteral("Far"), 45);
    addTitled(QStringLiteral("Near"), 1);
    open();
    submit(QStringLiteral("Far"));
    scrollOn();
    scrollOn();
    EXPECT_EQ(page_->searchResultDAO().currentPage(), 3);
    ASSERT_TRUE(server_.clearRequestLog());
    submit(QStringLiteral("Near"));
    const QList<QVariantMap> calls = sent("searchBookV2");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front().value("currentPage").toString(), QStringLiteral("1"));
    // One row, not 46: the new results replace the old list instead of being added to it.
    EXPECT_EQ(page_->searchResultDAO().dataArr().size(), 1);
}

TEST_P(StoreSearchScreen, NothingFoundOffersTheMissingBookForm) {
    open();
    submit(text("没有这本书"));
    EXPECT_TRUE(shows(page_->searchResultTableView()));
    // The empty state is the footer of the result table's only used section. The cast gives null
    // if the page returns another kind of view, which the ASSERT catches.
    auto* empty =
        qobject_cast<ResultSectionView*>(page_->viewForFooter(page_->searchResultTableView(), 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(), text("\n书城暂无您搜索的书籍\n试试缺书登记吧～"));
    EXPECT_EQ(empty->redBtn()->currentTitle(), text("缺书登记"));

    // Cleared after the search, so that a matching record can only come from opening the form.
    platform::AnalyticsClient::eventsAndPages().clearRecords();
    page_->lackBookRegist();
    settleScreen(1000);
    // A tablet pushes the form over the search, a phone presents it in its own navigation.
    platform::ViewController* form = top();
    if (!onTablet()) {
        auto* presented =
            qobject_cast<platform::NavigationController*>(page_->presentedViewController());
        // Must stop the test here, because the next line reads through the pointer.
        ASSERT_NE(presented, nullptr) << "a phone presents the form";
        form = presented->topViewController();
    } else {
        EXPECT_EQ(page_->presentedViewController(), nullptr);
    }
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("LackBookRegistrationVC"));
    EXPECT_EQ(form->property("keyword").toString(), text("没有这本书"));
    bool logged = false;
    // Other records may be written as well, so any one with both the event name and the label is
    // enough.
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        logged = logged || (record.name == text("书城_子模块") &&
                            record.label == text("搜索结果_缺书登记_PV"));
    }
    EXPECT_TRUE(logged);
}

// Keywords posted by other pages: trimmed, searched, and kept (a scanned code with "ISBN:").
struct PostedCase {
    // Used as part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The keyword as sent, with the spaces and line break still around it.
    const char* posted;
    int isScan;
    // Expected both in the search bar and as the keyword searched; a scanned code appears here
    // without a prefix.
    const char* searched;
    // Expected as the history row, where a scanned code does have its "ISBN:" prefix.
    const char* kept;
};

class PostedKeywords : public SearchStage,
                       public ::testing::WithParamInterface<std::tuple<PostedCase, const char*>> {
protected:
    QString device() const override { return QString::fromLatin1(std::get<1>(GetParam())); }
    const PostedCase& posted() const { return std::get<0>(GetParam()); }
};

TEST_P(PostedKeywords, AreTrimmedSearchedAndKept) {
    open();
    ASSERT_TRUE(server_.clearRequestLog());
    // Posted only after open(), since the page has to exist to hear it.
    platform::NotificationCenter::defaultCenter().post(
        text(SearchInBookStoreVC::kWillOpenBookStoreSearchUseKeyWordNotification), {},
        {{QStringLiteral("keyword"), text(posted().posted)},
         {QStringLiteral("isScan"), posted().isScan}});
    idle();
    EXPECT_EQ(page_->searchBar()->text(), text(posted().searched));
    // Neither keyword has a book in the catalogue, so the page also asks for printed books; that
    // call is not counted.
    EXPECT_EQ(ebookSearches(), 1);
    EXPECT_EQ(searched(), text(posted().searched));
    EXPECT_EQ(historyRows(), QStringList{text(posted().kept)});
}

// Two cases on two devices give four tests, with names such as "Scanned_tablet".
INSTANTIATE_TEST_SUITE_P(
    Cases, PostedKeywords,
    ::testing::Combine(::testing::Values(PostedCase{"Typed", "  三体 \n", 0, "三体", "三体"},
                                         PostedCase{"Scanned", " 9787536692930 ", 1,
                                                    "9787536692930", "ISBN:9787536692930"}),
                       ::testing::Values("phone", "tablet")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

TEST_P(StoreSearchScreen, AScannedHistoryRowSearchesTheCodeAlone) {
    addHistory(QStringLiteral("ISBN:9787536692930"), 100);
    open();
    ASSERT_TRUE(server_.clearRequestLog());
    // The row reads "ISBN:9787536692930". Its prefix is taken off for the search bar and the
    // request.
    select(page_->tableView(), 1, 0);
    EXPECT_EQ(page_->searchBar()->text(), QStringLiteral("9787536692930"));
    EXPECT_EQ(ebookSearches(), 1);
    EXPECT_EQ(searched(), QStringLiteral("9787536692930"));
    EXPECT_EQ(historyRows(), QStringList{"ISBN:9787536692930"}) << "kept as it was";

    settleScreen(2000);
    select(page_->tableView(), 2, 1);
    // The log was not cleared in between, so this is the scanned code's search plus the hot
    // word's.
    EXPECT_EQ(ebookSearches(), 2);
    EXPECT_EQ(searched(), text("活着"));
    // A chosen hot word is kept as well and goes on top as the newest; the scanned entry moves
    // down with its prefix intact.
    EXPECT_EQ(historyRows(), (QStringList{text("活着"), "ISBN:9787536692930"}));
}

} // namespace storesearchscreen
