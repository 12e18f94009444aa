// The card-read book list against the store server on loopback and the real database: the
// first load, the four empty views and their buttons, the search and its pages, what a row's
// download does for each way the reader already holds the book and for each answer of the add,
// the download events, and the closures of a page that embeds the list.

#include "tests/subscription/cardreading/CardReadingSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadEvents.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/subscription/PersonZestReadDAO.h"
#include "src/subscription/PersonZestReadSearchDAO.h"
#include "src/subscription/ZestReadBooksVC.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

namespace zestreadbooksscreentest {

namespace {

using namespace cardreadingtest;
using platform::IndexPath;
using storetest::text;

ZODOdevDownloadManager& downloads() {
    return ZODOdevDownloadManager::sharedInstance();
}

// The first pass lets waiting events start their timers, then the test clock moves and the second
// pass delivers what has come due. With the default 0 the clock stays where it is and just the
// events run. Moving the clock first would leave timers that a queued event has yet to start out
// of the count.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// A hidden HUD reads as an empty string, so callers can use isEmpty() both to wait for a message
// and to check that none is shown.
QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// Counts the posts of one notification and keeps the last object and user information.
struct Posts {
    // The observer captures `this`, so a Posts has to stay where it was made, and it has to exist
    // before the action whose post it should count. `token` is declared after the other members,
    // so they are initialised by the time the observer is added.
    explicit Posts(const char* name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromUtf8(name), nullptr, [this](const platform::Notification& posted) {
                  ++count;
                  last = posted.object.shared<BookModel>();
                  userInfo = posted.userInfo;
              })) {}
    int count = 0;
    std::shared_ptr<BookModel> last;
    QVariantMap userInfo;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token;
};

// The pages the list opens, named by what they are.
class Pages : public ScreenFactory {
public:
    // The book id goes into the name, so a test tells by top() which book was opened as well as
    // that a detail page was.
    std::unique_ptr<platform::ViewController> makeBookSlideVC2(qint64 bookId) override {
        return page(QStringLiteral("detail:%1").arg(bookId));
    }
    // Title and URL path are both in the name, for example "card:了解Zest卡@/readCardInfo.html". The
    // rest of the URL and the third argument are left out and so are not checked by any test here.
    std::unique_ptr<platform::ViewController>
    makeReadCardIntroduceVC(const QUrl& url, const QString& title, const QString&) override {
        return page(QStringLiteral("card:") + title + u'@' + url.path());
    }
    std::unique_ptr<platform::ViewController> makeSearchInBookStoreVC() override {
        return page(QStringLiteral("store-search"));
    }

private:
    // An empty controller is enough, because the tests look at the object name on the navigation
    // stack and not at the page's content.
    static std::unique_ptr<platform::ViewController> page(const QString& name) {
        auto controller = std::make_unique<platform::ViewController>();
        controller->setObjectName(name);
        return controller;
    }
};

// The list pushed over a root page of a navigation controller in a window.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // The QPointers turn null when their object is deleted, so a list that has been replaced or
    // popped and destroyed does not leave a dangling pointer here. The window is the one member
    // held by ownership.
    QPointer<platform::NavigationController> navigation;
    QPointer<ZestReadBooksVC> screen;
    // `prepare` runs after the type is set and before the push, so closures it installs are in
    // place before the list is shown and loads. The constructor lets 500 ms of test time pass but
    // does not wait for the server; tests call answered() for that.
    explicit Shown(int type = 0, const std::function<void(ZestReadBooksVC&)>& prepare = nullptr) {
        auto* root = new platform::ViewController();
        navigation = new platform::NavigationController(root, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = new ZestReadBooksVC();
        screen->setZestReadType(type);
        if (prepare) {
            prepare(*screen);
        }
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        settle(500);
    }
    // The body runs before the members are destroyed, so the window still stands while a second of
    // test time passes. Delayed work of the page runs out here and does not reach the next case.
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    platform::TableView* table() { return screen->tableView(); }
    // The layout comes first because the table may not have made its cells yet. The result is null
    // when there is no cell at that index or it is of another class.
    BoughtBookOneColCell* row(int index) {
        table()->layoutIfNeeded();
        return qobject_cast<BoughtBookOneColCell*>(table()->cellForRow(IndexPath(0, index)));
    }
    // Titles come from the list's data and not from its cells, so rows scrolled out of view are
    // included, in list order.
    QStringList titles() {
        QStringList found;
        for (const auto& book : screen->allBooks()) {
            found << book->title();
        }
        return found;
    }
    QString top() {
        const auto stack = navigation->viewControllers();
        return stack.empty() ? QString() : stack.back()->objectName();
    }
    // Asks the screen itself for the footer view, so the table need not have drawn it. A footer of
    // another class, or none, gives null.
    ResultSectionView* emptyView() {
        return qobject_cast<ResultSectionView*>(screen->viewForFooter(table(), 0));
    }
};

// Waits until neither the plain list nor the search is loading. The load must have been started
// before the call: with both idle the condition holds at once. The page must outlive the wait, as
// the lambda keeps a plain pointer; a null one never counts as done, so the wait runs out and
// false comes back.
bool answered(ZestReadBooksVC* screen) {
    const bool done = testsupport::waitUntil(
        [screen] {
            testsupport::processEvents();
            return screen && !screen->buyedDAO()->loadingData() &&
                   !screen->searchDAO()->loadingData();
        },
        30000);
    // Lets events queued by the answer run, so that the caller sees the list after its update.
    settle();
    return done;
}

class ZestReadBooksScreen : public CardReadingServerTest {
protected:
    void SetUp() override {
        CardReadingServerTest::SetUp();
        ScreenFactory::install(std::make_shared<Pages>());
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        // With the queue suspended a task that is added stays in the manager without running,
        // which is what lets downloading() check for it without a race against the download's end.
        downloads().queue().setSuspended(true);
    }
    void TearDown() override {
        // Tasks are cancelled while the queue is still suspended; resuming it first would let the
        // leftover ones start. The base class comes last, since it takes the reader and the server
        // away.
        downloads().cancelAllDownloadTasks();
        downloads().queue().setSuspended(false);
        platform::ProgressHud::dismiss();
        platform::Reachability::shared().setOverride(std::nullopt);
        ScreenFactory::install(nullptr);
        CardReadingServerTest::TearDown();
    }
    // A stored copy of the book held by the reader in that way, in that download state.
    static void hold(qint64 bookID, qint32 source, int downloadState) {
        // The copy belongs to kReader, the same pin that logIn() signs in and stored() looks up;
        // under another pin the list would not find it as held. The download state is set after
        // the save, on a copy already in the database.
        auto copy = std::make_shared<BookModel>();
        copy->setBookID(bookID);
        copy->setBookSource(source);
        copy->setUserPin(kReader);
        copy->setTitle(QStringLiteral("held"));
        copy->setBookFormat(BookModel::FormatEPUB);
        RXDBManager::sharedInstance().saveBook(copy, true);
        copy->setDownloadState(downloadState);
    }
    static std::shared_ptr<BookModel> stored(qint64 bookID) {
        // Asks the database manager anew at each call, so a wait can watch a change made by the
        // answer to an add.
        return RXDBManager::sharedInstance().bookModelWithBookID(bookID, kReader);
    }
    static bool downloading(qint64 bookID) {
        // Tasks are found by the book id written as a decimal string. As the queue is suspended,
        // true means that a download was asked for, not that data is arriving.
        return downloads().taskForIdentifier(QString::number(bookID)) != nullptr;
    }
    // The row's book, as the list shows it.
    static std::shared_ptr<BookModel> listed(Shown& shown, qint64 bookID) {
        // Returns the very object the list holds, so the tap gets what a real row would pass. Null
        // means the book is not among the rows loaded so far.
        for (const auto& book : shown.screen->allBooks()) {
            if (book->bookID() == bookID) {
                return book;
            }
        }
        return nullptr;
    }
    // Taps the row's download and waits until `done` tells the outcome is there.
    void download(Shown& shown, qint64 bookID, const std::function<bool()>& done) {
        const auto book = listed(shown, bookID);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run.
        ASSERT_NE(book, nullptr);
        // Calls the handler directly with no cell and index 0, whatever the book's real row; the
        // book argument decides what is downloaded.
        shown.screen->OnTabDownload(nullptr, book, 0);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                return done();
            },
            15000));
        // Moves the test clock by nothing, so a delay started by the answer is still whole when
        // the test measures it.
        settle();
    }
};

} // namespace

