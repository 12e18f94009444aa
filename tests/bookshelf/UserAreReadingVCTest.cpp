// The everybody-reads page against the store server on loopback and the real database: what
// it asks for and lists (never the reader's own reading), the rows of a book read by several
// readers following its download events, what the row buttons do for each way the reader may
// hold the book, loads that go wrong, a second pull while loading, a login and a deletion on
// the shelf while it is open, a tapped row, and the shelf's menu command that opens it.

#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/support/StoreServer.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/community/people/PlainUserAreReadingCell.h"
#include "src/controller/bookshelf/UserAreReadingVC.h"
#include "src/data/RXUser.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/net/RXRequest.h"
#include "src/ui/ErrorView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

#include <gtest/gtest.h>

namespace userarereadingvctest {

namespace {

using platform::IndexPath;
using shelftest::kReader;
using shelftest::text;

// The fixture ties three things to this one path: the page loads from it, fault() queues faults
// for it, and requests() picks its log entries by it. The menu test also expects the shelf to open
// its page with the same path.
const QString kPath = QStringLiteral("/books/recent_books");
// Seeded catalogue books with files (EPUB).
constexpr qint64 kLunyu = 1;
constexpr qint64 kDaodejing = 2;
constexpr qint64 kAlice = 3;
// Real time a reply of the server on loopback may take on a busy machine.
constexpr int kReplyWaitMs = 30000;

ZODOdevDownloadManager& downloads() {
    return ZODOdevDownloadManager::sharedInstance();
}

// The first pass of events lets pending work start its timers before the clock moves; the second
// handles what the move set off. With 0 the clock stands still and just the events run.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// A hidden HUD reads as an empty string, so a status left over from an earlier message cannot pass
// for a visible one.
QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// Counts the posts of one notification and keeps the last object.
struct Posts {
    // The callback captures this, so an instance must stay where it was built: a copy would leave
    // the callback writing into the first object. The token is the last member, so it is set up
    // after the fields the callback writes and released before them.
    explicit Posts(const char* name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr, [this](const platform::Notification& posted) {
                  ++count;
                  last = posted.object.shared<BookModel>();
              })) {}
    int count = 0;
    std::shared_ptr<BookModel> last;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token;
};

// The page at the root of a navigation controller in a window; its first load starts at once.
struct ShownPage {
    // The window is owned here, while the page and its navigation controller are just watched: a
    // QPointer turns null when its object is deleted, which answered() relies on.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<UserAreReadingVC> page;
    QPointer<platform::NavigationController> navigation;
    explicit ShownPage(const QString& path = kPath) {
        page = new UserAreReadingVC(path);
        navigation = new platform::NavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // The HUD is shared between pages, so a message left standing would be read by the next page's
    // checks. The second on the clock runs while the window still exists, because members are
    // destroyed after this body.
    ~ShownPage() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    platform::TableView* table() { return page->tableView(); }
    // Waits for the page's request to be answered (the app's clock stands still meanwhile, so
    // a slow machine never times the request out).
    bool answered() {
        // The load counts as answered once the page has let go of its request, whether it went
        // well or not. Events run before each check, so a load that was just pulled gets the
        // chance to start. The result is false after 30 seconds of real time, or when the page
        // itself has been deleted.
        const bool done = testsupport::waitUntil(
            [this] {
                testsupport::processEvents();
                return page && !page->request();
            },
            kReplyWaitMs);
        settle();
        return done;
    }
    // Null when the table has no cell at that index or the cell is of another class, so tests
    // check the pointer before using it.
    PlainUserAreReadingCell* row(int index) {
        return qobject_cast<PlainUserAreReadingCell*>(table()->cellForRow(IndexPath(0, index)));
    }
    QStringList pins() const {
        QStringList names;
        for (const auto& user : page->users()) {
            names << user->userPin();
        }
        return names;
    }
    // Order and repeats are kept as the page holds them: a book read by three readers gives its id
    // three times, as in {3, 1, 1, 1}.
    QList<qint64> bookIDs() const {
        QList<qint64> ids;
        for (const auto& book : page->ebooks()) {
            ids << book->bookID();
        }
        return ids;
    }
    // The layout comes first so that the rows have their cells. A row without a cell still adds an
    // empty title, which keeps the list aligned with the row numbers.
    QStringList buttonTitles() {
        table()->layoutIfNeeded();
        QStringList titles;
        for (int index = 0; index < table()->numberOfRows(0); ++index) {
            PlainUserAreReadingCell* cell = row(index);
            titles << (cell ? cell->btn()->currentTitle() : QString());
        }
        return titles;
    }
    // Starts the load through the table's refresh control, so its state is tested along with the
    // load; calling fetchData() would go past the control.
    void pull() { platform::PullToRefresh::of(table())->triggerRefresh(); }
};

// Each test gets a fresh server_, but the user manager, the download manager, the HUD and the
// reachability status are shared by the whole process. SetUp therefore puts them in a known state,
// and TearDown undoes the suspended queue, the HUD and the network override.
class UserAreReadingVCTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        // The network is reported as WiFi whatever the machine's real connection is, so the
        // outcome does not depend on where the tests run.
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        readerID_ = signInApp(QString::fromLatin1(kReader));
        // A reply without a usable user_id converts to 0, so this stops the test when the sign-in
        // went wrong.
        ASSERT_GT(readerID_, 0);
        // The same reader has to be known in three places: the HTTP session opened above, the user
        // manager, and the data layer, where stored copies are looked up by this pin.
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(QString::fromLatin1(kReader));
        user->setUserID(readerID_);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        datatest::setCurrentUserPin(QString::fromLatin1(kReader));
        ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/recent-books")).ok());
        // Downloads stay queued, so the tests see which copy each one is for.
        downloads().queue().setSuspended(true);
    }
    // Tasks are cancelled before the queue is resumed; the other way round, a queued download
    // could start running between the two calls.
    void TearDown() override {
        downloads().cancelAllDownloadTasks();
        downloads().queue().setSuspended(false);
        platform::ProgressHud::dismiss();
        platform::Reachability::shared().setOverride(std::nullopt);
    }

