// The bought-books screen and the device-store purchase list against the store server on
// loopback and the real database: logged out and logged in lists, the search and its login
// prompt, the empty states and their ways to the store, paging, what the row buttons do for
// each way the reader may hold a book, download events, and the places that open the screen.

#include "tests/data/DataTestSupport.h"
#include "tests/store/StoreTestSupport.h"

#include "src/account/AccountScreenFactory.h"
#include "src/account/AccountServices.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/IAPModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/library/AnonymBuyedDao.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/BoughtEbooksVC.h"
#include "src/library/IAPBooksInfoDAO.h"
#include "src/library/IAPBoughtBooksVC.h"
#include "src/library/IAPRestorer.h"
#include "src/library/PersonBuyedDAO.h"
#include "src/library/PersonBuyedSearchDAO.h"
#include "src/net/ServerReply.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

namespace boughtscreenstest {

namespace {

using platform::IndexPath;
using storetest::text;

// Drives the purchase-list screens through their own handlers and compares rows, button titles,
// HUD text, posted notifications and recorded server requests with the expected ones. A typical
// test puts books and ownership on the test server, opens a screen through Shown, waits with
// answered() or waitUntilIdle(), then acts on it. Delays are stepped on a test clock with
// settle(). The pin provider, the reachability override and the download queue are shared between
// tests, so the fixture sets them and puts them back. Server data has to be in place before the
// load that should show it.
const QString kReader = QStringLiteral("bought-screen-reader");

ZODOdevDownloadManager& downloads() {
    return ZODOdevDownloadManager::sharedInstance();
}

// Runs queued work first so that it can start its timers, then moves the test clock, then runs
// what the move made due. A pair such as settle(199) and settle(1) therefore brackets a 200 ms
// delay exactly. With 0 the clock stays where it is.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Empty when no HUD is visible, so comparing with an empty string checks that nothing was shown.
QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// Answers both login questions from one flag, so a logged-out reader also has an empty pin.
struct Reader : UserPinProvider {
    explicit Reader(bool loggedIn)
        : loggedIn_(loggedIn) {}
    QString currentUserPin() const override { return loggedIn_ ? kReader : QString(); }
    bool isLoggedIn() const override { return loggedIn_; }
    bool loggedIn_;
};

// Counts the posts of one notification and keeps the last object and user information.
struct Posts {
    // The callback writes through `this`, so a Posts must stay where it was built and not be
    // copied. `token` is declared last: the fields the callback fills exist before the observer is
    // added, and the token is released before they are destroyed.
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

// A screen pushed over a root page of a navigation controller in a window.
template <typename Screen>
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // Guarded pointers, which turn null when their object is deleted, for instance after a test
    // pops the screen.
    QPointer<platform::NavigationController> navigation;
    QPointer<Screen> screen;
    // The screen is pushed only once the window is visible, so it goes through a real appearance.
    // The constructor does not wait for the server; a test still has to call answered() or
    // waitUntilIdle() before reading rows.
    Shown() {
        auto* root = new platform::ViewController();
        navigation = new platform::NavigationController(root, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = new Screen();
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        settle(500);
    }
    // Runs before the members are destroyed, so work delayed by up to a second still finds the
    // window and its pages alive.
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    platform::TableView* table() { return screen->tableView(); }
    // Lays the table out first, so that the cell reflects the current rows. Null when the table
    // has no cell for the row or one of another type.
    BoughtBookOneColCell* row(int index) {
        table()->layoutIfNeeded();
        return qobject_cast<BoughtBookOneColCell*>(table()->cellForRow(IndexPath(0, index)));
    }
    // A row without a cell adds an empty string instead of being skipped, so positions match row
    // numbers and the size equals the row count.
    QStringList titles() {
        QStringList found;
        for (int index = 0; index < table()->numberOfRows(0); ++index) {
            BoughtBookOneColCell* cell = row(index);
            found << (cell ? cell->titleLbl()->text() : QString());
        }
        return found;
    }
    QStringList buttonTitles() {
        QStringList found;
        for (int index = 0; index < table()->numberOfRows(0); ++index) {
            BoughtBookOneColCell* cell = row(index);
            found << (cell ? cell->downloadBtn()->currentTitle() : QString());
        }
        return found;
    }
};

// Polls the condition while running events and gives up at the 30000 limit with false, so callers
// assert the result. The last settle() runs whatever the finishing reply has queued, such as a
// table reload. The condition can be anything, not just idleness: some tests wait for a row count.
bool waitUntilIdle(const std::function<bool()>& idle) {
    const bool done = testsupport::waitUntil(
        [&] {
            testsupport::processEvents();
            return idle();
        },
        30000);
    settle();
    return done;
}

// Checks all three loaders, since login state and search decide which of them is at work. It is
// true at once when nothing is loading, so the action that starts a request has to come before it.
// The screen must outlive the wait, because the lambda holds a plain pointer.
bool answered(BoughtEbooksVC* screen) {
    return waitUntilIdle([screen] {
        return screen && !screen->buyedDAO()->loadingData() &&
               !screen->anonymBuyedDao()->loadingData() && !screen->searchDAO()->loadingData();
    });
}

class BoughtScreens : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        // Keeps new download tasks waiting in the queue, where taskFor() can find them, instead of
        // letting them run.
        downloads().queue().setSuspended(true);
    }
    void TearDown() override {
        // Cancelled before the queue resumes, so that no leftover task starts when it does.
        downloads().cancelAllDownloadTasks();
        downloads().queue().setSuspended(false);
        platform::ProgressHud::dismiss();
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    // Sets the same reader in three places: the pin provider, the user manager and, through
    // signIn(), the base fixture's session. It posts no login notification; a test that needs an
    // open screen to react posts that itself.
    void logIn() {
        UserPinProvider::install(std::make_shared<Reader>(true));
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(kReader);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        signIn(kReader);
    }
    // Swaps the pin provider only. The tests that use it call it first, before any logIn().
    void logOut() { UserPinProvider::install(std::make_shared<Reader>(false)); }
    // Records the books on the server under kReader, with the ids joined by commas: 3 and 7 are
    // sent as "3,7". An open screen does not notice this until something makes it load again.
    void own(const QList<qint64>& books) {
        QStringList parts;
        for (const qint64 id : books) {
            parts << QString::number(id);
        }
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/books"),
                              {{QStringLiteral("user_name"), kReader},
                               {QStringLiteral("book_ids"), parts.join(u',')}})
                        .ok());
    }
    // Records a purchase under this device's id instead of a user name. Calls add up: two of them
    // give a list of two books.
    void boughtHere(qint64 book) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/anonymous"),
                              {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                               {QStringLiteral("book_ids"), QString::number(book)}})
                        .ok());
    }
    // A stored copy of the book held by the reader in that way.
    static void hold(qint64 bookID, qint32 source) {
        auto copy = std::make_shared<BookModel>();
        copy->setBookID(bookID);
        copy->setBookSource(source);
        // stored() looks up by book and pin together, so the copy needs the same reader to be
        // found.
        copy->setUserPin(kReader);
        copy->setTitle(QStringLiteral("held"));
        copy->setBookFormat(BookModel::FormatEPUB);
        RXDBManager::sharedInstance().saveBook(copy, true);
    }
    static std::shared_ptr<BookModel> stored(qint64 bookID) {
        return RXDBManager::sharedInstance().bookModelWithBookID(bookID, kReader);
    }
    // Tasks are keyed by the book id as decimal text, so book 42 is found under "42". Null when
    // the book has no task.
    static std::shared_ptr<ZODOdevDownloadTask> taskFor(qint64 bookID) {
        return downloads().taskForIdentifier(QString::number(bookID));
    }
    // Empties the queue between steps, so that taskFor() cannot find a task left by an earlier
    // one. It waits for the operation count to reach 0 and then suspends the queue again, whatever
    // state the cancelling left it in.
    static void dropDownloads() {
        downloads().cancelAllDownloadTasks();
        EXPECT_TRUE(testsupport::waitUntil([] {
            testsupport::processEvents();
            return downloads().queue().operationCount() == 0;
        }));
        downloads().queue().setSuspended(true);
    }
};