TEST_F(ZestReadBooksScreen, TheFourEmptyViewsAndTheirWays) {
    struct Case {
        int type;
        bool searching;
        const char* icon;
        const char* text;
        const char* red;
        const char* green; // nullptr: no green button
    };
    const Case cases[] = {
        {0, false, "Icon_Empty", "\n您的Zest列表暂无书籍，如果您已拥有Zest卡，就快去书城选购吧",
         "去书城", "了解Zest卡"},
        {1, false, "Icon_Empty", "\n您的团队阅读阅读记录为空，请去书城看看吧", "去书城", nullptr},
        {0, true, "Bookstore_Icon_Search_Null", "\nZest列表中暂无您搜索的书籍", "去书城搜索",
         nullptr},
        {1, true, "Bookstore_Icon_Search_Null", "\n团队阅读记录中暂无您搜索的书籍", "去书城搜索",
         nullptr},
    };
    // No list is filled in this test, so the reader's and the team's lists are both empty. The
    // sign-in and the team edition have to be set before a page is made, as it loads at once.
    logIn();
    setTeamEdition(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " searching " << c.searching);
        // Clearing the log for each case makes the count of 1 below cover this page's own load and
        // not those of earlier cases.
        ASSERT_TRUE(server_.clearRequestLog());
        Shown shown(c.type);
        // The first page is asked for as soon as the view loaded, without a pull.
        ASSERT_TRUE(answered(shown.screen));
        EXPECT_EQ(shown.screen->title(), text("Zest"));
        EXPECT_EQ(sent(c.type == 1 ? PersonZestReadDAO::kTeamListFunctionId
                                   : PersonZestReadDAO::kMyListFunctionId)
                      .size(),
                  1);
        EXPECT_EQ(shown.screen->searchBar()->placeholder(), text("搜索Zest图书"));
        if (c.searching) {
            shown.screen->searchBar()->setText(text("无此书"));
            shown.screen->searchBarSearchButtonClicked(shown.screen->searchBar());
            ASSERT_TRUE(answered(shown.screen));
        }
        EXPECT_TRUE(shown.screen->isShowNull());
        // The empty view fills the table but for 24 points: a table 600 high gives a footer of
        // 576.
        EXPECT_EQ(*shown.screen->heightForFooter(shown.table(), 0),
                  shown.table()->bounds().height() - 24);
        ResultSectionView* empty = shown.emptyView();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->descriptionLb()->text(), text(c.text));
        EXPECT_EQ(empty->redBtn()->currentTitle(), text(c.red));
        EXPECT_FALSE(empty->redBtn()->isHidden());
        EXPECT_EQ(empty->greenBtn()->isHidden(), c.green == nullptr);
        // One tap is made per case. Just the first row has a green button, so its red one is
        // checked by title alone, and the red way to the book store is taken by the second row.
        if (c.green) {
            EXPECT_EQ(empty->greenBtn()->currentTitle(), text(c.green));
            empty->greenBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
            settle(500);
            EXPECT_EQ(shown.top(), text("card:了解Zest卡@/readCardInfo.html"));
        } else if (c.searching) {
            // The store search takes this list's place and gets the text 0.3 s later.
            Posts keyword(ZestReadBooksVC::kStoreSearchKeywordNotification);
            empty->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
            EXPECT_EQ(shown.top(), QStringLiteral("store-search"));
            // Root and store search: the list was replaced. A plain push would have left three
            // controllers.
            EXPECT_EQ(shown.navigation->viewControllers().size(), 2u);
            // 299 and then 1 ms pin the delay at exactly 300 ms: a post that came earlier would
            // fail the first check, a later one the second.
            settle(299);
            EXPECT_EQ(keyword.count, 0);
            settle(1);
            ASSERT_EQ(keyword.count, 1);
            EXPECT_EQ(keyword.userInfo.value(QStringLiteral("keyword")).toString(), text("无此书"));
            // Compared as a variant because toBool() would read a missing entry as false too.
            EXPECT_EQ(keyword.userInfo.value(QStringLiteral("isScan")), QVariant(false));
        } else {
            // The observer is added before the tap, so a post made during the tap itself would be
            // counted as well.
            Posts store(RXWillOpenBookStoreNotification);
            empty->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
            EXPECT_EQ(shown.navigation->viewControllers().size(), 1u) << "popped to the root";
            settle(300);
            EXPECT_EQ(store.count, 1);
        }
    }
}

