// The enterprise book lists against the store server: the paging object's requests and pages
// ("recentHotBooks" of the signed-in member's organisation), the list screen's rows, its empty
// footers and their buttons, the rows' detail pages, and the server's answers to visitors,
// non-members and ids of another organisation.

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/enterprise/store/QEBItemListDao.h"
#include "src/enterprise/store/ToB_LMoreBooksVC.h"
#include "src/net/NetError.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <memory>

namespace enterprisebooklists {

namespace {

constexpr char kHotBooks[] = "recentHotBooks";
constexpr char kStarMember[] = "starmember";
constexpr char kPineMember[] = "pinemember";
constexpr char kHarborMember[] = "harbormember";
constexpr char kSoloReader[] = "soloreader";
constexpr qint64 kPineCompany = 1002;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Handles pending events, moves the test clock, then handles events again so that timers which
// have just come due can run. With 0 the clock stands still, which the test of the exact delay
// depends on.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// The test clock moves 50 ms on each round of waiting. Without that, work scheduled on that clock
// would never come due and the wait would run into its timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitUntilWithClock(
        done, [] { testsupport::testClock().advance(50); }, timeoutMs);
}

// The pin is fixed for the object's life, so changing account means installing a new provider,
// which signIn does.
class Reader : public UserPinProvider {
public:
    explicit Reader(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }

private:
    QString pin_;
};

// Keeps the order of the list, so comparing two results checks the sequence of the books and not
// just which ones are there.
QList<qint64> idsOf(const QEBItemListDao::Books& books) {
    QList<qint64> ids;
    for (const auto& book : books) {
        ids << book->bookID();
    }
    return ids;
}

} // namespace

// Fixture for the list tests. One server runs for the suite; each test starts signed in as the
// first organisation's member with an empty request log. A test either drives the paging object
// directly through load(), or puts the screen in a window with show() and waits with waitLoaded().
class EnterpriseBookListsTest : public ::testing::Test {
public:
    static testsupport::StoreServer& server() { return *instance(); }

protected:
    static void SetUpTestSuite() { instance() = std::make_unique<testsupport::StoreServer>(); }
    static void TearDownTestSuite() { instance().reset(); }

    void SetUp() override {
        ASSERT_TRUE(server().isRunning()) << server().startError().toStdString();
        // The environment goes back as it was after every case: each case names the server.
        qputenv("ZOZURU_SERVER", server().httpsUrl().toString().toUtf8());
        // The server is reached over https with its own certificate authority, so the client needs
        // this path next to the address.
        qputenv("ZOZURU_CA_CERT", server().caCertificatePath().toUtf8());
        signIn(text(kStarMember));
        // Cleared after the sign-in, so that sent() reports the calls of this test alone, although
        // the server is shared.
        server().clearRequestLog();
    }
    void TearDown() override {
        // The window goes first, then the clock runs two seconds on, so that delayed work left by
        // the screen ends inside this test and not in the next one.
        window_.reset();
        settle(2000);
    }