TEST_F(BoughtScreens, LoggedOutListsThisDevicesPurchasesAndASearchTapAsksForALogin) {
    logOut();
    const qint64 a = addBook(text("设备上的书"), text("甲"));
    const qint64 b = addBook(text("另一本"), text("乙"));
    boughtHere(a);
    boughtHere(b);
    Shown<BoughtEbooksVC> shown;
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_EQ(shown.screen->title(), text("已购"));
    EXPECT_EQ(shown.titles(), (QStringList{text("设备上的书"), text("另一本")}));
    for (const auto& book : shown.screen->allBooks()) {
        EXPECT_EQ(book->bookSource(), BookModel::SourceBoughtWithoutAccount);
    }
    // Logged out, the list comes from the device's purchases alone; the account list must not even
    // be asked for.
    EXPECT_TRUE(sent(PersonBuyedDAO::kFunctionId).isEmpty());
    EXPECT_EQ(shown.row(0)->frame().height(), BookOneColCell::cellHeight());
    ASSERT_NE(shown.screen->searchBar(), nullptr);
    EXPECT_EQ(shown.table()->tableHeaderView(), shown.screen->searchBar());
    EXPECT_EQ(shown.screen->searchBar()->placeholder(), text("搜索已购图书"));

    Posts needLogin(QVMsgUserNeedLogin);
    // Text is put in first so that the later check can show the login prompt clearing it.
    shown.screen->searchBar()->setText(QStringLiteral("x"));
    shown.screen->searchBarTextDidBeginEditing(shown.screen->searchBar());
    // 199 ms plus 1 ms makes the 200 ms delay: the notification must be absent after the first
    // step and present after the second.
    settle(199);
    EXPECT_EQ(needLogin.count, 0) << "not before 0.2 s";
    settle(1);
    EXPECT_EQ(needLogin.count, 1);
    EXPECT_TRUE(shown.screen->searchBar()->text().isEmpty());
    EXPECT_FALSE(shown.screen->searching());
    EXPECT_EQ(shown.screen->searchDimingView(), nullptr);
    EXPECT_EQ(shown.titles().size(), 2) << "the list stays unsearched";

    // A login empties the list and loads the reader's own books.
    const qint64 mine = addBook(text("我的书"), text("丙"));
    // The session and the purchases are set up before the notification, because the load it starts
    // asks for this reader's books.
    logIn();
    own({mine});
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    // Checked before any waiting: the device's rows must go as soon as the login is announced, not
    // when the reply arrives.
    EXPECT_TRUE(shown.screen->plainBooks().isEmpty());
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_EQ(shown.titles(), QStringList{text("我的书")});
    EXPECT_EQ(sent(PersonBuyedDAO::kFunctionId).size(), 1);
}