TEST_F(ZestReadBooksScreen, SearchPagesAppendAndAFirstPageDropsTheDownloadRecords) {
    logIn();
    // The call returns the first id and the generated books follow on from it, which is why a
    // single fillList() with the count 32 covers them all.
    const qint64 first = server_.addGeneratedBooks(32, text("卡书"));
    fillList(first, 32);
    const qint64 named = addBook(text("山海经"), text("甲"));
    // Filled last, the named book stands first in the list, ahead of the 32 generated ones. That
    // puts it on the first page, at index 0.
    fillList(named, 1);
    Shown shown;
    ASSERT_TRUE(answered(shown.screen));
    // 33 books are on the list and a page holds 30, so three are left for a second page.
    EXPECT_EQ(shown.screen->plainBooks().size(), 30);
    EXPECT_EQ(shown.screen->plainBooks().front()->bookID(), named);
    // Download records are kept by book id. Each holds the rows at which the book stands, with
    // separate index sets for the plain list and for the search.
    EXPECT_EQ(shown.screen->buyedDownloadDic().count(named), 1u);

    // Every generated title holds a word that the named book lacks: the search of the whole
    // list by the empty text pages through all 33.
    shown.screen->searchBar()->setText(QString());
    shown.screen->searchBarSearchButtonClicked(shown.screen->searchBar());
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_TRUE(shown.screen->searching());
    EXPECT_EQ(shown.screen->filteredBooks().size(), 30);
    EXPECT_TRUE(shown.screen->buyedDownloadDic().at(named).nonSearchIndexes().empty())
        << "a first page drops the records of the plain list";
    // The book is first in the search result too, so its record now points to search row 0.
    EXPECT_EQ(shown.screen->buyedDownloadDic().at(named).searchIndexes(), std::set<int>{0});
    shown.screen->loadMoreList();
    ASSERT_TRUE(answered(shown.screen));
    // 30 from the first page and 3 from the second. Had the second page replaced the first, 3
    // would be left.
    EXPECT_EQ(shown.screen->filteredBooks().size(), 33) << "the second page appends";
    // Three loads have run by now, the plain first page and two search pages; the check counts the
    // GET calls of this function, not all its calls.
    EXPECT_EQ(methods(PersonZestReadDAO::kMyListFunctionId).count(QStringLiteral("GET")), 2);

    // Cancelling shows the plain list again.
    shown.screen->searchBarCancelButtonClicked(shown.screen->searchBar());
    EXPECT_FALSE(shown.screen->searching());
    EXPECT_TRUE(shown.screen->searchBar()->text().isEmpty());
    // There is no wait for the server after the cancel, so these 30 are the plain page kept from
    // before the search, untouched by the 33 found.
    EXPECT_EQ(shown.screen->allBooks().size(), 30);
}