    // The app's session for that account; a visitor for "".
    void signIn(const QString& userName) {
        platform::CookieStore::shared().deleteAllCookies();
        // Installed before the early return, so that a visitor too gets a matching provider, one
        // that reports nobody logged in.
        UserPinProvider::install(std::make_shared<Reader>(userName));
        if (userName.isEmpty()) {
            return;
        }
        const QList<QNetworkCookie> cookies =
            QNetworkCookie::parseCookies(server().signIn(userName));
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server().httpsUrl());
    }
    // Makes the next calls for the hot books fail, once by default, so a second attempt in the
    // same test succeeds. The code 5 is sent along for all kinds but matters for the kind "code".
    void fault(const QString& kind, int times = 1) {
        ASSERT_TRUE(
            server().queueFault({{QStringLiteral("function"), QString::fromLatin1(kHotBooks)},
                                 {QStringLiteral("kind"), kind},
                                 {QStringLiteral("code"), QStringLiteral("5")},
                                 {QStringLiteral("times"), QString::number(times)}}));
    }
    // The bodies of the "recentHotBooks" calls the server saw, oldest first.
    QList<QVariantMap> sent() const {
        // The log can hold calls of other functions as well, so entries are picked by their
        // function id before their bodies are read.
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap call = entry.toMap();
            if (call.value(QStringLiteral("functionId")).toString() == QLatin1String(kHotBooks)) {
                found << call.value(QStringLiteral("body")).toMap();
            }
        }
        return found;
    }
    // Runs the fetch and waits for its completion.
    static void load(QEBItemListDao& dao, bool more = false) {
        // Completions are counted, not just flagged, so that one called twice is noticed. The
        // counter is a local captured by reference, which is why the function does not go on
        // before the completion has run.
        int done = 0;
        const auto completion = [&done] { ++done; };
        more ? dao.fetchMoreData(completion) : dao.fetchData(completion);
        ASSERT_TRUE(waitFor([&] { return done > 0; }));
        EXPECT_EQ(done, 1);
    }
    // A reply of the enterprise service to a call made by hand, with its code.
    QVariantMap call(const QVariantMap& parameters) {
        QVariantMap answer;
        bool done = false;
        ZODOdevAPIClient::defaultClient().POST(
            QString::fromLatin1(kHotBooks), ServerAddresses::enterpriseService(), parameters,
            [&](const QVariant& reply) {
                answer = reply.toMap();
                done = true;
            },
            [&](const NetError& error, const QVariant& reply) {
                // On failure the reply is kept and the client's error code is added under "error",
                // apart from the server's own "code". Tests of refusals read the latter.
                answer = reply.toMap();
                answer.insert(QStringLiteral("error"), error.code);
                done = true;
            });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return answer;
    }

    // Shows the list pushed over a plain root.
    ToB_LMoreBooksVC* show(ToB_LMoreBooksVC* list) {
        // Replacing the window takes down the screen of an earlier show() call, so a test can show
        // several lists in turn. The list lies over a root page, which leaves something to go back
        // to when it is popped.
        window_ = std::make_unique<platform::Window>();
        auto* navigation = new NKNavigationController(new platform::ViewController());
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        navigation->pushViewController(list, false);
        window_->layoutIfNeeded();
        settle();
        navigation_ = navigation;
        list_ = list;
        return list;
    }
    // Ends as soon as the list is not loading, which is also true when nothing was started, so the
    // action that starts a load has to come first. The extra half second lets the screen take over
    // the result. False means a timeout or a list that is gone.
    bool waitLoaded() {
        const bool loaded = waitFor([&] { return list_ && !list_->netDAO().isLoading(); });
        settle(500);
        return loaded;
    }
    int rows() const { return list_->tableView()->numberOfRows(0); }
    // Sends a real touch through the window, so the view has to be laid out and reachable, unlike
    // a direct call of its action.
    void tap(const platform::View* view) {
        platform::EventInjector injector(window_.get());
        injector.tapView(view);
        settle(1000);
    }

    std::unique_ptr<platform::Window> window_;
    // Guarded pointers: they turn null when the window takes its controllers with it, so a wait on
    // a vanished list fails instead of reading freed memory.
    QPointer<platform::NavigationController> navigation_;
    QPointer<ToB_LMoreBooksVC> list_;

private:
    // Holds the suite's server in a function-local static. It is empty before the suite's setup
    // and after its end, so server() may be used only in between.
    static std::unique_ptr<testsupport::StoreServer>& instance() {
        static std::unique_ptr<testsupport::StoreServer> server;
        return server;
    }
};