    // The app's own session with the server for that user; answers the user's id.
    qint64 signInApp(const QString& user) {
        // The sign-in goes through the shared HttpClient and not through server_.hook(), because
        // the session has to belong to the client the app uses.
        platform::HttpRequest request(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        request.addFormField(QStringLiteral("user_name"), user);
        const platform::HttpResponse reply =
            platform::HttpClient::shared().sendAndWait(std::move(request));
        return platform::Json::parse(reply.body)
            .value.toMap()
            .value(QStringLiteral("user_id"))
            .toLongLong();
    }
    // The order of calls matters, as the page lists the latest reading first. A failed assertion
    // here leaves just this helper; the test is marked as failed but runs on.
    void reads(const QString& user, qint64 bookID) {
        const auto reply = server_.hook("POST", QStringLiteral("/recent-books"),
                                        {{QStringLiteral("user_name"), user},
                                         {QStringLiteral("book_id"), QString::number(bookID)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // Puts the page's path in front of the given fields, so the fault is meant for the page's own
    // request and not for a sign-in or another call.
    void fault(const testsupport::StoreServer::Fields& fields) {
        testsupport::StoreServer::Fields all{{QStringLiteral("path"), kPath}};
        all.append(fields);
        ASSERT_TRUE(server_.queueFault(all));
    }
    // Compares the end of the logged path, so whatever prefix the server address puts before it
    // makes no difference.
    QVariantList requests() const {
        QVariantList found;
        for (const QVariant& entry : server_.requestLog()) {
            if (entry.toMap().value(QStringLiteral("path")).toString().endsWith(kPath)) {
                found << entry;
            }
        }
        return found;
    }
    // A stored copy of the book held by the reader in that way.
    static std::shared_ptr<BookModel> hold(qint64 bookID, qint32 source) {
        std::shared_ptr<BookModel> copy = shelftest::storeBook(bookID, {}, source);
        RXDBManager::sharedInstance().saveBook(copy, true);
        return copy;
    }
    // Cancels every queued download and lets the queue forget them.
    static void dropDownloads() {
        // The wait matters because tasks are found by book id, and the cases reuse one book: an
        // old task still in the queue could be taken for the next one. Suspending again at the end
        // keeps the next download queued whatever the cancelling did to the queue.
        downloads().cancelAllDownloadTasks();
        EXPECT_TRUE(testsupport::waitUntil([] {
            testsupport::processEvents();
            return downloads().queue().operationCount() == 0;
        }));
        downloads().queue().setSuspended(true);
    }
    // Tasks are filed under the decimal text of the book id, so book 1 is found as "1"; null means
    // that no download is queued for it.
    static std::shared_ptr<ZODOdevDownloadTask> taskFor(qint64 bookID) {
        return downloads().taskForIdentifier(QString::number(bookID));
    }

    testsupport::StoreServer server_;
    qint64 readerID_ = 0;
};

// The page size depends on the device: the request carries a count of 21 on a phone and 30 on a
// tablet. Both rounds use the same three readings and must list the same two.
TEST_F(UserAreReadingVCTest, AsksForAPageOfReadingsAndNeverListsTheReadersOwn) {
    struct Case {
        const char* profile;
        int count;
    };
    for (const Case& c : {Case{"phone", 21}, Case{"tablet", 30}}) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        // The device type is remembered once worked out, so it has to be forgotten after the
        // override is in place; otherwise the tablet round could still ask for the phone's 21.
        QEBConstants::forgetDeviceType();
        ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/recent-books")).ok());
        reads(QStringLiteral("lin"), kLunyu);
        // The reader's own reading sits between the other two and is of the book qing reads as
        // well. The list must then be qing with book 2 and lin with book 1: the book stays, but
        // under qing alone.
        reads(QString::fromLatin1(kReader), kDaodejing);
        reads(QStringLiteral("qing"), kDaodejing);
        ASSERT_TRUE(server_.clearRequestLog());
        {
            // The inner block closes the page before the log is counted, so a request sent while
            // it goes away would be noticed too.
            ShownPage shown;
            ASSERT_TRUE(shown.answered()) << c.profile;
            EXPECT_EQ(shown.page->title(), text("大家最近都在读"));
            EXPECT_EQ(shown.pins(), (QStringList{QStringLiteral("qing"), QStringLiteral("lin")}))
                << c.profile;
            EXPECT_EQ(shown.bookIDs(), (QList<qint64>{kDaodejing, kLunyu}));
            for (const auto& book : shown.page->ebooks()) {
                EXPECT_EQ(book->bookSource(), BookModel::SourceNotSet);
            }
            EXPECT_EQ(shown.table()->numberOfRows(0), 2);
            EXPECT_EQ(shown.table()->contentInset().bottom, 30);
            EXPECT_EQ(platform::PullToRefresh::of(shown.table())->state(),
                      platform::PullToRefresh::State::Stopped);
            PlainUserAreReadingCell* first = shown.row(0);
            PlainUserAreReadingCell* last = shown.row(1);
            ASSERT_TRUE(first && last);
            // The separator is indented between rows, while the one under the last row runs from
            // the edge; with two rows that means the margin for row 0 and 0 for row 1.
            EXPECT_EQ(first->separatorInset().left, QEBConstants::singleCellHorizontalMargin());
            EXPECT_EQ(last->separatorInset().left, 0);
            EXPECT_EQ(first->bookView()->nameBtn()->currentTitle(),
                      shown.page->users().at(0)->nickName());
            EXPECT_EQ(first->frame().height(), PlainUserAreReadingCell::CellHeight());
        }
        const QVariantList sent = requests();
        ASSERT_EQ(sent.size(), 1) << c.profile;
        EXPECT_EQ(
            sent[0].toMap().value(QStringLiteral("fields")).toMap().value(QStringLiteral("count")),
            QString::number(c.count))
            << c.profile;
        // Forgotten once more so that the next round and later tests do not inherit this profile's
        // type; the override itself ends with this pass of the loop.
        QEBConstants::forgetDeviceType();
    }
}

TEST_F(UserAreReadingVCTest, OneEventRefreshesEveryRowOfABookReadByThreeReaders) {
    for (const char* user : {"lin", "qing", "zhou"}) {
        reads(QString::fromLatin1(user), kLunyu);
    }
    // Read last, so this book takes row 0 and pushes the three rows of the other book to 1, 2 and
    // 3. Those indexes differ from the order of reading, which makes a wrong row map show up.
    reads(QStringLiteral("wang"), kAlice);
    ShownPage shown;
    ASSERT_TRUE(shown.answered());
    ASSERT_EQ(shown.bookIDs(), (QList<qint64>{kAlice, kLunyu, kLunyu, kLunyu}));
    const std::set<int> rows = shown.page->buyedDownloadDic().at(kLunyu).nonSearchIndexes();
    EXPECT_EQ(rows, (std::set<int>{1, 2, 3}));
    ASSERT_NE(shown.page->downloadMsgHandler(), nullptr) << "a visible page hears downloads";
    const QString download = text(DownloadBtn::kDownloadTitle);
    EXPECT_EQ(shown.buttonTitles(), (QStringList{download, download, download, download}));

    // The reader's copy runs at 40 %; the rows show it once the event comes.
    const std::shared_ptr<BookModel> persisted = shelftest::storeBook(kLunyu);
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *persisted);
    DownloadAssistant::setDownloadProgress(40, *persisted);
    // The book of row 0 is set running as well. A refresh that went beyond the rows of the event's
    // book would change its title too, and the check after the post would fail.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning,
                                        *shelftest::storeBook(kAlice));
    // Changing the stored state draws nothing by itself; the titles stay as they were until an
    // event is posted.
    EXPECT_EQ(shown.buttonTitles(), (QStringList{download, download, download, download}));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
        {{QString::fromLatin1(DownloadEvents::kBookIDKey), kLunyu},
         {QString::fromLatin1(DownloadEvents::kProgressKey), 40}});
    EXPECT_EQ(shown.buttonTitles(), (QStringList{download, QStringLiteral("40%"),
                                                 QStringLiteral("40%"), QStringLiteral("40%")}))
        << "only the rows of the event's book";

    // A failure names the book, and its message when it has one.
    const auto fail = [](const QVariantMap& info) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookFailed), {}, info);
    };
    const QString bookKey = QString::fromLatin1(DownloadEvents::kBookIDKey);
    const QString titleKey = QString::fromLatin1(DownloadEvents::kTitleKey);
    const QString messageKey = QString::fromLatin1(DownloadEvents::kMessageKey);
    fail({{bookKey, kLunyu}, {titleKey, text("论语")}, {messageKey, text("空间不足")}});
    EXPECT_EQ(hudText(), text("《论语》下载失败(空间不足)"));
    platform::ProgressHud::dismiss();
    // Gives the dismissed HUD time to go, so the next check reads the second message and not the
    // first.
    settle(500);
    // An empty message must drop the brackets altogether and not leave an empty pair behind the
    // title.
    fail({{bookKey, kLunyu}, {titleKey, text("论语")}, {messageKey, QString()}});
    EXPECT_EQ(hudText(), text("《论语》下载失败"));

    // Gone from view, the page no longer follows downloads.
    platform::ViewController* other = new platform::ViewController();
    shown.navigation->pushViewController(other, false);
    settle(500);
    // The page still sits on the navigation stack below the pushed controller, so it is alive and
    // has merely released its handler.
    EXPECT_EQ(shown.page->downloadMsgHandler(), nullptr);
}