TEST_F(ZestReadBooksScreen, ADownloadKeepsWhatTheReaderHoldsAndFollowsTheAnswer) {
    logIn();
    // Without a card the server answers the add with 10 and nothing would download, so the grant
    // has to come before the taps.
    grantCard(QStringLiteral("Z-1"));
    const qint64 trial = addBook(text("试读过的书"), text("甲"));
    const qint64 borrowed = addBook(text("借来的书"), text("乙"));
    const qint64 paused = addBook(text("暂停的书"), text("丙"));
    const qint64 fresh = addBook(text("新书"), text("丁"));
    for (const qint64 id : {trial, borrowed, paused, fresh}) {
        fillList(id, 1);
    }
    // Copies are stored before the page is made. The fourth book, `fresh`, gets none, and so
    // stands for a book the reader does not hold.
    hold(trial, BookModel::SourceTrial, 4);
    hold(borrowed, BookModel::SourceStoreBorrow, 4);
    hold(paused, BookModel::SourceSubscription, 3);
    Shown shown;
    ASSERT_TRUE(answered(shown.screen));
    ASSERT_EQ(shown.screen->allBooks().size(), 4);

    // A paused card copy resumes without an add.
    download(shown, paused, [&] { return downloading(paused); });
    EXPECT_TRUE(sent(PersonZestReadDAO::kMyAddFunctionId).isEmpty());
    EXPECT_TRUE(downloading(paused));

    // A trial copy leaves the shelf, and the card copy comes half a second later.
    Posts deleted(LocalBooksVC::kDeleteWithBookModelNotification);
    download(shown, trial, [&] { return deleted.count > 0; });
    EXPECT_EQ(deleted.count, 1);
    ASSERT_NE(deleted.last, nullptr);
    EXPECT_EQ(deleted.last->bookID(), trial);
    EXPECT_FALSE(downloading(trial));
    // The delay is exact: after 499 ms there is still no task, and one more millisecond brings it.
    settle(499);
    EXPECT_FALSE(downloading(trial));
    settle(1);
    EXPECT_TRUE(downloading(trial));

    // A borrowed copy is read on the card from now on, without a download.
    download(shown, borrowed,
             [&] { return stored(borrowed)->bookSource() == BookModel::SourceSubscription; });
    EXPECT_FALSE(downloading(borrowed));
    EXPECT_EQ(stored(borrowed)->bookSource(), BookModel::SourceSubscription);

    // A book not held yet downloads.
    download(shown, fresh, [&] { return downloading(fresh); });
    EXPECT_TRUE(downloading(fresh));
    // One add each for the trial, the borrowed and the fresh book; the paused one resumed without
    // any.
    EXPECT_EQ(sent(PersonZestReadDAO::kMyAddFunctionId).size(), 3);
}

