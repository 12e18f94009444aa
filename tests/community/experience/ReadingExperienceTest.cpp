// The reading experience against the store server on loopback: the requests and their models,
// the paging base putting a failed page back, the page's request order and figures, the
// category folding, the rings, the share picture, the books-read list's periods, paging, empty
// states and comparison line, and the server's refusals.

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/community/experience/CategoryChartView.h"
#include "src/community/experience/ExperienceCollectionCell.h"
#include "src/community/experience/RXReadExperienceDao.h"
#include "src/community/experience/ReadBookListCell.h"
#include "src/community/experience/ReadBookListDAO.h"
#include "src/community/experience/ReadBookListVC.h"
#include "src/community/experience/ReadChartView.h"
#include "src/community/experience/ReadExperienceHeadView.h"
#include "src/community/experience/ReadExperienceVC.h"
#include "src/community/experience/UserReadEbookScaleDao.h"
#include "src/data/UserPinProvider.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/RXRequest.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

#include <cstring>

#include <gtest/gtest.h>

namespace readingexperiencetest {

// Decodes the bytes as UTF-8, which the Chinese titles, categories and labels need: a Latin-1
// conversion would make one character of each byte and no comparison with the screens' text would
// hold.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Pumps the event loop on both sides of the clock step. The first pass delivers what is already
// queued, which may start timers; the second runs what became due through the step. With 0 the
// clock stands still and only queued work runs.
void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Waits for a condition while the callback moves the test clock on by 50 at a time, so delays
// driven by that clock pass without real waiting. The tests wrap it in ASSERT_TRUE, so a condition
// that does not come about ends the test before later lines read a reply that is not there.
bool until(const std::function<bool()>& done) {
    return testsupport::waitUntilWithClock(
        done, [] { testsupport::testClock().advance(50); }, 20000);
}

// A fixed login for code that asks the installed provider who the user is. An empty pin counts as
// logged out.
class Reader : public UserPinProvider {
public:
    explicit Reader(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }

private:
    QString pin_;
};

// What a data-access object told its delegate.
struct Recorder : DAODelegate {
    // The counters are not reset, so a test either waits for an exact running total or notes the
    // value before a request and waits for a higher one.
    int finished = 0;
    int failed = 0;
    std::optional<QVariantMap> lastInfo;
    QVariantMap lastFailure;
    // The sender is ignored, so one recorder can serve several data-access objects in turn. In the
    // scale and totals test the counts 1 and 2 come from the first object and 3 from the second.
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        ++finished;
        lastInfo = userInfo;
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        ++failed;
        lastFailure = userInfo;
    }
};

// One book read `daysAgo` days ago in `category`.
QVariantMap book(qint64 id, const QString& category, qint64 daysAgo, bool finished = true,
                 qint64 seconds = 600) {
    // The title is built from the id, so a test can name the expected book without looking it up:
    // id 100 gives "书100".
    return {{QStringLiteral("book_id"), id},
            {QStringLiteral("title"), QStringLiteral("书%1").arg(id)},
            {QStringLiteral("category"), category},
            {QStringLiteral("days_ago"), daysAgo},
            {QStringLiteral("finished"), finished},
            {QStringLiteral("seconds"), seconds}};
}

// `count` books of one category read `daysAgo` days ago, ids from `firstId`.
QVariantList books(qint64 count, const QString& category, qint64 daysAgo, qint64 firstId = 1) {
    // Ids run on from `firstId`: 45 books from 100 get 100 to 144. Lists that are joined into one
    // record set need ranges that do not overlap, which is why callers pass a start such as 50 or
    // 100 for the later parts.
    QVariantList list;
    for (qint64 i = 0; i < count; ++i) {
        list << book(firstId + i, category, daysAgo);
    }
    return list;
}