// A book not held or bought is queued with no source set, as it is listed. A subscription or store
// loan passes its own source on to the queued copy. A trial copy must first be deleted by the
// shelf, so its download waits for kDownloadAfterTrialMs.
TEST_F(UserAreReadingVCTest, ADownloadTapDependsOnHowTheReaderHoldsTheBook) {
    struct Case {
        const char* what;
        std::optional<qint32> held;
        bool asksShelfToDelete;
        qint64 delayMs;      // when the download is queued
        qint32 queuedSource; // the source of the queued copy
    };
    const Case cases[] = {
        {"not held", std::nullopt, false, 0, BookModel::SourceNotSet},
        {"bought", BookModel::SourceBought, false, 0, BookModel::SourceNotSet},
        {"trial", BookModel::SourceTrial, true, UserAreReadingVC::kDownloadAfterTrialMs,
         BookModel::SourceNotSet},
        {"subscription", BookModel::SourceSubscription, false, 0, BookModel::SourceSubscription},
        {"store loan", BookModel::SourceStoreBorrow, false, 0, BookModel::SourceStoreBorrow},
    };
    reads(QStringLiteral("lin"), kLunyu);
    ShownPage shown;
    ASSERT_TRUE(shown.answered());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One page serves all the cases, and what changes between them is the database row.
        // Removing it first gives the "not held" case no copy at all and keeps one case's source
        // out of the next.
        ASSERT_TRUE(
            datatest::exec(QStringLiteral("DELETE FROM ebook WHERE book_id = ?"), {kLunyu}));
        if (c.held) {
            hold(kLunyu, *c.held);
        }
        Posts deleteRequests(LocalBooksVC::kDeleteWithBookModelNotification);
        PlainUserAreReadingCell* row = shown.row(0);
        ASSERT_NE(row, nullptr);
        const std::shared_ptr<BookModel> listed = shown.page->ebooks().at(0);
        // The handler is called directly with the event, so the case does not depend on what the
        // button currently shows.
        shown.page->OnTabDownload(row->btn(), listed, DownloadBtn::EventDownload);
        EXPECT_EQ(deleteRequests.count, c.asksShelfToDelete ? 1 : 0);
        if (c.asksShelfToDelete) {
            EXPECT_EQ(deleteRequests.last, listed);
            // The clock stops one millisecond short of the delay, where no task may exist yet, and
            // the next step crosses it. This pins the delay exactly without any real waiting.
            settle(c.delayMs - 1);
            EXPECT_EQ(taskFor(kLunyu), nullptr) << "not before half a second";
            settle(1);
        }
        const std::shared_ptr<ZODOdevDownloadTask> task = taskFor(kLunyu);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->ebook()->bookSource(), c.queuedSource);
        // The trial case is left out because its copy is the one the shelf was asked to delete,
        // and "not held" has no copy to look up.
        if (c.held && *c.held != BookModel::SourceTrial) {
            const auto stored = RXDBManager::sharedInstance().bookModelWithBookID(
                kLunyu, QString::fromLatin1(kReader));
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->bookSource(), *c.held) << "the copy keeps how it is held";
        }
        dropDownloads();
    }
}