TEST_F(ZestReadBooksScreen, TheAnswersOfTheAddAndTheDownloadEvents) {
    logIn();
    // No card is granted in this test. The first case relies on that to get the server's own
    // answer.
    const qint64 book = addBook(text("卡书"), text("甲"));
    fillList(book, 1);
    Shown shown;
    ASSERT_TRUE(answered(shown.screen));

    struct Case {
        const char* code; // nullptr: the server's own answer (no card: 10)
        const char* message;
        const char* hud;  // nullptr: none
        const char* page; // the page on top afterwards (nullptr: the book's detail page)
    };
    // The detail page's name holds an id known only at run time, so the table marks it with
    // nullptr and the loop puts this string in its place.
    const QString detail = QStringLiteral("detail:%1").arg(book);
    const Case cases[] = {
        {nullptr, nullptr, "未能加入到Zest卡，请购买Zest卡后再试",
         "card:了解Zest卡@/readCardInfo.html"},
        {"14", nullptr, nullptr, nullptr},
        {"80", nullptr, "很抱歉，出版社把这本书下架了，原因您懂的！", "ZestReadBooksVC"},
        {"5", "服务坏了", "服务坏了", "ZestReadBooksVC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "10");
        // An earlier case may have left a page on top or a HUD in view. Both are cleared before
        // the tap, because either one would otherwise be taken for this case's outcome.
        shown.navigation->popToViewController(shown.screen, false);
        platform::ProgressHud::dismiss();
        settle(1000);
        if (c.code) {
            // Queued before the tap, so that the next add meets the forced code. Code 80 comes
            // without a message and the list shows a text of its own; code 5 brings its message,
            // which is shown as it is.
            ASSERT_TRUE(queueCode(PersonZestReadDAO::kMyAddFunctionId, QString::fromLatin1(c.code),
                                  c.message ? text(c.message) : QString()));
        }
        const QString top = shown.top();
        // Either a HUD or a change of the top page ends the wait. The first case produces both, so
        // another 500 ms pass before the two are checked.
        download(shown, book, [&] { return !hudText().isEmpty() || shown.top() != top; });
        settle(500);
        EXPECT_EQ(hudText(), c.hud ? text(c.hud) : QString());
        const QString expectedTop = c.page == nullptr ? detail : text(c.page);
        EXPECT_EQ(shown.top(), expectedTop);
        EXPECT_FALSE(downloading(book)) << "nothing downloads without a success";
    }

    // Download events: a failure names the book and its message, progress redraws the row.
    shown.navigation->popToViewController(shown.screen, false);
    platform::ProgressHud::dismiss();
    settle(1000);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
        {{QString::fromLatin1(DownloadEvents::kBookIDKey), book},
         {QString::fromLatin1(DownloadEvents::kProgressKey), 42}});
    settle();
    // The value from the event is kept in the book's record, so a row drawn later can take it from
    // there.
    EXPECT_FLOAT_EQ(shown.screen->buyedDownloadDic().at(book).progress(), 42);
    // The id is deliberately one that is not on the list. The message is built from the event's
    // own title and text, so no row is needed.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookFailed), {},
        {{QString::fromLatin1(DownloadEvents::kBookIDKey), book + 1000},
         {QString::fromLatin1(DownloadEvents::kTitleKey), text("T")},
         {QString::fromLatin1(DownloadEvents::kMessageKey), text("m")}});
    settle();
    EXPECT_EQ(hudText(), text("《T》下载失败(m)")) << "for any book";
}