TEST_F(EnterpriseBookListsTest, PagesOfTwentyReplaceThenAppendAndEndAfterFortyFive) {
    // A page size of 0 leaves the choice to the paging object, which then asks for 20, as the
    // request bodies below confirm. The 45 books make pages of 20, 20 and 5, so three in total.
    QEBItemListDao dao(QString::fromLatin1(kHotBooks), 0);
    load(dao);
    EXPECT_EQ(dao.dataArr().size(), 20);
    EXPECT_EQ(dao.pageCurrent(), 1);
    EXPECT_EQ(dao.pageTotal(), 3);
    EXPECT_EQ(dao.totalCount(), 45);
    EXPECT_TRUE(dao.hasMore());
    EXPECT_TRUE(dao.networkError().isNull());
    for (const auto& book : dao.dataArr()) {
        EXPECT_TRUE(book->isEBook());
    }
    const QList<qint64> first = idsOf(dao.dataArr());

    load(dao, true);
    EXPECT_EQ(dao.dataArr().size(), 40);
    EXPECT_EQ(dao.pageCurrent(), 2);
    // The first twenty ids are unchanged after the second page, which shows that the new books
    // were added behind them and did not replace them.
    EXPECT_EQ(idsOf(dao.dataArr()).first(20), first);
    load(dao, true);
    EXPECT_EQ(dao.dataArr().size(), 45);
    EXPECT_FALSE(dao.hasMore());
    // Page 1 again replaces the list.
    load(dao);
    EXPECT_EQ(idsOf(dao.dataArr()), first);

    const QList<QVariantMap> bodies = sent();
    ASSERT_EQ(bodies.size(), 4);
    // Three pages forward, then page 1 again for the fresh fetch. Loading more counts on from the
    // current page, while a plain fetch starts over.
    const qint64 pages[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bodies[i].value(QStringLiteral("currentPage")).toLongLong(), pages[i]);
        EXPECT_EQ(bodies[i].value(QStringLiteral("pageSize")).toLongLong(), 20);
    }
}

TEST_F(EnterpriseBookListsTest, AFixedListNeverAsksAndANewFetchCancelsTheRunningOne) {
    QEBItemListDao fixed(QEBItemListDao::Books{std::make_shared<BookModel>()});
    int done = 0;
    fixed.fetchData([&] { ++done; });
    // Checked without any wait: a fixed list has nothing to ask for and calls its completion
    // before fetchData returns.
    EXPECT_EQ(done, 1) << "completes at once";
    EXPECT_FALSE(fixed.hasMore());
    EXPECT_EQ(fixed.dataArr().size(), 1);

    QEBItemListDao dao(QString::fromLatin1(kHotBooks), 5);
    int firstDone = 0;
    int secondDone = 0;
    dao.fetchData([&] { ++firstDone; });
    // Started before the first fetch had any chance to finish. The first completion must then
    // never run, and the half second of settling gives a stray one time to show itself.
    dao.fetchData([&] { ++secondDone; });
    ASSERT_TRUE(waitFor([&] { return secondDone > 0; }));
    settle(500);
    EXPECT_EQ(firstDone, 0);
    // Five books and not ten, so the cancelled request added nothing to the list.
    EXPECT_EQ(dao.dataArr().size(), 5);

    // Going away cancels: no completion reaches a list that is gone.
    auto gone = std::make_unique<QEBItemListDao>(QString::fromLatin1(kHotBooks), 5);
    gone->fetchData([&] { ++firstDone; });
    // The paging object is destroyed while its request is running. The counter is still 0 from
    // above, and two seconds pass before it is checked, so a late callback would be seen.
    gone.reset();
    settle(2000);
    EXPECT_EQ(firstDone, 0);
}