// The three button events are sent in turn for one listed book. Cancel is tried twice: first with
// no task, where just the stored state becomes paused, then with a queued task, which must be
// cancelled. The test keeps its own pointer to that task, so it can still be asked after the
// manager has dealt with it.
TEST_F(UserAreReadingVCTest, ReadOpensFromTheShelfAndCancelStopsTheDownload) {
    reads(QStringLiteral("lin"), kLunyu);
    ShownPage shown;
    ASSERT_TRUE(shown.answered());
    const std::shared_ptr<BookModel> listed = shown.page->ebooks().at(0);
    Posts opens(kWillOpenToReadNotification);
    shown.page->OnTabDownload(shown.row(0)->btn(), listed, DownloadBtn::EventRead);
    EXPECT_EQ(opens.count, 1);
    EXPECT_EQ(opens.last, listed);

    // Without a running download the book just reads paused.
    shown.page->OnTabDownload(shown.row(0)->btn(), listed, DownloadBtn::EventCancel);
    EXPECT_EQ(DownloadAssistant::downloadStateWithBookModel(*listed),
              DownloadAssistant::StatePaused);
    shown.page->OnTabDownload(shown.row(0)->btn(), listed, DownloadBtn::EventDownload);
    const std::shared_ptr<ZODOdevDownloadTask> task = taskFor(kLunyu);
    ASSERT_NE(task, nullptr);
    shown.page->OnTabDownload(shown.row(0)->btn(), listed, DownloadBtn::EventCancel);
    EXPECT_TRUE(task->isCancelled());

    shown.page->OnTabDownload(shown.row(0)->btn(), listed, 7);
    EXPECT_EQ(opens.count, 1) << "another event does nothing";
}

