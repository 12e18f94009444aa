// The square's review loader and the square and discover pages of the plain timeline against
// the store server: paging by "totalCount", replies without a list and failures, the sort
// order, the last page, and what each discover entry opens.

#include "tests/community/timeline/TimelineTestSupport.h"

#include "src/commerce/points/AcountScoreManager.h"
#include "src/community/feed/FoundModel.h"
#include "src/community/feed/TimeLineSquareDAO.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBooksInfo.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/views/NavigationController.h"

namespace squareanddiscovertest {

using namespace timelinetest;

// Records what a DAO reports.
struct DaoEvents : DAODelegate {
    // Tests compare these counts to learn whether a request succeeded or failed. `failInfo` holds
    // the details of the latest failure only.
    int finished = 0;
    int failed = 0;
    QVariantMap failInfo;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>&) override { ++finished; }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        ++failed;
        failInfo = userInfo;
    }
};

class SquareAndDiscoverTest : public TimelineTest {
protected:
    // The bodies of the gateway calls of `functionId`, in order.
    QList<QVariantMap> gatewayCalls(const char* functionId) const {
        QList<QVariantMap> found;
        // The log mixes all kinds of requests. An entry without a "functionId" reads as an empty
        // string and so does not match.
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() == QLatin1String(functionId)) {
                found.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return found;
    }
    // Queues a faked answer for the square's gateway function, matched by function name and not by
    // path. "body" and "code" carry `value` under a field of the same name; other kinds, such as
    // "drop", ignore it.
    void squareFault(const QString& kind, const QString& value = {}) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("function"), QString::fromLatin1(TimeLineSquareDAO::kFunctionId)},
            {QStringLiteral("kind"), kind}};
        if (kind == u"body") {
            fields.append({QStringLiteral("body"), value});
        } else if (kind == u"code") {
            fields.append({QStringLiteral("code"), value});
        }
        // A fatal assertion leaves only this helper: the test is marked as failed but goes on with
        // its next line.
        ASSERT_TRUE(server().queueFault(fields));
    }
    // One request of the loader, answered.
    static void load(TimeLineSquareDAO& dao, DaoEvents& events, qint32 sortType) {
        // Counted before the request goes out, so an answer reported at once is not missed. Either
        // outcome ends the wait, and the caller checks which of the two counters rose.
        const int before = events.finished + events.failed;
        dao.requestSquareDataWithSortType(sortType);
        ASSERT_TRUE(testsupport::waitUntil([&] { return events.finished + events.failed > before; },
                                           15000));
    }

    std::unique_ptr<Shown> showTimeline() {
        auto* list = new HomeTimelineViewController(
            {}, QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
            QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
        auto shown = std::make_unique<Shown>(list);
        // EXPECT_TRUE because the function returns a value, which gtest's fatal assertions do not
        // allow.
        EXPECT_TRUE(shown->friendsAnswered());
        settle();
        return shown;
    }
    // The square page shows and its first page came.
    static bool squareAnswered(HomeTimelineViewController* list) {
        // This is also true when nothing is loading, so call it right after the action that starts
        // a load.
        return testsupport::waitUntil([list] { return !list->squareDao()->loadingData(); }, 15000);
    }
};

// "totalCount" 45 at 20 a page: more after pages 1 and 2, none after page 3.
TEST_F(SquareAndDiscoverTest, TheLoaderPagesByTheTotalCount) {
    signIn(name(QStringLiteral("me")));
    TimeLineSquareDAO dao;
    DaoEvents events;
    dao.setDelegate(&events);
    // Page n covers the first n * 20 reviews: 20 and 40 are below 45, so more remain, while 60 is
    // past it.
    const struct {
        qint64 page;
        bool hasMore;
    } pages[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        // The count comes as a string here and as a number in other replies of this file, and both
        // have to be read. The list is empty, so whether more remain depends on the page and the
        // total, not on the rows received.
        squareFault(QStringLiteral("body"),
                    QStringLiteral("{\"code\":\"0\",\"totalCount\":\"45\",\"resultList\":[]}"));
        // Set by hand in each round, so the result does not depend on how the loader moves on by
        // itself.
        dao.setCurrentPage(page.page);
        load(dao, events, 1);
        EXPECT_EQ(dao.hasMore(), page.hasMore);
    }
    EXPECT_EQ(gatewayCalls(TimeLineSquareDAO::kFunctionId).size(), 3);
}