TEST_F(EnterpriseBookListsTest, AFailedPageKeepsTheBooksAndWithoutCountsAFullPageMeansMore) {
    QEBItemListDao dao(QString::fromLatin1(kHotBooks), 20);
    load(dao);
    // Hits only the request for page 2. The page number stays at 1 after the failure, so the next
    // call asks for page 2 again and the list grows from 20 to 40 with no gap.
    fault(QStringLiteral("nonjson"));
    load(dao, true);
    EXPECT_EQ(dao.dataArr().size(), 20);
    EXPECT_EQ(dao.pageCurrent(), 1);
    // The domain tells a reply that could not be read from a refusal with a server code. The
    // screen's choice between reloading and going to the store differs along the same line.
    EXPECT_EQ(dao.networkError().domain, QLatin1String(kHttpClientErrorDomain));
    load(dao, true);
    EXPECT_EQ(dao.dataArr().size(), 40);
    EXPECT_TRUE(dao.networkError().isNull());

    // A reply without "pageTotal" and "totalCount": a full page means another may follow.
    struct Case {
        int books;
        bool more;
    };
    // The page size below is 3. Three books fill the page, so more may follow; two do not, so the
    // list has ended. A full page is only a hint, as the following one may turn out empty.
    for (const Case c : {Case{3, true}, Case{2, false}}) {
        QVariantList list;
        for (int i = 0; i < c.books; ++i) {
            list << QVariantMap{{QStringLiteral("ebookId"), 10 + i}};
        }
        const QVariantMap reply{
            {QStringLiteral("code"), QStringLiteral("0")},
            {QStringLiteral("data"), QVariantMap{{QStringLiteral("bookList"), list}}}};
        // The prepared body serves one request, so each round of the loop queues its own.
        ASSERT_TRUE(server().queueFault(
            {{QStringLiteral("function"), QString::fromLatin1(kHotBooks)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"), QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(
                                          QJsonDocument::Compact))}}));
        QEBItemListDao small(QString::fromLatin1(kHotBooks), 3);
        load(small);
        EXPECT_EQ(small.dataArr().size(), c.books);
        EXPECT_EQ(small.hasMore(), c.more) << c.books;
    }
}

TEST_F(EnterpriseBookListsTest, TheListScreenShowsFortyFiveRowsInThreeRequests) {
    auto* list = show(new ToB_LMoreBooksVC(QString::fromLatin1(kHotBooks), text("热门图书")));
    EXPECT_EQ(list->title(), text("热门图书"));
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rows(), 20);
    platform::InfiniteScroll* more = platform::InfiniteScroll::of(list->tableView());
    ASSERT_NE(more, nullptr);
    // The second page gives 40 rows and the third 45. The last trigger finds nothing more to load,
    // so the row count stays and waitLoaded() returns without a request having been made.
    for (const int expected : {40, 45, 45}) {
        more->triggerInfiniteScrolling();
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(rows(), expected);
    }
    EXPECT_EQ(sent().size(), 3) << "no fourth request";
    EXPECT_FALSE(list->showEmpty());
    // The control must be at rest after the trigger that loaded nothing; otherwise its loading
    // state would stay on screen.
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Stopped);
}