// Three outcomes are told apart. An error code from the server keeps the old list, with neither
// the unknown-error text nor the error view. An answer without a usable reading empties the list
// and shows that text. A failed transport keeps the list and shows the error view.
TEST_F(UserAreReadingVCTest, LoadsThatGoWrong) {
    struct Case {
        const char* what;
        testsupport::StoreServer::Fields fault;
        bool unknownError; // "未知错误！" and an empty list
        bool errorView;
    };
    // In the "no pair" body the first entry has a null user, the second has no book and the third
    // is a bare number, so nothing is left to list even though the array is valid JSON.
    const Case cases[] = {
        {"non-zero code",
         {{QStringLiteral("kind"), QStringLiteral("code")}, {QStringLiteral("code"), "5"}},
         false,
         false},
        {"not JSON", {{QStringLiteral("kind"), QStringLiteral("nonjson")}}, true, false},
        {"not an array",
         {{QStringLiteral("kind"), QStringLiteral("body")}, {QStringLiteral("body"), "{}"}},
         true,
         false},
        {"no pair of reader and book",
         {{QStringLiteral("kind"), QStringLiteral("body")},
          {QStringLiteral("body"), R"([{"user":null,"book":{"bookId":1}},{"user":{"id":9}},7])"}},
         true,
         false},
        {"empty", {}, true, false},
        // Every attempt of the client fails (it sends a GET again on a dropped connection);
        // last, since what is left of the faults stays queued.
        {"transport failure",
         {{QStringLiteral("kind"), QStringLiteral("drop")}, {QStringLiteral("times"), "8"}},
         false,
         true},
    };
    reads(QStringLiteral("lin"), kLunyu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownPage shown;
        ASSERT_TRUE(shown.answered());
        ASSERT_EQ(shown.page->ebooks().size(), 1u);
        // The fault is queued after the first load was answered, since that load would otherwise
        // use it up. The list thus starts with one row, which shows whether the pull keeps or
        // clears it.
        if (c.fault.isEmpty()) {
            ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/recent-books")).ok());
        } else {
            fault(c.fault);
        }
        shown.pull();
        ASSERT_TRUE(shown.answered());
        settle(10);
        EXPECT_EQ(platform::PullToRefresh::of(shown.table())->state(),
                  platform::PullToRefresh::State::Stopped);
        // Comparing the two truth values checks both directions: the text must appear in the cases
        // that expect it and must be absent in the others, where the HUD may be hidden or say
        // something else.
        EXPECT_EQ(hudText() == text("未知错误！"), c.unknownError) << hudText().toStdString();
        EXPECT_EQ(shown.page->ebooks().empty(), c.unknownError);
        EXPECT_EQ(shown.table()->numberOfRows(0), c.unknownError ? 0 : 1);
        ErrorView* errView = shown.page->errView();
        // The page may have no error view yet, so a null pointer and a hidden view both count as
        // not shown.
        EXPECT_EQ(errView && !errView->isHidden(), c.errorView);
        // The "empty" case removed the reading on the server; it is put back because the next
        // case's first load must find one row again.
        if (c.fault.isEmpty()) {
            reads(QStringLiteral("lin"), kLunyu);
        }
    }
}