// The seeded reviews come in pages; a reply without a list still succeeds and, after a reload,
// empties the list; a failure keeps the posts and the reload pending, with its code.
TEST_F(SquareAndDiscoverTest, TheLoaderKeepsItsPostsOnAFailure) {
    signIn(name(QStringLiteral("me")));
    TimeLineSquareDAO dao;
    DaoEvents events;
    dao.setDelegate(&events);
    load(dao, events, 0);
    ASSERT_EQ(events.finished, 1);
    // A copy and not a reference, so it still holds the original posts when the loader's list is
    // compared with it after the failure.
    const auto first = dao.tweets();
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(first.front()->guid().isEmpty());

    dao.reloadData();
    // refresh() stays true until a load succeeds: it is still true after the failure below and
    // false after the success that follows.
    EXPECT_TRUE(dao.refresh());
    squareFault(QStringLiteral("code"), QStringLiteral("5"));
    load(dao, events, 0);
    EXPECT_EQ(events.failed, 1);
    EXPECT_EQ(events.failInfo.value(QStringLiteral("code")).toString(), QStringLiteral("5"));
    EXPECT_EQ(guidsOf(dao.tweets()), guidsOf(first));
    EXPECT_TRUE(dao.refresh());

    // This reply has no "resultList" at all. The reload is still pending, so the success replaces
    // the old posts with nothing, and a total of 0 leaves no further page.
    squareFault(QStringLiteral("body"), QStringLiteral("{\"code\":\"0\",\"totalCount\":0}"));
    load(dao, events, 0);
    EXPECT_EQ(events.finished, 2);
    EXPECT_TRUE(dao.tweets().empty());
    EXPECT_FALSE(dao.refresh());
    EXPECT_FALSE(dao.hasMore());
}