TEST_F(EnterpriseBookListsTest, AnEmptyListOffersToReloadOrSendsTheReaderToTheStore) {
    struct Case {
        const char* name;
        const char* fault; // nullptr: a non-member's refusal
        const char* wording;
        const char* button;
    };
    // An unreadable reply offers to load again, since another try may help. A server code and a
    // non-member's refusal lead to the store instead, because asking again would bring the same
    // answer.
    const Case cases[] = {
        {"reply that is not JSON", "nonjson", "\n网络连接异常！", "重新加载"},
        {"server code", "code", "\n模块可能下线，去书城看看吧", "去书城"},
        {"non-member", nullptr, "\n模块可能下线，去书城看看吧", "去书城"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            fault(QString::fromLatin1(c.fault));
        } else {
            // The account is changed before the list is shown, because showing it starts the
            // request. The end of the loop signs the member in again, so that one row's refusal
            // does not spill over into what follows.
            signIn(text(kSoloReader));
        }
        auto* list = show(new ToB_LMoreBooksVC(QString::fromLatin1(kHotBooks), text("热门")));
        ASSERT_TRUE(waitLoaded());
        EXPECT_TRUE(list->showEmpty());
        // The footer is looked up after a layout pass, so that the table has had the chance to
        // build it for the empty section.
        list->tableView()->layoutIfNeeded();
        ResultSectionView* footer = list->emptyFooter();
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->descriptionLb()->text(), text(c.wording));
        EXPECT_EQ(footer->redBtn()->titleForState(platform::Control::StateNormal), text(c.button));
        // The footer fills the whole visible table, so the message takes the place of the rows
        // instead of sitting in a narrow strip.
        EXPECT_EQ(list->tableView()->rectForFooterInSection(0).height(),
                  list->tableView()->bounds().height());
        signIn(text(kStarMember));
    }
    // "重新加载" loads again and shows the books.
    fault(QStringLiteral("nonjson"));
    auto* list = show(new ToB_LMoreBooksVC(QString::fromLatin1(kHotBooks), text("热门")));
    ASSERT_TRUE(waitLoaded());
    ASSERT_NE(list->emptyFooter(), nullptr);
    // The fault was queued for one request, so the first load fails and the one started by this
    // button brings the usual twenty rows.
    tap(list->emptyFooter()->redBtn());
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rows(), 20);
    EXPECT_FALSE(list->showEmpty());

    // An empty fixed list sends the reader to the store.
    auto* fixed = show(new ToB_LMoreBooksVC(QEBItemListDao::Books(), text("推荐")));
    settle(500);
    EXPECT_TRUE(fixed->showEmpty());
    fixed->tableView()->layoutIfNeeded();
    ASSERT_NE(fixed->emptyFooter(), nullptr);
    EXPECT_EQ(fixed->emptyFooter()->descriptionLb()->text(), text("\n模块可能下线，去书城看看吧"));
}