TEST_F(UserAreReadingVCTest, ASecondPullWhileLoadingSendsNothing) {
    reads(QStringLiteral("lin"), kLunyu);
    // The server holds the reply back, so the first load is certain to be still running when the
    // second one is tried.
    fault({{QStringLiteral("kind"), QStringLiteral("hold")}});
    ASSERT_TRUE(server_.clearRequestLog());
    ShownPage shown;
    const std::shared_ptr<RXRequest> first = shown.page->request();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->isRunning());
    // Both ways into a load are tried, the refresh control and the direct call; the request must
    // remain the same object.
    shown.pull();
    shown.page->fetchData();
    EXPECT_EQ(shown.page->request(), first);
    // The request may not have reached the server yet, so the release is repeated until it has let
    // at least one held reply go.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server_.releaseHeld() > 0; }, kReplyWaitMs));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->ebooks().size(), 1u);
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(UserAreReadingVCTest, WithoutAPathNothingIsAsked) {
    ASSERT_TRUE(server_.clearRequestLog());
    // The braces are needed: with QString() in their place the line would declare a function
    // instead of creating a page.
    ShownPage shown(QString{});
    EXPECT_EQ(shown.page->request(), nullptr);
    EXPECT_EQ(platform::PullToRefresh::of(shown.table())->state(),
              platform::PullToRefresh::State::Stopped);
    // Half a second on the clock gives a delayed load the chance to show up in the log before it
    // is checked for being empty.
    settle(500);
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(UserAreReadingVCTest, ALoginReloadsAndADeletionOnTheShelfRedrawsTheRows) {
    reads(QStringLiteral("lin"), kLunyu);
    ShownPage shown;
    ASSERT_TRUE(shown.answered());
    ASSERT_TRUE(server_.clearRequestLog());

    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    // No events have run since the post, so the rows must be cleared within the notification
    // itself, before any reply arrives; the list of the former user is not left standing during
    // the reload.
    EXPECT_TRUE(shown.page->ebooks().empty());
    EXPECT_EQ(shown.table()->numberOfRows(0), 0);
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.bookIDs(), (QList<qint64>{kLunyu}));
    EXPECT_EQ(requests().size(), 1);

    // The row shows the book's state again only when the shelf says something left it.
    DownloadAssistant::setDownloadState(DownloadAssistant::StatePaused,
                                        *shelftest::storeBook(kLunyu));
    EXPECT_EQ(shown.buttonTitles(), (QStringList{text(DownloadBtn::kDownloadTitle)}));
    // The post carries neither a book nor other details, so the page has to redraw without being
    // told which row is meant.
    platform::NotificationCenter::defaultCenter().post(
        text(LocalBooksVC::kDidDeleteFromBookShelfNotification));
    settle();
    EXPECT_EQ(shown.buttonTitles(), (QStringList{text(DownloadBtn::kPausedTitle)}));
}