TEST_F(ZestReadBooksScreen, AnEmbeddingPageTakesTheRowsTapsAndTheEmptyView) {
    logIn();
    const qint64 onSale = addBook(text("在售"), text("甲"));
    const qint64 withdrawn = addBook(text("已下架"), text("乙"));
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/catalogue/detail"),
                          {{QStringLiteral("book_id"), QString::number(withdrawn)},
                           {QStringLiteral("withdrawn"), QStringLiteral("1")}})
                    .ok());
    // The order of these two calls sets the rows: the book filled last comes first, so row 0 is
    // the withdrawn one and row 1 the one on sale.
    fillList(onSale, 1);
    fillList(withdrawn, 1);
    {
        // Without closures a tap opens the book's page, or says it was withdrawn.
        Shown shown;
        ASSERT_TRUE(answered(shown.screen));
        ASSERT_EQ(shown.titles(), (QStringList{text("已下架"), text("在售")}));
        shown.screen->didSelectRow(shown.table(), IndexPath(0, 0));
        settle(100);
        EXPECT_EQ(hudText(), text("很抱歉，出版社把这本书下架了，原因您懂的！"));
        // Still root and list: the tap on a withdrawn book opened nothing.
        EXPECT_EQ(shown.navigation->viewControllers().size(), 2u);
        shown.screen->didSelectRow(shown.table(), IndexPath(0, 1));
        settle(500);
        EXPECT_EQ(shown.top(), QStringLiteral("detail:%1").arg(onSale));
    }

    // The closures below hold these three by reference. They are declared before `shown` so that
    // they outlive it, including the second of test time its destructor lets pass.
    QList<qint64> picked;
    int cellsSeen = 0;
    QStringList emptyViews;
    Shown shown(0, [&](ZestReadBooksVC& list) {
        list.setDidSelectedItemBlock(
            [&picked](const std::shared_ptr<BookModel>& book) { picked << book->bookID(); });
        list.setWillDisplayCellBlock([&cellsSeen](platform::TableViewCell* cell) {
            if (auto* row = qobject_cast<BoughtBookOneColCell*>(cell)) {
                row->downloadBtn()->setHidden(true);
                ++cellsSeen;
            }
        });
        list.setWillDisplayEmptyViewBlock([&emptyViews](ResultSectionView* empty) {
            emptyViews << empty->descriptionLb()->text();
            empty->descriptionLb()->setText(text("自己的"));
        });
    });
    ASSERT_TRUE(answered(shown.screen));
    BoughtBookOneColCell* row = shown.row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->downloadBtn()->isHidden());
    // At least two, one for each book; a redraw may display the same rows again, so the exact
    // number is not fixed.
    EXPECT_GE(cellsSeen, 2);
    // A direct call of didSelectRow() selects nothing in the table. The row is selected here
    // first, so that the check below can show that the list clears the selection.
    shown.table()->selectRow(IndexPath(0, 0), false, platform::TableView::ScrollPosition::None);
    shown.screen->didSelectRow(shown.table(), IndexPath(0, 0));
    settle(500);
    EXPECT_EQ(picked, QList<qint64>{withdrawn}) << "even a withdrawn book goes to the closure";
    EXPECT_TRUE(hudText().isEmpty());
    EXPECT_EQ(shown.navigation->viewControllers().size(), 2u);
    EXPECT_FALSE(shown.table()->indexPathForSelectedRow().isValid());

    shown.screen->searchBar()->setText(text("无此书"));
    shown.screen->searchBarSearchButtonClicked(shown.screen->searchBar());
    ASSERT_TRUE(answered(shown.screen));
    ResultSectionView* empty = shown.emptyView();
    ASSERT_NE(empty, nullptr);
    // The closure noted the text before changing it, so this shows that the list fills the view
    // first and calls the closure afterwards.
    EXPECT_EQ(emptyViews.back(), text("\nZest列表中暂无您搜索的书籍")) << "filled before";
    // The closure's text is still there, so the list does not write over it once the closure has
    // run.
    EXPECT_EQ(empty->descriptionLb()->text(), text("自己的"));
}

} // namespace zestreadbooksscreentest