TEST_F(BoughtScreens, SearchShowsResultsAndTheEmptyStatesLeadToTheStore) {
    logIn();
    Shown<BoughtEbooksVC> shown;
    ASSERT_TRUE(answered(shown.screen));
    // Nothing bought: the empty state with the way to the store.
    EXPECT_TRUE(shown.screen->isShowNull());
    auto* empty = qobject_cast<ResultSectionView*>(shown.screen->viewForFooter(shown.table(), 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(), text("\n您的已购列表暂无书籍，快去书城选购吧"));
    EXPECT_EQ(empty->redBtn()->currentTitle(), text("去书城"));
    // The empty-state footer takes the table's height less 44, so a table 600 high gets a footer
    // of 556. Once there are rows the height drops to 0.
    EXPECT_EQ(*shown.screen->heightForFooter(shown.table(), 0),
              shown.table()->bounds().height() - 44);

    const qint64 a = addBook(text("山海经"), text("佚"));
    const qint64 b = addBook(text("河图"), text("佚"));
    own({a, b});
    // own() changed the server only; the refresh makes the open screen fetch the two books.
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_FALSE(shown.screen->isShowNull());
    EXPECT_EQ(*shown.screen->heightForFooter(shown.table(), 0), 0);
    EXPECT_EQ(shown.titles().size(), 2);

    // Editing dims the list; a search shows the results only.
    shown.screen->searchBarTextDidBeginEditing(shown.screen->searchBar());
    settle(300);
    ASSERT_NE(shown.screen->searchDimingView(), nullptr);
    EXPECT_FALSE(shown.screen->searchDimingView()->isHidden());
    EXPECT_EQ(shown.screen->searchDimingView()->frame().top(), 44);
    EXPECT_FALSE(shown.table()->isScrollEnabled());
    shown.screen->searchBar()->setText(text("山海"));
    shown.screen->searchBarSearchButtonClicked(shown.screen->searchBar());
    // Editing ends after the search was started. That must lift the dimming and give scrolling
    // back without ending the search, so searching() is still true on the next line.
    shown.screen->searchBarTextDidEndEditing(shown.screen->searchBar());
    EXPECT_TRUE(shown.screen->searching());
    ASSERT_TRUE(answered(shown.screen));
    settle(300);
    EXPECT_TRUE(shown.screen->searchDimingView()->isHidden());
    EXPECT_TRUE(shown.table()->isScrollEnabled());
    EXPECT_EQ(shown.titles(), QStringList{text("山海经")});
    const QList<QVariantMap> searches = sent(PersonBuyedSearchDAO::kSearchFunctionId);
    // Exactly one request: starting and ending the editing must not send searches of their own.
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].value(QStringLiteral("pageSize")).toString(), QStringLiteral("20"));

    // No result: the footer offers the store's search; until the store has its search page,
    // it goes to the store.
    shown.screen->searchBar()->setText(text("没有这本"));
    shown.screen->searchBarSearchButtonClicked(shown.screen->searchBar());
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_TRUE(shown.screen->isShowNull());
    auto* noResult =
        qobject_cast<ResultSectionView*>(shown.screen->viewForFooter(shown.table(), 0));
    ASSERT_NE(noResult, nullptr);
    EXPECT_EQ(noResult->descriptionLb()->text(), text("\n已购列表中暂无您搜索的书籍"));
    EXPECT_EQ(noResult->redBtn()->currentTitle(), text("去书城搜索"));
    // Observing starts before the tap, so that a notification sent too early would be counted too.
    Posts store(RXWillOpenBookStoreNotification);
    noResult->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // The pop happens within the tap, while the store notification follows 300 ms later, stepped
    // as 299 and 1. After the pop the screen may be gone, so nothing below touches it.
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u) << "popped to the root";
    settle(299);
    EXPECT_EQ(store.count, 0);
    settle(1);
    EXPECT_EQ(store.count, 1);
}