// The sort header flips the order and reloads page 1 in it; the last page stops the spinner
// without a request; a failure keeps the reviews shown.
TEST_F(SquareAndDiscoverTest, TheSquarePage) {
    signIn(name(QStringLiteral("me")));
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    // Index 0 is the square. The timeline opens on the friends page, so the square has to be
    // selected before its reviews load.
    list->layoutContainerView()->timelineToolBar()->setSelectedIndex(0);
    ASSERT_TRUE(squareAnswered(list));
    settle();
    ASSERT_FALSE(list->allSquareTweets().empty());
    EXPECT_EQ(list->tableViewOne()->tableHeaderView(), list->sortBtn());
    EXPECT_EQ(list->sortBtn()->sortTypeLalel()->text(), utf8("按时间"));
    // The order by time, kept to show that sorting by heat really gives a different list.
    const QStringList byTime = guidsOf(list->allSquareTweets());

    // The header starts at 0, so the first tap leads to 1 and the second back to 0.
    const struct {
        int sortType;
        const char* shows;
    } flips[] = {{1, "按热度"}, {0, "按时间"}};
    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.shows);
        // Emptied before the tap so that the single call expected below belongs to this flip.
        server().clearRequestLog();
        list->sortBtn()->changeSortType();
        // Checked before the answer is waited for: the type and the header's text change at the
        // tap, not when the reviews arrive.
        EXPECT_EQ(list->sortType(), flip.sortType);
        EXPECT_EQ(list->sortBtn()->sortTypeLalel()->text(), utf8(flip.shows));
        ASSERT_TRUE(squareAnswered(list));
        const QList<QVariantMap> sent = gatewayCalls(TimeLineSquareDAO::kFunctionId);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value(QStringLiteral("sortType")).toInt(), flip.sortType);
        // A new order starts again from page 1, since pages already loaded in the other order
        // would not fit together with the next ones.
        EXPECT_EQ(sent[0].value(QStringLiteral("currentPage")).toInt(), 1);
        EXPECT_EQ(sent[0].value(QStringLiteral("pageSize")).toInt(), 20);
        if (flip.sortType == 1) {
            EXPECT_NE(guidsOf(list->allSquareTweets()), byTime);
        }
    }

    // A failure after reviews were shown keeps them.
    const QStringList shownGuids = guidsOf(list->allSquareTweets());
    // This kind takes no value. It makes the refresh fail, and the guids shown before must be the
    // ones shown after.
    squareFault(QStringLiteral("drop"));
    list->triggerRefresh(list->tableViewOne());
    ASSERT_TRUE(squareAnswered(list));
    settle();
    EXPECT_EQ(guidsOf(list->allSquareTweets()), shownGuids);
    // No footer appears, since there are still reviews on the page.
    EXPECT_EQ(list->tableViewOne()->tableFooterView(), nullptr);

    // The last page: no request, the spinner stops after 0.3 s.
    squareFault(QStringLiteral("body"), QStringLiteral("{\"code\":\"0\",\"totalCount\":1,"
                                                       "\"resultList\":[]}"));
    // A total of 1 fits within the first page of 20, so after this refresh the loader has nothing
    // more to ask for.
    list->triggerRefresh(list->tableViewOne());
    ASSERT_TRUE(squareAnswered(list));
    // The refresh itself was logged, so the log is emptied before the scroll that must send
    // nothing.
    server().clearRequestLog();
    auto* more = platform::InfiniteScroll::of(list->tableViewOne());
    more->triggerInfiniteScrolling();
    settle(200);
    // The two waits stand on either side of the 0.3 s: after 200 ms the spinner is still running,
    // after 400 ms it has stopped.
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Loading);
    settle(200);
    EXPECT_NE(more->state(), platform::InfiniteScroll::State::Loading);
    EXPECT_TRUE(gatewayCalls(TimeLineSquareDAO::kFunctionId).isEmpty());
}