QString json(const QVariant& value) {
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// How often the network layer sends one request when the server closes the connection
// before answering: once, and three more times on a new connection.
constexpr qint64 kSendsPerDroppedAttempt = 4;

// googletest builds a new fixture for each test, and with it a new `server_` object. The current
// user, the pin provider and the cookie store are shared by the whole process, so they have to be
// put back by hand after each test.
class ReadingExperienceTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test goes on to wait for
    // replies from a server that did not start.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }
    // googletest runs this even when an ASSERT has ended the body early, so the shared state is
    // cleared for the next test in that case too.
    void TearDown() override {
        platform::ProgressHud::dismiss();
        UserPinProvider::install(nullptr);
        UserManager::sharedUserManager().setCurrentLoginUser(nullptr);
        platform::CookieStore::shared().deleteAllCookies();
    }

    // Signs in on both sides: first a session with the server, then the user and pin that the
    // client code reads. Old cookies go first so that an earlier reader's session is not sent
    // along. ASSERT_EQ returns from this helper only; after a failed sign-in the calling test
    // still continues, already marked as failed.
    void logIn(const QString& pin) {
        platform::CookieStore::shared().deleteAllCookies();
        platform::HttpRequest request(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        request.addFormField(QStringLiteral("user_name"), pin);
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(request)).statusCode, 200);
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        UserPinProvider::install(std::make_shared<Reader>(pin));
    }
    // The reader's records from now on; `firstDaysAgo` -1: no first visit on record.
    void setRecords(const QString& pin, const QVariantList& records, qint64 firstDaysAgo = 10) {
        // A later call replaces the reader's earlier records instead of adding to them. Tests rely
        // on this to empty a reader, or a single period, between two requests.
        const auto reply = server_.hook(
            "POST", QStringLiteral("/reading-experience"),
            {{QStringLiteral("user_name"), pin},
             {QStringLiteral("books"), json(records)},
             {QStringLiteral("first_access_days_ago"), QString::number(firstDaysAgo)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // The next request there fails that way ("drop", "nonjson" or a reply code). A dropped
    // request fails every attempt of the channel's budget, and every time the network layer
    // sends an attempt again because the server closed the connection without an answer.
    void fault(const char* where, const QString& kind, bool path = false) {
        // The conversion is used only to tell a number from a word. "2" is sent as kind "code"
        // with code "2", while "drop" and "nonjson" are sent as the kind itself.
        bool isCode = false;
        kind.toInt(&isCode);
        // Each attempt in the budget uses up four queued drops, so a budget of n needs 4n. With
        // fewer, one of the later sends would be answered and the request would succeed instead of
        // failing.
        const qint64 drops = QVHttpRequest::kRequestBudget * kSendsPerDroppedAttempt;
        testsupport::StoreServer::Fields fields{
            {path ? QStringLiteral("path") : QStringLiteral("function"),
             QString::fromLatin1(where)},
            {QStringLiteral("times"),
             kind == u"drop" ? QString::number(drops) : QStringLiteral("1")},
            {QStringLiteral("kind"), isCode ? QStringLiteral("code") : kind}};
        if (isCode) {
            fields.append({QStringLiteral("code"), kind});
        }
        ASSERT_TRUE(server_.queueFault(fields));
    }
    // The requests in order: a gateway function id or a community path.
    QStringList requests() const {
        // A function id is preferred over the path, so gateway calls can be told apart by
        // function.
        QStringList seen;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            const QString function = map.value(QStringLiteral("functionId")).toString();
            QString path = map.value(QStringLiteral("path")).toString();
            if (path.startsWith(QStringLiteral("/community/"))) {
                // Cuts the prefix without its closing slash, so "/community/mark_books/stat"
                // becomes "/mark_books/stat", the form in which the tests and `fault` name that
                // request.
                path = path.mid(int(std::strlen("/community")));
            }
            seen << (function.isEmpty() ? path : function);
        }
        return seen;
    }
    // The bodies the server read for that function id; a request answered by a queued fault
    // is left out, since the server answers it before it reads the body.
    QList<QVariantMap> bodies(const char* function) const {
        // The result keeps the order of the log, so `last()` is the newest answered request.
        // Callers use `last()` only after a reply has come, since it needs a list that is not
        // empty.
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() == QLatin1String(function) &&
                map.value(QStringLiteral("fault")).toString().isEmpty()) {
                found << map.value(QStringLiteral("body")).toMap();
            }
        }
        return found;
    }

    testsupport::StoreServer server_;
};