TEST_F(BoughtScreens, CancellingTheSearchShowsThePlainListAgain) {
    logIn();
    // A braced list is evaluated from left to right, so 甲 is added before 乙. The order expected at
    // the end of the test follows from that.
    own({addBook(text("甲"), text("某")), addBook(text("乙"), text("某"))});
    Shown<BoughtEbooksVC> shown;
    ASSERT_TRUE(answered(shown.screen));
    shown.screen->searchBar()->setText(text("甲"));
    shown.screen->searchBarSearchButtonClicked(shown.screen->searchBar());
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_EQ(shown.titles(), QStringList{text("甲")});
    // No wait follows the cancel: the full list has to return at once from rows the screen kept,
    // not from a new request.
    shown.screen->searchBarCancelButtonClicked(shown.screen->searchBar());
    EXPECT_FALSE(shown.screen->searching());
    EXPECT_TRUE(shown.screen->searchBar()->text().isEmpty());
    EXPECT_EQ(shown.titles(), (QStringList{text("甲"), text("乙")}));
}

// Runs six ways of holding one book against both lists, twelve rounds in all. Each round starts
// from a fresh stored copy and an empty queue, so the rounds do not depend on each other.
TEST_F(BoughtScreens, ADownloadTapDependsOnHowTheReaderHoldsTheBook) {
    logIn();
    const qint64 book = addBook(text("论"), text("某"));
    own({book});
    struct Case {
        const char* what;
        // Without a value the book has no stored copy; the two source columns are then not
        // compared, so their 0 means nothing.
        std::optional<qint32> held;
        // The tap first posts the request to delete the trial copy and starts the download half a
        // second later.
        bool dropsTrial;
        bool downloads;
        qint32 boughtListSource; // the stored copy's source afterwards (bought list)
        qint32 storeListSource;  // the same on the store-purchase list
        bool storeListDownloads;
    };
    // The lists differ for borrowed books. From the bought list, a tap on a loan turns the stored
    // copy into a bought one and downloads nothing; from the store list the loan keeps its source
    // and a download starts. A card copy is converted without a download on both, to SourceBought
    // or to SourceBoughtWithoutAccount. A trial keeps its stored source, since the tap only
    // announces the deletion.
    const Case cases[] = {
        {"not held", std::nullopt, false, true, 0, 0, true},
        {"bought", BookModel::SourceBought, false, true, BookModel::SourceBought,
         BookModel::SourceBought, true},
        {"trial", BookModel::SourceTrial, true, true, BookModel::SourceTrial,
         BookModel::SourceTrial, true},
        {"card", BookModel::SourceSubscription, false, false, BookModel::SourceBought,
         BookModel::SourceBoughtWithoutAccount, false},
        {"store loan", BookModel::SourceStoreBorrow, false, false, BookModel::SourceBought,
         BookModel::SourceStoreBorrow, true},
        {"loan from a reader", BookModel::SourceBuyBorrow, false, false, BookModel::SourceBought,
         BookModel::SourceBuyBorrow, true},
    };
    // Saved before the store list opens, because that list asks the server about the purchases
    // recorded in the database.
    RXDBManager::sharedInstance().addBuyedIAPWithIAPModel(
        std::make_shared<IAPModel>(IAPModel{QString::number(book), QStringLiteral("t-1"), 0}));
    // Both screens load once, ahead of the loop. Their listed models stay in memory, so deleting
    // the stored rows in each round leaves the lists untouched.
    Shown<BoughtEbooksVC> bought;
    ASSERT_TRUE(answered(bought.screen));
    Shown<IAPBoughtBooksVC> purchases;
    ASSERT_TRUE(waitUntilIdle([&] { return purchases.screen->allBooks().size() == 1; }));
    for (const bool storeList : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (storeList ? " (store list)" : " (bought list)"));
            ASSERT_TRUE(
                datatest::exec(QStringLiteral("DELETE FROM ebook WHERE book_id = ?"), {book}));
            if (c.held) {
                hold(book, *c.held);
            }
            // Created anew in each round, so its count starts at 0.
            Posts drops(LocalBooksVC::kDeleteWithBookModelNotification);
            const std::shared_ptr<BookModel> listed =
                storeList ? purchases.screen->allBooks().at(0) : bought.screen->allBooks().at(0);
            if (storeList) {
                purchases.screen->OnTabDownload(nullptr, listed, DownloadBtn::EventDownload);
            } else {
                bought.screen->OnTabDownload(nullptr, listed, DownloadBtn::EventDownload);
            }
            // Compared before the clock moves: the deletion notice has to go out during the tap
            // itself.
            EXPECT_EQ(drops.count, c.dropsTrial ? 1 : 0);
            if (c.dropsTrial) {
                EXPECT_EQ(drops.last, listed);
                // 499 ms and then 1 ms: the task must appear at 500 ms, not earlier.
                settle(499);
                EXPECT_EQ(taskFor(book), nullptr) << "not before half a second";
                settle(1);
            }
            // This local hides the downloads() function for the rest of the block, so the queue is
            // reached through taskFor() and dropDownloads() here.
            const bool downloads = storeList ? c.storeListDownloads : c.downloads;
            const std::shared_ptr<ZODOdevDownloadTask> task = taskFor(book);
            EXPECT_EQ(task != nullptr, downloads || c.dropsTrial);
            if (task) {
                // The task has to carry the source of the tapped list's book, not that of the
                // stored copy. With a store loan tapped on the store list the two differ.
                EXPECT_EQ(task->ebook()->bookSource(), listed->bookSource()) << "the listed copy";
            }
            if (c.held) {
                ASSERT_NE(stored(book), nullptr);
                EXPECT_EQ(stored(book)->bookSource(),
                          storeList ? c.storeListSource : c.boughtListSource);
            }
            dropDownloads();
        }
    }
}