// What each discover entry opens.
TEST_F(SquareAndDiscoverTest, DiscoverEntries) {
    signIn(name(QStringLiteral("me")));
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    ASSERT_EQ(list->foundDataSource().size(), FoundModel::foundDataSource().size());
    ASSERT_FALSE(list->foundDataSource().empty());
    // One row for each entry of the data source, all in section 0.
    EXPECT_EQ(list->tableViewThree()->numberOfRows(0), int(list->foundDataSource().size()));
    platform::NavigationController* navigation = list->navigationController();
    // An empty string means that the list itself is still on top, because the list has a title of
    // its own that must not count as an opened page.
    const auto topTitle = [navigation] {
        platform::ViewController* top = navigation->topViewController();
        return top == navigation->viewControllers().front() ? QString() : top->title();
    };
    // Pops without animation, then waits, so that the next case starts with only the list on the
    // stack.
    const auto backToList = [navigation] {
        navigation->popToRootViewControllerAnimated(false);
        settle(500);
    };

    // Each case gives either a banner or a book list and leaves the other null, as the two are
    // passed together in one call.
    struct Case {
        const char* name;
        std::shared_ptr<BSBanner> banner;
        std::shared_ptr<BSBooksInfo> books;
        QString opens; // the title of the page opened; empty: none
        bool special;
    };
    // Built from the configured web domain, so the case still matches the card page when the
    // domain changes. The case adds a query to it.
    const QString cardPage = ServerAddresses::webDomain() + QStringLiteral("/readCardInfo.html");
    const Case cases[] = {
        {"a banner without a name",
         BSBanner::initWithDic({{QStringLiteral("relateLink"), QStringLiteral("x")}}), nullptr,
         QString(), false},
        {"a banner",
         BSBanner::initWithDic(
             {{QStringLiteral("isShow"), true}, {QStringLiteral("showName"), utf8("好书")}}),
         nullptr, utf8("好书"), false},
        {"the card page",
         BSBanner::initWithDic(QVariantMap{
             {QStringLiteral("isShow"), true},
             {QStringLiteral("showName"), utf8("畅读卡")},
             {QStringLiteral("relateLink"), QString(cardPage + QStringLiteral("?a=1"))}}),
         nullptr, utf8("畅读卡"), false},
        {"a list", nullptr,
         BSBooksInfo::initWithDic({{QStringLiteral("isShow"), true},
                                   {QStringLiteral("showName"), utf8("免费")},
                                   {QStringLiteral("id"), 302}}),
         utf8("免费"), false},
        {"the special list", nullptr,
         BSBooksInfo::initWithDic({{QStringLiteral("isShow"), true},
                                   {QStringLiteral("showName"), utf8("特价")},
                                   {QStringLiteral("id"), 253}}),
         utf8("特价"), true},
        {"a list without a name", nullptr, BSBooksInfo::initWithDic({{QStringLiteral("id"), 9}}),
         QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->gotoBookStoreVCWithBanner(c.banner, c.books);
        settle(500);
        EXPECT_EQ(topTitle(), c.opens);
        // Only the pages opened for a book list carry the properties read here, so banners and
        // cases that open nothing are skipped.
        if (!c.opens.isEmpty() && c.books) {
            platform::ViewController* top = navigation->topViewController();
            // Read by name, which needs no header of the page's class. A property that does not
            // exist reads as false, so the case with id 253, which expects true, is the one that
            // proves the name is right.
            EXPECT_EQ(top->property("isSpecialPriceType").toBool(), c.special);
            const QVariantMap params = top->property("netWorkParams").toMap();
            // The list's "id" becomes sid() and is sent as "fid", so the free list asks for 302.
            EXPECT_EQ(params.value(QStringLiteral("fid")).toLongLong(), c.books->sid());
            EXPECT_EQ(params.value(QStringLiteral("ftype")).toString(), QStringLiteral("2"));
            EXPECT_EQ(params.value(QStringLiteral("relationType")).toString(), QStringLiteral("1"));
        }
        backToList();
    }

    // The daily sign-in: signed today, open, and a visitor.
    const auto entry = [](qint64 id) {
        // Only the id is set, so openFoundEntry() has to choose what to do from the id alone.
        auto model = std::make_shared<FoundModel>();
        model->setFoundId(id);
        return model;
    };
    // With the sign-in already used today, entry 3 only shows a message and sends nothing. Setting
    // it to true below makes the same entry send its gateway call.
    AcountScoreManager::sharedInstance().setCanSign(false);
    server().clearRequestLog();
    list->openFoundEntry(entry(3));
    EXPECT_EQ(hudText(), utf8("今天已签到，明天再来吧~"));
    settle(200);
    EXPECT_TRUE(gatewayCalls("signGetScore").isEmpty());
    AcountScoreManager::sharedInstance().setCanSign(true);
    list->openFoundEntry(entry(3));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !gatewayCalls("signGetScore").isEmpty(); }, 10000));
    list->openFoundEntry(entry(5));
    settle(500);
    EXPECT_FALSE(topTitle().isEmpty());
    backToList();
    // An id that matches no entry opens nothing and leaves the list on top.
    list->openFoundEntry(entry(99));
    settle(500);
    EXPECT_TRUE(topTitle().isEmpty());

    // Both entries that worked while logged in now ask for a login instead: two taps, two
    // notifications and no page.
    signIn(QString());
    Posts needLogin(QVMsgUserNeedLogin);
    list->openFoundEntry(entry(3));
    list->openFoundEntry(entry(5));
    settle(500);
    EXPECT_EQ(needLogin.received.size(), 2u);
    EXPECT_TRUE(topTitle().isEmpty());
    // The score manager is shared by the whole process, so it is reset to keep the sign-in state
    // set here out of later tests.
    AcountScoreManager::resetSharedInstance();
}

} // namespace squareanddiscovertest