// A screen in a window with a navigation controller.
template <class Screen>
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // Does not own the screen: a QPointer reads as null once its object has been destroyed.
    QPointer<Screen> screen;
    template <class... Args>
    explicit Shown(Args&&... args) {
        screen = new Screen(std::forward<Args>(args)...);
        // The controller and its screen are in the window before it is shown and laid out, so
        // views have their sizes when the constructor returns. The closing settle runs whatever
        // showing the screen has queued.
        auto* navigation = new platform::NavigationController(screen, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // Members are destroyed after this body, so the window and screen still exist while the last
    // events and timers of up to 1000 on the test clock are run.
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
};

// ---- The paging base ----

struct Pager : QVBaseDAO {
    QList<qint64> asked;
    // Notes the page number at the moment of the fetch and sends nothing, so the test plays the
    // part of the reply by calling didLoadPage or didFailPage itself.
    void fetchData() override { asked << currentPage(); }
};

TEST(QVBaseDAOPaging, AFailedNextPageGoesBackAndOnlyThatPage) {
    Pager pager;
    pager.setHasMore(true);
    pager.fetchMoreData();
    EXPECT_EQ(pager.currentPage(), 2);
    // Undoes the step that fetchMoreData has just made, from 2 back to 1, so the next call asks
    // for page 2 once more.
    pager.didFailPage();
    EXPECT_EQ(pager.currentPage(), 1) << "the failed page is asked again, not skipped";
    pager.fetchMoreData();
    // The loaded page settles the pending step. The failure that follows has nothing left to undo,
    // and the page stays 2.
    pager.didLoadPage();
    pager.didFailPage();
    EXPECT_EQ(pager.currentPage(), 2) << "a page that came stays";
    pager.fetchMoreData();
    // The fetch before this raised the page to 3. Setting it by hand also drops the pending step
    // back, or the failure on the next line would lower 1 to 0.
    pager.setCurrentPage(1);
    pager.didFailPage();
    EXPECT_EQ(pager.currentPage(), 1) << "a page set by hand is not lowered";
    pager.fetchMoreData();
    // The reload has to drop the pending step as well: the page goes from 2 to 1, and a late
    // failure must not take it to 0.
    pager.reloadData();
    pager.didFailPage();
    EXPECT_EQ(pager.currentPage(), 1) << "a failure after a reload leaves page 1";
    pager.fetchMoreData();
    EXPECT_EQ(pager.currentPage(), 2) << "the next page after a reload is 2";
    // Five entries for the five fetchMoreData calls. reloadData adds none, so it resets the paging
    // without fetching, and a caller has to fetch afterwards.
    EXPECT_EQ(pager.asked, (QList<qint64>{2, 2, 3, 2, 2}));
}

// ---- Requests ----

TEST_F(ReadingExperienceTest, BookListRequestsCarryThePeriodAndPageTo45WithoutAFourthRequest) {
    logIn(QStringLiteral("pagereader"));
    // Two books fall in the current week and 45, with ids 100 to 144, only in the earlier period.
    // That period then fills three pages of 20, 20 and 5.
    setRecords(QStringLiteral("pagereader"),
               books(2, text("小说"), 1) + books(45, text("历史"), 40, 100));
    // Clears what signing in and setting the records may have logged, so that the list holds only
    // requests made by the object under test.
    ASSERT_TRUE(server_.clearRequestLog());
    Recorder recorder;
    ReadBookListDAO dao;
    dao.setDelegate(&recorder);
    struct Case {
        qint64 type;
        QVariant supportDate;
    };
    // Types 0, 1 and 2 each have a period name. Type 7 has none, and the field is then left out of
    // the body: looking up a missing key gives an invalid QVariant, which equals the one expected
    // here.
    for (const Case& c : {Case{0, QStringLiteral("week")}, Case{1, QStringLiteral("month")},
                          Case{2, QStringLiteral("earlier")}, Case{7, QVariant()}}) {
        // The reload comes before the new type and the fetch, so each case starts again at page 1,
        // which the check on currentPage confirms.
        dao.reloadBookListData();
        dao.setType(c.type);
        dao.fetchData();
        // Can be read after the fetch has started, because the reply is delivered only while the
        // wait below processes events.
        const int before = recorder.finished;
        ASSERT_TRUE(until([&] { return recorder.finished > before; })) << c.type;
        const QVariantMap sent = bodies("userReadEBook").last();
        EXPECT_EQ(sent.value(QStringLiteral("supportDate")), c.supportDate) << c.type;
        EXPECT_EQ(sent.value(QStringLiteral("pageSize")).toInt(), 20);
        EXPECT_EQ(sent.value(QStringLiteral("currentPage")).toInt(), 1);
    }
    EXPECT_EQ(dao.books().size(), 20) << "no period: every book, first page";

    dao.reloadBookListData();
    dao.setType(ReadBookListDAO::Earlier);
    dao.fetchData();
    // Waits for loading to end as well as for the count, since the case before this one also ended
    // with twenty books.
    ASSERT_TRUE(until([&] { return !dao.loadingData() && dao.books().size() == 20; }));
    EXPECT_TRUE(dao.hasMore());
    EXPECT_EQ(dao.books().first()->ebookName(), QStringLiteral("书100"));
    EXPECT_DOUBLE_EQ(dao.books().first()->ebookId(), 100);
    EXPECT_TRUE(dao.books().first()->picUrl().endsWith(QStringLiteral("/catalogue/cover?id=100")));

    // Page 2 fails: the page goes back and the next scroll asks it again.
    fault("userReadEBook", QStringLiteral("2"));
    const int failuresBefore = recorder.failed;
    dao.fetchMoreData();
    ASSERT_TRUE(until([&] { return recorder.failed > failuresBefore; }));
    EXPECT_EQ(recorder.lastFailure.value(QStringLiteral("code")).toString(), QStringLiteral("2"));
    EXPECT_EQ(dao.currentPage(), 1);
    EXPECT_EQ(dao.books().size(), 20);
    // The repeated page 2 brings the list from 20 to 40, and page 3 adds the last five. Had the
    // failure not lowered the page number, this would ask for page 3 next and leave out twenty
    // books.
    for (const int rows : {40, 45}) {
        dao.fetchMoreData();
        ASSERT_TRUE(until([&] { return !dao.loadingData() && dao.books().size() == rows; }));
    }
    EXPECT_FALSE(dao.hasMore());
    const qsizetype sent = bodies("userReadEBook").size();
    dao.fetchMoreData();
    // Gives an unwanted request time to reach the server's log before the count is compared.
    settle(100);
    EXPECT_EQ(bodies("userReadEBook").size(), sent) << "no fourth page";
    QList<int> pages;
    // The last three answered bodies. The failed request for page 2 was answered by a fault and is
    // not in this list, hence 1, 2, 3 and not 1, 2, 2, 3.
    for (const QVariantMap& body : bodies("userReadEBook").mid(sent - 3)) {
        pages << body.value(QStringLiteral("currentPage")).toInt();
    }
    EXPECT_EQ(pages, (QList<int>{1, 2, 3}));
}

TEST_F(ReadingExperienceTest, ScaleAndTotalsReadTheirKeysAndBadRepliesKeepWhatCame) {
    logIn(QStringLiteral("scalereader"));
    // Two books are finished and one is not, and the category with more books comes second, so the
    // checks show that unfinished books are counted and that the categories come back by falling
    // count.
    setRecords(QStringLiteral("scalereader"),
               {book(1, text("诗歌"), 1, true, 4000), book(2, text("小说"), 2, false, 3199),
                book(3, text("小说"), 3, true, 0)},
               30);
    Recorder recorder;
    UserReadEbookScaleDao scale;
    scale.setDelegate(&recorder);
    scale.requestReadExperience();
    ASSERT_TRUE(until([&] { return recorder.finished == 1; }));
    EXPECT_FALSE(scale.loadingData());
    EXPECT_EQ(scale.bookTotalCount(), 3);
    EXPECT_EQ(scale.readCates(), (QList<ReadCategory>{{text("小说"), 2}, {text("诗歌"), 1}}));
    ASSERT_TRUE(scale.fistAccessDt().isValid());
    EXPECT_EQ(scale.fistAccessDt().daysTo(scale.currentTime()), 30);

    // With -1 the server has no first visit to report. The object is reused here, so this also
    // shows that the earlier date and categories do not survive a new good reply.
    setRecords(QStringLiteral("scalereader"), {}, -1);
    scale.requestReadExperience();
    ASSERT_TRUE(until([&] { return recorder.finished == 2; }));
    EXPECT_FALSE(scale.fistAccessDt().isValid()) << "no first visit, no date";
    EXPECT_TRUE(scale.readCates().isEmpty());

    setRecords(QStringLiteral("scalereader"),
               {book(1, text("诗歌"), 1, true, 4000), book(2, text("小说"), 2, false, 3199)});
    RXReadExperienceDao totals;
    totals.setDelegate(&recorder);
    totals.requestReadExperience();
    ASSERT_TRUE(until([&] { return recorder.finished == 3; }));
    // Only the first book is finished, so the count is 1, while the reading time adds both books:
    // 4000 + 3199 = 7199.
    EXPECT_EQ(totals.readBookCount(), 1);
    EXPECT_EQ(totals.readingLenght(), 7199);
    EXPECT_EQ(totals.noteCount(), 0);
    EXPECT_EQ(totals.bookCommentCount(), 0);

    // A reply that is not JSON, and a reply code: failures; the totals stay.
    for (const QString& kind : {QStringLiteral("nonjson"), QStringLiteral("2")}) {
        // The totals come from a community path and not from a gateway function, so the fault is
        // matched by path. Each pass queues one fault for its one request.
        fault("/mark_books/stat", kind, true);
        const int before = recorder.failed;
        totals.requestReadExperience();
        ASSERT_TRUE(until([&] { return recorder.failed > before; })) << kind.toStdString();
        EXPECT_EQ(totals.readingLenght(), 7199);
        EXPECT_TRUE(recorder.lastFailure.contains(QStringLiteral("messgae")));
    }
    // Holds for the second pass of the loop, whose fault was reply code 2.
    EXPECT_EQ(recorder.lastFailure.value(QStringLiteral("code")).toLongLong(), 2);
}

TEST_F(ReadingExperienceTest, TheServerRefusesVisitorsOutOfRangePagesAndUnknownReaders) {
    logIn(QStringLiteral("refusedreader"));
    setRecords(QStringLiteral("refusedreader"), books(3, text("小说"), 1));
    Recorder recorder;
    ReadBookListDAO dao;
    dao.setDelegate(&recorder);
    // Three books fit on one page, so page 2 lies past the end and the server refuses it with code
    // 1.
    dao.setCurrentPage(2);
    dao.fetchData();
    ASSERT_TRUE(until([&] { return recorder.failed == 1; }));
    EXPECT_EQ(recorder.lastFailure.value(QStringLiteral("code")).toString(), QStringLiteral("1"));

    // Another reader's data for a book: code 1 for nobody.
    const auto request =
        RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/books/reading_data"));
    request->setParameters({{QStringLiteral("user_id"), 999999}, {QStringLiteral("book_id"), 1}});
    // Stays empty until the fail block runs, so that "no answer yet" cannot be mistaken for a
    // code. The block writes to this local by reference, and the wait below keeps it in scope
    // until then.
    std::optional<std::pair<QString, qint64>> refusal;
    request->setFailBlock([&](const QString& message, qint64 code) { refusal = {message, code}; });
    request->start();
    ASSERT_TRUE(until([&] { return refusal.has_value(); }));
    EXPECT_EQ(refusal->second, 1);
    EXPECT_EQ(refusal->first, text("不存在此用户"));

    // Takes away both halves of the login, the server's session cookie and the client's pin. The
    // page is set back to 1 before the request so that the refusal, code 3, can only be about the
    // missing login and not about the page.
    platform::CookieStore::shared().deleteAllCookies();
    UserPinProvider::install(nullptr);
    const int before = recorder.failed;
    dao.setCurrentPage(1);
    dao.fetchData();
    ASSERT_TRUE(until([&] { return recorder.failed > before; }));
    EXPECT_EQ(recorder.lastFailure.value(QStringLiteral("code")).toString(), QStringLiteral("3"));
}

// ---- Page ----

TEST(ReadExperienceFolding, CategoriesFoldIntoEightAndOthers) {
    // Makes categories already in falling order: c0 has 100 books, c1 has 99, and so on.
    const auto list = [](int count) {
        QList<ReadCategory> categories;
        for (int i = 0; i < count; ++i) {
            categories.append({QStringLiteral("c%1").arg(i), 100 - i});
        }
        return categories;
    };
    struct Case {
        int count;
        qsizetype shown;
        qint64 others; // -1: no "其他"
    };
    // Of twelve categories c0 to c7 keep their names, and c8 to c11 with 92, 91, 90 and 89 books
    // are summed to 362 in a ninth entry. Nine categories also give nine entries, the last holding
    // c8's 92 under the collective name. Eight or fewer are left as they are, and an empty list
    // stays empty.
    for (const Case& c :
         {Case{12, 9, 89 + 90 + 91 + 92}, Case{9, 9, 92}, Case{8, 8, -1}, Case{0, 0, -1}}) {
        // The limit is taken from the number of default colours, so a change to that palette can
        // change the sizes expected here.
        const QList<ReadCategory> folded = ReadExperienceHeadView::foldedCategories(
            list(c.count), ReadExperienceHeadView::defaultChartColors().size());
        ASSERT_EQ(folded.size(), c.shown) << c.count;
        if (c.others >= 0) {
            EXPECT_EQ(folded.last().name, text("其他"));
            EXPECT_EQ(folded.last().count, c.others) << c.count;
            EXPECT_EQ(folded[7].name, QStringLiteral("c7"));
        } else if (c.count > 0) {
            EXPECT_EQ(folded.last().name, QStringLiteral("c%1").arg(c.count - 1));
        }
    }
}

TEST(ReadExperienceCharts, RingsShareTheirSlicesAsTheCountsSay) {
    ReadChartView ring(QRectF(0, 0, 120, 120));
    // Reads the pair as themed part, then grey part; the colour checks further down tie index 0 to
    // the theme colour and index 1 to grey.
    const auto slices = [&ring] {
        return std::pair(ring.valueForSliceAtIndex(nullptr, 0),
                         ring.valueForSliceAtIndex(nullptr, 1));
    };
    EXPECT_EQ(ring.numberOfSlicesInPieChartView(nullptr), 2);
    EXPECT_EQ(slices(), std::pair(0.0, 1.0)) << "never given counts: all grey";
    EXPECT_TRUE(ring.leftCountLb()->text().isEmpty());
    struct Case {
        qint64 left, right;
        double themed, grey;
    };
    // The left count is drawn grey and the right one themed, so 10 and 5 give the pair 5 and 10.
    // Two zeros would leave nothing to draw, so grey gets 1 and the ring is still whole. The
    // labels then read "0", unlike the empty labels of a ring that was never given counts.
    for (const Case& c :
         {Case{0, 0, 0, 1}, Case{4, 0, 0, 4}, Case{0, 3, 3, 0}, Case{10, 5, 5, 10}}) {
        ring.setLeftCount(c.left, c.right);
        EXPECT_EQ(slices(), std::pair(c.themed, c.grey)) << c.left << "/" << c.right;
        EXPECT_EQ(ring.leftCountLb()->text(), QString::number(c.left));
        EXPECT_EQ(ring.rightCountLb()->text(), QString::number(c.right));
    }
    EXPECT_EQ(ring.colorForSliceAtIndex(nullptr, 0), QEBConstants::themeMainColor());
    EXPECT_EQ(ring.colorForSliceAtIndex(nullptr, 1), QColor(242, 242, 242));
    // Half the side of 120 is 60, so a hole of radius 52 leaves at most 8 for the band. The chart
    // of side 240 below keeps the same proportion, 104 of 120.
    EXPECT_EQ(ring.centerCircleRadius(), 52);

    CategoryChartView categories(QRectF(0, 0, 240, 240));
    const QList<QColor>& colors = ReadExperienceHeadView::defaultChartColors();
    categories.updateViewWithColors(
        colors, {{QStringLiteral("a"), 5}, {QStringLiteral("b"), 3}, {QStringLiteral("c"), 2}});
    ASSERT_EQ(categories.numberOfSlicesInPieChartView(nullptr), 3);
    // Slices are compared as parts of their sum, so the test does not depend on whether the view
    // returns raw counts or fractions: 5, 3 and 2 of 10 in either case.
    double sum = 0;
    for (unsigned long i = 0; i < 3; ++i) {
        sum += categories.valueForSliceAtIndex(nullptr, i);
        EXPECT_EQ(categories.colorForSliceAtIndex(nullptr, i), colors[qsizetype(i)]);
    }
    // Half, 30 % and 20 % of the ring.
    EXPECT_DOUBLE_EQ(categories.valueForSliceAtIndex(nullptr, 0) / sum, 0.5);
    EXPECT_DOUBLE_EQ(categories.valueForSliceAtIndex(nullptr, 1) / sum, 0.3);
    EXPECT_DOUBLE_EQ(categories.valueForSliceAtIndex(nullptr, 2) / sum, 0.2);
    EXPECT_EQ(categories.centerCircleRadius(), 104);
    // No categories, and categories that are all zero, must both end as one full grey slice;
    // otherwise the ring would vanish.
    for (const QList<ReadCategory>& none :
         {QList<ReadCategory>{}, QList<ReadCategory>{{QStringLiteral("a"), 0}}}) {
        categories.updateViewWithColors(colors, none);
        EXPECT_EQ(categories.numberOfSlicesInPieChartView(nullptr), 1);
        EXPECT_EQ(categories.valueForSliceAtIndex(nullptr, 0), 1);
        EXPECT_EQ(categories.colorForSliceAtIndex(nullptr, 0), QColor(242, 242, 242));
    }
}

TEST_F(ReadingExperienceTest, ThePageAsksTotalsThenTheRecordAndFillsFiguresAndLegend) {
    logIn(QStringLiteral("pagereader"));
    QVariantList records;
    const char* names[] = {"小说", "文学", "历史", "哲学", "诗歌", "传记",
                           "经济", "科技", "艺术", "心理", "旅行", "童书"};
    qint64 id = 1;
    for (int category = 0; category < 12; ++category) {
        // Category number c gets 13 - c books: 13 for the first, down to 2 for the twelfth, 90 in
        // all. The counts differ, so the order of the legend is fixed.
        for (int i = 0; i <= 12 - category; ++i) {
            const qint64 bookId = id++;
            // These books carry no reading time, so the hours shown on the page come from the
            // single record added after the loop.
            records << book(bookId, text(names[category]), bookId % 300, bookId % 2 == 0, 0);
        }
    }
    // The 91st book raises the first category to 14. Its 7199 seconds are one short of two hours,
    // which shows that the page rounds down to whole hours.
    records << book(id, text("小说"), 1, false, 7199);
    setRecords(QStringLiteral("pagereader"), records, 45);
    // Must come before the page is shown, since the page starts its requests on its own.
    ASSERT_TRUE(server_.clearRequestLog());

    Shown<ReadExperienceVC> shown;
    ReadExperienceVC& page = *shown.screen;
    ReadExperienceHeadView* head = page.headView();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(page.title(), text("我的阅历"));
    ASSERT_NE(page.shareItem(), nullptr);
    // Used as the sign that both replies are in: the figures checked below come from the totals
    // and from the record.
    ASSERT_TRUE(until([&] { return page.shareItem()->isEnabled(); }));
    QStringList order = requests();
    // Drops whatever else was logged, so the comparison is only about which of these two requests
    // came first.
    order.removeIf([](const QString& seen) {
        return seen != u"/mark_books/stat" && seen != u"userReadEBookScale";
    });
    EXPECT_EQ(order, (QStringList{QStringLiteral("/mark_books/stat"),
                                  QStringLiteral("userReadEBookScale")}));
    EXPECT_EQ(head->experienceStayTime()->contentLb()->text(), text("45 天"));
    EXPECT_EQ(head->experienceReadTime()->contentLb()->text(), text("1 小时"));
    EXPECT_EQ(head->experienceCommentCount()->contentLb()->text(), text("0 条"));
    EXPECT_EQ(head->experienceStayShareCount()->contentLb()->text(), text("0 本"));
    EXPECT_EQ(head->readChartBook()->leftCountLb()->text(), QString::number(records.size()));
    EXPECT_EQ(head->categorys().size(), 9);
    // Thirteen books from the loop and the one added after it.
    EXPECT_EQ(head->categorys().first(), (ReadCategory{text("小说"), 14}));
    // The ninth to twelfth categories have 5, 4, 3 and 2 books, folded into one entry of 14.
    EXPECT_EQ(head->categorys().last(), (ReadCategory{text("其他"), 5 + 4 + 3 + 2}));
    EXPECT_EQ(head->categoryChartView()->categorys(), head->categorys());
    EXPECT_EQ(head->experienceCollectionView()->collectionView()->numberOfItems(0), 9);
    // The stacked parts with 48 after each of them, 1102 in all. A change in the height of one
    // part has to be carried into this sum.
    EXPECT_EQ(head->frame().height(), 118 + 48 + 120 + 48 + 216 + 48 + 456 + 48);
    // The figures are laid out across the page's width, the second column in its right half.
    EXPECT_EQ(head->frame().width(), page.tableView()->bounds().width());
    // The ring's position is converted to the head view's coordinates, because its own frame is
    // relative to the view that directly holds it.
    const QRectF notesRing =
        head->readChartNote()->convertRectToView(head->readChartNote()->bounds(), head);
    EXPECT_GT(notesRing.left(), head->bounds().width() / 2);
    EXPECT_EQ(head->readChartBook()->rightCountLb()->textColor(), QEBConstants::themeMainColor());

    // The first picture is the one shared, even after the figures changed.
    page.onTapShareBtn();
    settle();
    // A QImage's cache key changes when the image is altered or drawn anew, so an equal key later
    // shows that the picture was kept and not rendered a second time.
    const qint64 first = page.shareImg().qimage().cacheKey();
    ASSERT_FALSE(page.shareImg().isNull());
    ASSERT_NE(page.shareMenuBar(), nullptr);
    // Changes a visible figure, so that a second rendering would really have something new to
    // show.
    head->experienceReadTime()->setText(QStringLiteral("99 小时"));
    // Sharing also closes the menu, as the last check of this test shows, so the next tap on the
    // button opens it afresh.
    page.shareToWechatCircle(text("微信朋友圈"));
    page.onTapShareBtn();
    settle();
    EXPECT_EQ(page.shareImg().qimage().cacheKey(), first);
    page.shareToWechatCircle(text("微信朋友圈"));
    EXPECT_EQ(page.shareMenuBar(), nullptr);
}

TEST_F(ReadingExperienceTest, AFailedTotalsRequestSendsNothingMoreAndKeepsShareOff) {
    logIn(QStringLiteral("failreader"));
    // Enough drops are queued to use up every attempt, so the request fails for good and is not
    // rescued by a retry.
    fault("/mark_books/stat", QStringLiteral("drop"), true);
    ASSERT_TRUE(server_.clearRequestLog());
    Shown<ReadExperienceVC> shown;
    ReadExperienceVC& page = *shown.screen;
    // Both conditions are needed: before the request starts, loadingData could already be false,
    // and the log shows the request from its first send, while attempts are still running.
    ASSERT_TRUE(until([&] {
        return requests().contains(QStringLiteral("/mark_books/stat")) &&
               !page.headView()->rxreadDao().loadingData();
    }));
    // Leaves time for a wrongly sent second request to appear in the log.
    settle(200);
    EXPECT_FALSE(requests().contains(QStringLiteral("userReadEBookScale")));
    EXPECT_FALSE(page.shareItem()->isEnabled());
    // The figure stays blank and does not turn to zero, and the ring keeps its first state, all
    // grey with the value 1.
    EXPECT_TRUE(page.headView()->experienceStayTime()->contentLb()->text().isEmpty());
    EXPECT_EQ(page.headView()->readChartBook()->valueForSliceAtIndex(nullptr, 1), 1);
}

TEST(ReadExperienceShare, WithoutTheMessagingAppOnlySinaIsOffered) {
    platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
    // The client is shared by the whole process, so its state is kept and restored at the end. The
    // checks between use EXPECT, which does not return early, so the restoring line is reached
    // even when one fails.
    const bool installed = client.isAppInstalled();
    const bool api = client.isAppSupportApi();
    client.setAppPresence(false, false);
    EXPECT_EQ(ReadExperienceVC::shareTitles(), QStringList{text("新浪微博")});
    client.setAppPresence(true, true);
    EXPECT_EQ(ReadExperienceVC::shareTitles(),
              (QStringList{text("新浪微博"), text("微信好友"), text("微信朋友圈")}));
    client.setAppPresence(installed, api);
}

// ---- Books-read list ----

TEST_F(ReadingExperienceTest, BooksReadListShowsPeriodsRowsAndEmptyStates) {
    logIn(QStringLiteral("listreader"));
    // One book falls in the week, one more in the month, and 45 are older. The periods overlap:
    // the month shows two books because it includes the week's.
    setRecords(QStringLiteral("listreader"), books(1, text("小说"), 1) +
                                                 books(1, text("历史"), 10, 50) +
                                                 books(45, text("哲学"), 100, 100));
    ASSERT_TRUE(server_.clearRequestLog());
    Shown<ReadBookListVC> shown;
    ReadBookListVC& list = *shown.screen;
    platform::TableView* table = list.tableView();
    ASSERT_TRUE(until(
        [&] { return !list.readBookListDAO().loadingData() && list.bookList().size() == 1; }));
    EXPECT_EQ(list.title(), text("我读过的图书"));
    EXPECT_EQ(bodies("userReadScale").size(), 1);
    EXPECT_EQ(bodies("userReadEBook").last().value(QStringLiteral("supportDate")),
              QStringLiteral("week"));
    // Row 0 is the title band, 32 high, and the books start at row 1, so n books make n + 1 rows.
    EXPECT_EQ(table->numberOfRows(0), 2);
    table->layoutIfNeeded();
    auto* only = qobject_cast<ReadBookListCell*>(table->cellForRow(platform::IndexPath(0, 1)));
    ASSERT_NE(only, nullptr);
    // A single book is both first and last, and the last position, 4, wins over the first, 1.
    EXPECT_EQ(only->cellPosition(), 4) << "one book is the last row";
    EXPECT_EQ(only->bookNameLable()->text(), text("读过了《书1》"));
    EXPECT_EQ(list.heightForRow(table, platform::IndexPath(0, 1)), 112);
    EXPECT_EQ(list.heightForRow(table, platform::IndexPath(0, 0)), 32);

    // The month: two books, positions 1 and 4.
    list.segmentControl()->setSelectedIndex(1);
    // Calls the handler directly, in the place of the control's own change event; it reads the new
    // period from the control.
    list.onSegmentValueChanged(list.segmentControl());
    ASSERT_TRUE(until(
        [&] { return !list.readBookListDAO().loadingData() && list.bookList().size() == 2; }));
    // The table has to rebuild and lay out its rows before cellForRow can return the cells of the
    // new period.
    table->reloadData();
    table->layoutIfNeeded();
    auto* first = qobject_cast<ReadBookListCell*>(table->cellForRow(platform::IndexPath(0, 1)));
    auto* second = qobject_cast<ReadBookListCell*>(table->cellForRow(platform::IndexPath(0, 2)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->cellPosition(), 1);
    EXPECT_EQ(second->cellPosition(), 4);

    // Earlier: 45 books over three pages, no fourth request.
    list.segmentControl()->setSelectedIndex(2);
    list.onSegmentValueChanged(list.segmentControl());
    ASSERT_TRUE(until(
        [&] { return !list.readBookListDAO().loadingData() && list.bookList().size() == 20; }));
    for (const int rows : {40, 45}) {
        list.loadMore();
        ASSERT_TRUE(until([&] {
            return !list.readBookListDAO().loadingData() && list.bookList().size() == rows;
        }));
    }
    const qsizetype asked = bodies("userReadEBook").size();
    // After page 3 nothing more is left to load, so a further scroll must leave the number of
    // requests unchanged.
    list.loadMore();
    settle(100);
    EXPECT_EQ(bodies("userReadEBook").size(), asked);
    EXPECT_EQ(table->numberOfRows(0), 46);

    // A period without books: the title band and that period's empty text.
    setRecords(QStringLiteral("listreader"), books(2, text("小说"), 1));
    list.onSegmentValueChanged(list.segmentControl());
    ASSERT_TRUE(until([&] { return !list.readBookListDAO().loadingData() && list.isShowNull(); }));
    EXPECT_EQ(table->numberOfRows(0), 1);
    EXPECT_EQ(list.sectionViewTitle(), text("暂无更早的书单"));
    auto* empty = qobject_cast<ResultSectionView*>(list.viewForFooter(table, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_GT(*list.heightForFooter(table, 0), 0);
    // The footer was asked for directly and not through the table, so the test holds the view and
    // has to delete it.
    delete empty;
}

TEST_F(ReadingExperienceTest, TheComparisonColoursThePercentageAndAFailureHidesTheEmptyState) {
    logIn(QStringLiteral("tipsreader"));
    Shown<ReadBookListVC> shown;
    ReadBookListVC& list = *shown.screen;
    // No records were set for this reader, so the list opens in its empty state, which the failure
    // below is meant to take away.
    ASSERT_TRUE(until([&] { return !list.readBookListDAO().loadingData() && list.isShowNull(); }));
    // The server's own comparison first, so that it cannot come after the one set here.
    ASSERT_TRUE(until([&] { return !list.tipsLable()->text().isEmpty(); }));
    list.setTipsInfo(35);
    const platform::StyledText styled = list.tipsLable()->attributedText();
    EXPECT_EQ(styled.text, text("读过的书超过了35%用户"));
    const QColor theme = QEBConstants::themeMainColor();
    QList<QPair<int, int>> themed;
    // The line may carry several format ranges, so only those in the theme colour are gathered.
    // Seven characters come before the number, so "35%" starts at index 7 and is 3 long.
    for (const QTextLayout::FormatRange& range : styled.formats) {
        if (range.format.foreground().color() == theme) {
            themed << qMakePair(range.start, range.length);
        }
    }
    EXPECT_EQ(themed, (QList<QPair<int, int>>{{7, 3}})) << "the two digits and the percent sign";

    // A connection failure: {"code": 1}, and the empty state goes.
    Recorder recorder;
    struct Relay : DAODelegate {
        // Takes the screen's place as delegate and passes each call on, so the failure map can be
        // read while the screen still reacts as it normally would.
        ReadBookListVC* list;
        Recorder* recorder;
        void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& info) override {
            list->didFinishDAO(dao, info);
        }
        void didFailDAO(QVBaseDAO& dao, const QVariantMap& info) override {
            // Both calls run within one callback, so once the wait sees the count of 1 the screen
            // has handled the failure too.
            recorder->didFailDAO(dao, info);
            list->didFailDAO(dao, info);
        }
    } relay;
    relay.list = &list;
    relay.recorder = &recorder;
    list.readBookListDAO().setDelegate(&relay);
    fault("userReadEBook", QStringLiteral("drop"));
    list.onSegmentValueChanged(list.segmentControl());
    ASSERT_TRUE(until([&] { return recorder.failed == 1; }));
    EXPECT_EQ(recorder.lastFailure, (QVariantMap{{QStringLiteral("code"), 1}}));
    EXPECT_FALSE(list.isShowNull());
    // Only the title band remains: a failed load shows neither books nor the text for an empty
    // period.
    EXPECT_EQ(list.tableView()->numberOfRows(0), 1);
    // The relay is a local object and is destroyed before the screen, so the screen has to be the
    // delegate again before the test ends; otherwise a late reply would call an object that is
    // gone.
    list.readBookListDAO().setDelegate(&list);
}

} // namespace readingexperiencetest