TEST_F(BoughtScreens, ReadCancelAndDownloadEventsOfListedBooks) {
    logIn();
    const qint64 book = addBook(text("道"), text("老"));
    const qint64 other = addBook(text("德"), text("老"));
    own({book, other});
    Shown<BoughtEbooksVC> shown;
    ASSERT_TRUE(answered(shown.screen));
    ASSERT_EQ(shown.screen->allBooks().size(), 2);
    ASSERT_NE(shown.screen->downloadMsgHandler(), nullptr);
    const std::shared_ptr<BookModel> listed = shown.screen->allBooks().at(0);

    Posts opens(kWillOpenToReadNotification);
    shown.screen->OnTabDownload(nullptr, listed, DownloadBtn::EventRead);
    EXPECT_EQ(opens.count, 1);
    EXPECT_EQ(opens.last, listed);
    shown.screen->OnTabDownload(nullptr, listed, DownloadBtn::EventDownload);
    // Held here so that its cancelled flag can still be read once the manager has let the task go.
    const auto task = taskFor(book);
    ASSERT_NE(task, nullptr);
    shown.screen->OnTabDownload(nullptr, listed, DownloadBtn::EventCancel);
    EXPECT_TRUE(task->isCancelled());
    // An event value that must have no effect: the count of opened books stays at 1.
    shown.screen->OnTabDownload(nullptr, listed, 7);
    EXPECT_EQ(opens.count, 1);
    dropDownloads();

    // Progress of the listed book redraws its row only.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *listed);
    DownloadAssistant::setDownloadProgress(40, *listed);
    // The second book is set to running as well, but no notification is posted for it. Its button
    // still showing the download title proves that its row was not redrawn; a reload of the whole
    // table would change it.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning,
                                        *shown.screen->allBooks().at(1));
    const QString download = text(DownloadBtn::kDownloadTitle);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
        {{QString::fromLatin1(DownloadEvents::kBookIDKey), book},
         {QString::fromLatin1(DownloadEvents::kProgressKey), 40}});
    EXPECT_EQ(shown.buttonTitles(), (QStringList{QStringLiteral("40%"), download}));

    // Posts a failure with its details in the user information only. The message is optional: with
    // one the HUD adds it in brackets, without one the brackets are left out.
    const auto fail = [](const QVariantMap& info) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookFailed), {}, info);
    };
    const QString bookKey = QString::fromLatin1(DownloadEvents::kBookIDKey);
    const QString titleKey = QString::fromLatin1(DownloadEvents::kTitleKey);
    const QString messageKey = QString::fromLatin1(DownloadEvents::kMessageKey);
    fail({{bookKey, book}, {titleKey, text("道")}, {messageKey, text("空间不足")}});
    EXPECT_EQ(hudText(), text("《道》下载失败(空间不足)"));
    // The HUD is cleared between failures, so that text left from one cannot satisfy the check of
    // the next.
    platform::ProgressHud::dismiss();
    settle(500);
    fail({{bookKey, book}, {titleKey, text("道")}});
    EXPECT_EQ(hudText(), text("《道》下载失败"));
    platform::ProgressHud::dismiss();
    settle(500);
    fail({{bookKey, 424242}, {titleKey, text("别的")}});
    EXPECT_EQ(hudText(), QString()) << "a book not in the list changes nothing";

    // A withdrawn book tells why it does not open.
    shown.screen->allBooks().at(1)->setPass(false);
    // Row 1 is the book whose model was just changed in place; the screen reads the flag at the
    // tap without loading again.
    shown.screen->didSelectRow(shown.table(), IndexPath(0, 1));
    EXPECT_EQ(hudText(), text("很抱歉，出版社把这本书下架了，原因您懂的！"));

    // Gone from view, the screen no longer follows downloads.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    // Lets the push finish, so that the screen has disappeared and dropped its handler before the
    // check.
    settle(500);
    EXPECT_EQ(shown.screen->downloadMsgHandler(), nullptr);
}