TEST_F(EnterpriseBookListsTest, GoingToTheStorePopsThenSwitchesTabsThreeTenthsOfASecondLater) {
    auto* list = show(new ToB_LMoreBooksVC(QEBItemListDao::Books(), text("推荐")));
    int posted = 0;
    // Serves as the observer's owner, so the callback can be removed by it at the end. The
    // callback writes to a local counter and must not outlive the test.
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(RXWillOpenBookStoreNotification), nullptr,
        [&](const platform::Notification&) { ++posted; }, &observer);
    list->OnTabGoBookStore();
    // No time passes here, so the pop has to be done at once and only the switch of tabs is
    // delayed.
    settle();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    // At 299 ms nothing may have been posted; one more millisecond reaches 300 and the notice
    // comes exactly once. This works because settle() without an argument leaves the clock alone.
    testsupport::testClock().advance(299);
    settle();
    EXPECT_EQ(posted, 0);
    testsupport::testClock().advance(1);
    settle();
    EXPECT_EQ(posted, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(EnterpriseBookListsTest, RowsOpenTheBookByItsIdOrAModuleBooksPrintedId) {
    struct Case {
        const char* name;
        bool eBook;
        qint64 paperBookId;
        qint64 opened;
    };
    // The printed id 200007 is used only when the book is not an e-book and has such an id. With a
    // printed id of 0, or for an e-book, the book's own id 7 opens.
    const Case cases[] = {
        {"a module's printed book", false, 200007, 200007},
        {"a module's book without a printed id", false, 0, 7},
        {"an e-book with a printed id", true, 200007, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<BookModel>();
        model->setBookID(7);
        model->setIsEBook(c.eBook);
        model->setPaperBookId(c.paperBookId);
        auto* list = show(new ToB_LMoreBooksVC(QEBItemListDao::Books{model}, text("推荐")));
        settle();
        ASSERT_EQ(rows(), 1);
        // Calls the selection handler directly instead of tapping, so the test does not depend on
        // where the row lies.
        list->didSelectRow(list->tableView(), platform::IndexPath(0, 0));
        settle(1000);
        platform::ViewController* opened = navigation_->topViewController();
        ASSERT_NE(opened, list);
        // The page is recognised by its object name and the book read from a property, so this
        // test needs no knowledge of the page's class.
        EXPECT_EQ(opened->objectName(), QStringLiteral("BookSlideVC2"));
        EXPECT_EQ(opened->property("bookId").toLongLong(), c.opened);
    }
    // A server list's books are e-books: they open by their own id.
    auto* list = show(new ToB_LMoreBooksVC(QString::fromLatin1(kHotBooks), text("热门")));
    ASSERT_TRUE(waitLoaded());
    // Read before the row is selected, while the list is still the page on top.
    const qint64 id = list->netDAO().dataArr().at(0)->bookID();
    list->didSelectRow(list->tableView(), platform::IndexPath(0, 0));
    settle(1000);
    EXPECT_EQ(navigation_->topViewController()->property("bookId").toLongLong(), id);
}

TEST_F(EnterpriseBookListsTest, TheServerAnswersOnlyTheSessionsOrganisation) {
    const QVariantMap page{{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 5}};
    // A reply without data gives an empty list instead of an error. That is why the size is
    // asserted first: two refused calls would otherwise compare as equal and prove nothing.
    const auto firstIds = [](const QVariantMap& reply) {
        QList<qint64> ids;
        const QVariantList books =
            reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("bookList")).toList();
        for (const QVariant& book : books) {
            ids << book.toMap().value(QStringLiteral("ebookId")).toLongLong();
        }
        return ids;
    };
    const QList<qint64> star = firstIds(call(page));
    ASSERT_EQ(star.size(), 5);
    // Another organisation's id in the request changes nothing.
    QVariantMap foreign = page;
    foreign.insert(QStringLiteral("companyId"), kPineCompany);
    foreign.insert(QStringLiteral("company_id"), kPineCompany);
    foreign.insert(QStringLiteral("isTob"), 1);
    // The same five ids in the same order, although the body names the other organisation. The
    // next lines show that this organisation's own list differs, so the comparison does tell the
    // two apart.
    EXPECT_EQ(firstIds(call(foreign)), star);
    signIn(text(kPineMember));
    const QList<qint64> pine = firstIds(call(page));
    ASSERT_EQ(pine.size(), 5);
    EXPECT_NE(pine, star);

    struct Case {
        const char* user; // "": a visitor
        QVariantMap parameters;
        QString code;
    };
    // Refusals by account come first: 3 without a session and 20 without an active team edition.
    // Then the limits: page 0, a page size of 51 and a missing page size give 1, while a page size
    // of 50 is still accepted, even for a page past the end.
    const Case cases[] = {
        {"", page, QStringLiteral("3")},
        {kSoloReader, page, QStringLiteral("20")},
        {kHarborMember, page, QStringLiteral("20")},
        {kStarMember,
         {{QStringLiteral("currentPage"), 0}, {QStringLiteral("pageSize"), 5}},
         QStringLiteral("1")},
        {kStarMember,
         {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 51}},
         QStringLiteral("1")},
        {kStarMember, {{QStringLiteral("currentPage"), 1}}, QStringLiteral("1")},
        {kStarMember,
         {{QStringLiteral("currentPage"), 3}, {QStringLiteral("pageSize"), 50}},
         QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        // The session is renewed for each row. The last row is the first organisation's member,
        // and the call after the loop depends on that session still being in place.
        signIn(text(c.user));
        const QVariantMap reply = call(c.parameters);
        EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), c.code)
            << c.user << " " << QJsonDocument::fromVariant(c.parameters).toJson().constData();
    }
    // Past the end: an empty page that still tells the totals.
    const QVariantMap data =
        call({{QStringLiteral("currentPage"), 3}, {QStringLiteral("pageSize"), 50}})
            .value(QStringLiteral("data"))
            .toMap();
    EXPECT_TRUE(data.value(QStringLiteral("bookList")).toList().isEmpty());
    // With 50 books to a page the 45 fit on one, so page 3 lies past the end, and the totals still
    // describe the whole list.
    EXPECT_EQ(data.value(QStringLiteral("pageTotal")).toLongLong(), 1);
    EXPECT_EQ(data.value(QStringLiteral("totalCount")).toLongLong(), 45);
}

} // namespace enterprisebooklists