TEST_F(UserAreReadingVCTest, TappingARowOpensTheBooksDetailPage) {
    reads(QStringLiteral("lin"), kDaodejing);
    ShownPage shown;
    ASSERT_TRUE(shown.answered());
    // The refresh band has scrolled away before the tap.
    settle(1000);
    PlainUserAreReadingCell* row = shown.row(0);
    ASSERT_NE(row, nullptr);
    // A tap on the title inside the cell takes the way of a real touch through the window, which
    // is why the layout has to be at rest before it.
    platform::EventInjector(shown.window.get()).tapView(row->bookView()->title());
    settle(1000);
    platform::ViewController* top = shown.navigation->topViewController();
    ASSERT_NE(top, shown.page.data());
    // Reading the id as a property spares the test the detail page's class; a page without that
    // property would give 0 and fail against 2.
    EXPECT_EQ(top->property("bookId").toLongLong(), kDaodejing);
}

TEST_F(UserAreReadingVCTest, TheShelfMenuOpensThePageOfRecentBooks) {
    reads(QStringLiteral("lin"), kLunyu);
    platform::Window window;
    auto* root = new platform::ViewController();
    auto* navigation = new platform::NavigationController(root, &window);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    LocalBooksVC shelf;
    shelf.onPeopleReadingPressed();
    EXPECT_EQ(navigation->topViewController(), root) << "without the tab's navigation: nothing";
    shelf.setTopTabBarNaviVC(navigation);
    shelf.onPeopleReadingPressed();
    settle(1000);
    auto* page = qobject_cast<UserAreReadingVC*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->updateURI(), kPath);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    // The page was created by the shelf and not by ShownPage, so the wait is for its list: the
    // single reading above must arrive as one entry.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            testsupport::processEvents();
            return page->ebooks().size() == 1;
        },
        kReplyWaitMs));
    // Takes the navigation controller out of the window while the shelf, which was given it, and
    // the window both still exist.
    window.setRootViewController(nullptr);
}

} // namespace

} // namespace userarereadingvctest