TEST_F(BoughtScreens, PagesComeWhileMoreAreLeftAndAFailedReloadKeepsTheRows) {
    logIn();
    QList<qint64> books;
    for (int i = 0; i < 32; ++i) {
        // Zero-padded names, B00 to B31, keep the same order whether sorted as text or by number.
        books << addBook(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), text("某"));
    }
    own(books);
    Shown<BoughtEbooksVC> shown;
    ASSERT_TRUE(answered(shown.screen));
    // The first page brings 30 of the 32 books, which leaves 2 for the second.
    EXPECT_EQ(shown.screen->allBooks().size(), 30);
    shown.screen->loadMoreList();
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_EQ(shown.screen->allBooks().size(), 32);
    // Positions count across pages: the last book is at 31 in the whole list, not at 1 within its
    // page.
    EXPECT_EQ(shown.screen->buyedDownloadDic().at(books[31]).nonSearchIndexes(), std::set<int>{31});
    shown.screen->loadMoreList();
    // Two requests for two pages. The third call must send nothing, because all 32 books are
    // already listed.
    EXPECT_EQ(sent(PersonBuyedDAO::kFunctionId).size(), 2) << "no page after the last";

    // Queued before the refresh, so that the next reply for this function carries error code 5.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("function"), QString::fromLatin1(PersonBuyedDAO::kFunctionId)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("5")}}));
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    ASSERT_TRUE(answered(shown.screen));
    EXPECT_EQ(shown.screen->allBooks().size(), 32);
    EXPECT_FALSE(shown.screen->isShowNull());
    // The pull indicator has to stop after a failure too, or it would keep showing a load that has
    // ended.
    EXPECT_EQ(platform::PullToRefresh::of(shown.table())->state(),
              platform::PullToRefresh::State::Stopped);
}

TEST_F(BoughtScreens, StorePurchasesReloadOnEveryAppearanceAndAfterARestore) {
    logOut();
    Shown<IAPBoughtBooksVC> shown;
    // There are no rows to wait for yet, so the test waits for the request itself to reach the
    // server.
    ASSERT_TRUE(waitUntilIdle([&] { return sent(IAPBooksInfoDAO::kFunctionId).size() == 1; }));
    settle();
    EXPECT_EQ(sent(IAPBooksInfoDAO::kFunctionId)[0].value(QStringLiteral("ebookIdList")).toString(),
              QString());
    // The message depends on the reply, which can come later than the request seen above, so it
    // gets its own wait.
    EXPECT_TRUE(waitUntilIdle([] { return hudText() == text("暂无图书"); }));
    EXPECT_EQ(shown.screen->title(), text("苹果已购"));
    platform::ProgressHud::dismiss();

    // "找回已购" logged out asks for a login and changes nothing.
    Posts needLogin(QVMsgUserNeedLogin);
    auto* restore = shown.screen->navigationItem()->rightBarButtonItem();
    ASSERT_NE(restore, nullptr);
    auto* restoreButton = qobject_cast<platform::Control*>(restore->customView());
    ASSERT_NE(restoreButton, nullptr);
    restoreButton->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(needLogin.count, 1);

    const qint64 a = addBook(text("苹果买的"), text("某"));
    // The purchase is stored before the notification goes out, because the reload reads the
    // database. Posting the notification stands for the end of a restore; no real one is run.
    RXDBManager::sharedInstance().addBuyedIAPWithIAPModel(
        std::make_shared<IAPModel>(IAPModel{QString::number(a), QStringLiteral("t-9"), 0}));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgIAPRestoreFinished));
    ASSERT_TRUE(waitUntilIdle([&] { return shown.screen->allBooks().size() == 1; }));
    // The stored purchase's second value travels with the book into the list as its order id.
    EXPECT_EQ(shown.screen->allBooks().at(0)->orderID(), QStringLiteral("t-9"));
    EXPECT_EQ(shown.titles(), QStringList{text("苹果买的")});

    // Coming back into view reloads.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    settle(500);
    // Counted after the screen has left view, so the comparison below sees just the request caused
    // by its return.
    const auto before = sent(IAPBooksInfoDAO::kFunctionId).size();
    shown.navigation->popViewControllerAnimated(false);
    settle(500);
    EXPECT_TRUE(
        waitUntilIdle([&] { return sent(IAPBooksInfoDAO::kFunctionId).size() == before + 1; }));
}

TEST_F(BoughtScreens, TheShelfMenuAndTheMeTabOpenTheBoughtBooks) {
    AccountScreenFactory factory;
    std::unique_ptr<platform::ViewController> fromShelf = factory.makeBoughtEbooksVC();
    EXPECT_NE(qobject_cast<BoughtEbooksVC*>(fromShelf.get()), nullptr);
    // AccountServices builds its screens through the installed factory, so one has to be in place
    // before the call. The checks are EXPECTs, which lets the test go on to remove the factory
    // even when one of them fails.
    ScreenFactory::install(std::make_shared<AccountScreenFactory>());
    std::unique_ptr<platform::ViewController> fromMe = AccountServices().makeBoughtEbooksVC();
    EXPECT_NE(qobject_cast<BoughtEbooksVC*>(fromMe.get()), nullptr);
    ScreenFactory::install(nullptr);
    EXPECT_TRUE(fromShelf->hidesBottomBarWhenPushed());
}

} // namespace

} // namespace boughtscreenstest
