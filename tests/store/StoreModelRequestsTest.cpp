// The store page requests on the store server: the frame (what is sent, what is kept of a
// reply, failures, the stored frame offline), a module's content (by type, books required or
// not, one request at a time, retry after a failure) and the paged book lists (page size,
// the last page, a failed page, the parameters of special prices and of banners).

#include "src/app/AppManager.h"
#include "src/data/BookModel.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBasicModuleDelegate.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSChildModuleInfoDAO.h"
#include "src/store/BSFrameDAO.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/store/BSTopModule.h"

#include "platform/net/HttpDiskCache.h"
#include "platform/net/Reachability.h"

#include "tests/store/StoreTestSupport.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace storemodelrequeststest {

using storetest::text;

// Records what modules told their page.
struct ModulePage : BSBasicModuleDelegate {
    // In order of arrival, with true for loaded and false for failed. The pointers do not keep a
    // module alive.
    QList<std::pair<BSBasicModule*, bool>> reports;
    void didFinishedLoadData(BSBasicModule& module) override { reports.append({&module, true}); }
    void didFailedLoadData(BSBasicModule& module) override { reports.append({&module, false}); }
    // Counts the reports since the page was made, not those since the last call: to wait for a
    // second report, ask for 2. After 15 seconds it gives up and returns false, so callers assert
    // on it.
    bool waitFor(qsizetype count) {
        return testsupport::waitUntil([&] { return reports.size() >= count; }, 15000);
    }
};

QVariantMap moduleEntry(qint64 id, qint64 type) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("moduleType"), type},
            {QStringLiteral("status"), 1}};
}

class StoreModelRequests : public storetest::StoreServerTest {
protected:
    // The cache and the network override belong to the whole process. They are reset here and not
    // in the test that sets them, because a failed ASSERT leaves the test body early and the next
    // test would start offline.
    void TearDown() override {
        AppManager::sharedManager().setMyCache(nullptr);
        platform::Reachability::shared().setOverride(std::nullopt);
        StoreServerTest::TearDown();
    }
    // The next call of `function` answers `json` (a whole reply, code included).
    void replyNext(const char* function, const QByteArray& json) {
        // A queued body is used up by one call, so two of them answer two calls in turn, as the
        // test of one request at a time needs.
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("body")},
                                        {QStringLiteral("body"), QString::fromUtf8(json)}}));
    }
    // What the module of that id answers from now on (the server handles the request, so the
    // log keeps what was sent).
    void setModuleReply(qint64 id, const QByteArray& json) {
        // Bound to the module's id and not to the next call, so it holds over several fetches and
        // does not touch other modules.
        const auto reply = server_.hook("POST", QStringLiteral("/store/module"),
                                        {{QStringLiteral("id"), QString::number(id)},
                                         {QStringLiteral("reply"), QString::fromUtf8(json)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // A new store list of `count` generated books.
    void makeList(qint64 listId, int count) {
        // Tests pick list ids of their own, so the number of books and thus of pages is known
        // exactly.
        const auto reply = server_.hook("POST", QStringLiteral("/catalogue/books"),
                                        {{QStringLiteral("count"), QString::number(count)},
                                         {QStringLiteral("list_id"), QString::number(listId)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // Makes the next call fail by its reply code while the connection itself works. The code comes
    // back to the delegate in userInfo.
    void failNext(const char* function, const char* code = "2") {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("code")},
                                        {QStringLiteral("code"), QString::fromLatin1(code)}}));
    }
    // The log entries of `function`, oldest first.
    QList<QVariantMap> logOf(const char* function) {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            if (entry.toMap().value(QStringLiteral("functionId")).toString() ==
                QString::fromLatin1(function)) {
                found.append(entry.toMap());
            }
        }
        return found;
    }
    // Lets a bounded while of events run, to show that something does not happen.
    static void settle() {
        // The condition is never true, so the full 300 ms pass and the result is of no interest.
        // Use it where no report is expected; for something that should happen, wait on the event
        // itself.
        testsupport::waitUntil([] { return false; }, 300);
    }

    // Takes the reports of the DAOs. As a member it outlives those made in a test body, and its
    // reports add up over several DAOs in one test.
    storetest::Reports owner_;
};

TEST_F(StoreModelRequests, TheFrameIsAskedAsGetWithTheSystemId) {
    ASSERT_TRUE(server_.clearRequestLog());
    BSFrameDAO dao;
    dao.setDelegate(&owner_);
    dao.fetchData();
    // The flag is set within fetchData itself, before any event runs, and is down again by the
    // time the delegate's report has been seen.
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_TRUE(owner_.reports.front().success);
    EXPECT_TRUE(owner_.reports.front().userInfo.isEmpty());
    EXPECT_FALSE(dao.loadingData());
    EXPECT_FALSE(dao.topItems().isEmpty());
    const auto calls = logOf(BSFrameDAO::kFunctionId);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front().value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    // The whole body is compared, so an added parameter fails here too. The id goes out as text,
    // unlike the module's numbers.
    EXPECT_EQ(calls.front().value(QStringLiteral("body")).toMap(),
              (QVariantMap{{QStringLiteral("sysId"), QStringLiteral("2")}}));
}

TEST_F(StoreModelRequests, TheFrameKeepsOnlyShownSegmentsAndKnownModules) {
    replyNext(BSFrameDAO::kFunctionId, R"({"code": "0", "mainThemeList": [
        {"id": 1, "isShow": true, "showName": "精选", "modules": [
            {"id": 10, "moduleType": 7, "status": 1}, {"id": 11, "moduleType": 0, "status": 1},
            {"id": 12, "moduleType": 11, "status": 1}, {"id": 13, "moduleType": 5, "status": 0},
            {"id": 14, "moduleType": 1, "status": 1}, {"id": 15, "moduleType": 3, "status": 1}]},
        {"id": 2, "isShow": false, "showName": "hidden"},
        {"id": 3, "isShow": true, "showName": "", "modules": [{"id": 30, "moduleType": 9,
                                                              "status": 1}]}]})");
    BSFrameDAO dao;
    dao.setDelegate(&owner_);
    dao.fetchData();
    ASSERT_TRUE(owner_.waitFor(1));
    ASSERT_TRUE(owner_.reports.front().success);
    // Segment 2 is dropped for isShow false. Segment 3 stays although its name is empty: being
    // shown is what counts, not having a name.
    ASSERT_EQ(dao.topItems().size(), 2);
    const auto& home = dao.topItems()[0];
    EXPECT_EQ(home->displayName(), text("精选"));
    // Of six entries 10, 14 and 15 stay. Types 0 and 11 are not known ones, and 13 has a known
    // type but status 0.
    ASSERT_EQ(home->subModules().size(), 3);
    EXPECT_EQ(home->filteredSubModules().size(), 2);
    // This is segment 3, now at index 1 because the hidden one left no gap; its one module has
    // type 9.
    EXPECT_TRUE(dao.topItems()[1]->isRelatedToCategoryList());
}

TEST_F(StoreModelRequests, AFrameWithoutItsListHasNoSegments) {
    replyNext(BSFrameDAO::kFunctionId, R"({"code": "0"})");
    BSFrameDAO dao;
    dao.setDelegate(&owner_);
    dao.fetchData();
    ASSERT_TRUE(owner_.waitFor(1));
    // Code "0" makes the reply a success even without mainThemeList; a missing list means no
    // segments and is not an error.
    EXPECT_TRUE(owner_.reports.front().success);
    EXPECT_TRUE(dao.topItems().isEmpty());
}

TEST_F(StoreModelRequests, AFailedFrameHandsTheReplyOn) {
    failNext(BSFrameDAO::kFunctionId, "2");
    BSFrameDAO dao;
    dao.setDelegate(&owner_);
    dao.fetchData();
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_FALSE(owner_.reports.front().success);
    EXPECT_EQ(owner_.reports.front().userInfo.value(QStringLiteral("code")).toString(),
              QStringLiteral("2"));
    // Loading must end on a failure as well, or the DAO would look busy for ever.
    EXPECT_FALSE(dao.loadingData());
}

TEST_F(StoreModelRequests, OfflineASecondStartShowsTheStoredFrame) {
    // The cache has to exist before the first fetch, since that reply is what the second start
    // reads.
    AppManager::sharedManager().setupMyCache();
    qsizetype segments = 0;
    {
        BSFrameDAO dao;
        dao.setDelegate(&owner_);
        dao.fetchData();
        ASSERT_TRUE(owner_.waitFor(1));
        ASSERT_TRUE(owner_.reports.front().success);
        segments = dao.topItems().size();
        // With no segments the comparison at the end would hold as 0 equals 0 and show nothing.
        ASSERT_GT(segments, 0);
    }
    // A new start: a new cache object over the same folder, and no network.
    AppManager::sharedManager().setMyCache(nullptr);
    AppManager::sharedManager().setupMyCache();
    // The server goes on running, so the empty log at the end proves that the frame came from the
    // cache and not over the network.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    ASSERT_TRUE(server_.clearRequestLog());
    BSFrameDAO again;
    again.setDelegate(&owner_);
    again.fetchData();
    // The report of the first DAO is still in the list, so the second one is number 2 and is read
    // from the back.
    ASSERT_TRUE(owner_.waitFor(2));
    EXPECT_TRUE(owner_.reports.back().success);
    EXPECT_EQ(again.topItems().size(), segments);
    EXPECT_TRUE(logOf(BSFrameDAO::kFunctionId).isEmpty());
}

// One module type with the reply it gets, whether that reply counts as loaded, and how many cells
// the module then has.
struct ContentCase {
    qint64 type;
    QByteArray reply;
    bool loaded;
    qint64 cells;
};

class ModuleRequests : public StoreModelRequests,
                       public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ModuleRequests, SendTheModuleAndFillItByItsType) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(4001, GetParam().type));
    ModulePage page;
    module->setDelegate(&page);
    setModuleReply(4001, GetParam().reply);
    ASSERT_TRUE(server_.clearRequestLog());
    module->fetchChildModuleData();
    // The DAO lives as long as its request: it is there right after the fetch and gone once the
    // report is in, so a null childDAO means that nothing is running.
    ASSERT_NE(module->childDAO(), nullptr);
    EXPECT_TRUE(module->childDAO()->loadingData());
    ASSERT_TRUE(page.waitFor(1));
    EXPECT_EQ(page.reports.front().second, GetParam().loaded);
    EXPECT_EQ(module->childDAO(), nullptr);
    // One of the two flags is set after a report, never both; a failed module shows no cells.
    EXPECT_EQ(module->hasFetchedData(), GetParam().loaded);
    EXPECT_EQ(module->hasFailedLoadData(), !GetParam().loaded);
    EXPECT_EQ(module->cellItmeConut(), GetParam().cells);
    const auto calls = logOf(BSChildModuleInfoDAO::kFunctionId);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front().value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    const QVariantMap body = calls.front().value(QStringLiteral("body")).toMap();
    EXPECT_EQ(body.value(QStringLiteral("id")).toLongLong(), 4001);
    EXPECT_EQ(body.value(QStringLiteral("moduleType")).toLongLong(), GetParam().type);
    // Numbers, not texts.
    EXPECT_NE(body.value(QStringLiteral("id")).typeId(), QMetaType::QString);
}

// The cell count does not simply follow the entries: two links make one cell for type 7 but two
// for type 2, and two books make three cells for type 10.
INSTANTIATE_TEST_SUITE_P(
    Types, ModuleRequests,
    ::testing::Values(
        ContentCase{7, R"({"code": "0", "moduleLinkChildList": [{"id": 1}, {"id": 2}]})", true, 1},
        ContentCase{2, R"({"code": "0", "moduleLinkChildList": [{"id": 1}, {"id": 2}]})", true, 2},
        ContentCase{4, R"({"code": "0", "moduleChildList": [{"id": 1}]})", true, 1},
        ContentCase{10,
                    R"({"code": "0", "moduleBookChild": {"id": 9},
                        "resultList": [{"ebookId": 1}, {"ebookId": 2}]})",
                    true, 3},
        // A special collection without books loads; a book set without books fails.
        ContentCase{6, R"({"code": "0", "moduleBookChild": {"id": 9}, "resultList": []})", true, 1},
        ContentCase{5, R"({"code": "0", "moduleBookChild": {"id": 9}, "resultList": []})", false,
                    0},
        ContentCase{8, R"({"code": "0"})", false, 0}));

TEST_F(StoreModelRequests, AFailedModuleIsToldAndLoadsOnASecondTry) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(4002, 3));
    ModulePage page;
    module->setDelegate(&page);
    failNext(BSChildModuleInfoDAO::kFunctionId, "1");
    module->fetchChildModuleData();
    ASSERT_TRUE(page.waitFor(1));
    EXPECT_FALSE(page.reports[0].second);
    EXPECT_TRUE(module->hasFailedLoadData());
    // The mark of the failure is taken off before the retry, so that what is seen afterwards comes
    // from the second fetch.
    module->setHasFailedLoadData(false);
    setModuleReply(4002, R"({"code": "0", "moduleChildList": [{"id": 1}, {"id": 2}, {"id": 3}]})");
    module->fetchChildModuleData();
    ASSERT_TRUE(page.waitFor(2));
    EXPECT_TRUE(page.reports[1].second);
    EXPECT_EQ(module->tags().size(), 3);
    EXPECT_EQ(module->cellItmeConut(), 3);
}

TEST_F(StoreModelRequests, AModuleRunsOneContentRequestAtATime) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(4003, 1));
    ModulePage page;
    module->setDelegate(&page);
    // The two replies differ in length and wait in line for the two fetches below.
    replyNext(BSChildModuleInfoDAO::kFunctionId,
              R"({"code": "0", "moduleLinkChildList": [{"id": 1}]})");
    replyNext(BSChildModuleInfoDAO::kFunctionId,
              R"({"code": "0", "moduleLinkChildList": [{"id": 1}, {"id": 2}]})");
    module->setNeedRefresh(true);
    module->fetchChildModuleData();
    // Kept to compare addresses and not to be used: the second fetch puts another DAO in its
    // place.
    const BSChildModuleInfoDAO* first = module->childDAO();
    module->fetchChildModuleData();
    EXPECT_NE(module->childDAO(), nullptr);
    EXPECT_NE(module->childDAO(), first);
    ASSERT_TRUE(page.waitFor(1));
    settle();
    // Two fetches, one report: the request that was replaced must stay silent. The settle gives a
    // late report from it time to show up.
    EXPECT_EQ(page.reports.size(), 1);
    // A successful load takes the refresh mark back. The fetch below therefore finds loaded
    // content with no refresh asked, and makes no DAO.
    EXPECT_FALSE(module->needRefresh());
    EXPECT_TRUE(module->hasFetchedData());
    // Loaded and no refresh asked: nothing more is fetched.
    module->fetchChildModuleData();
    EXPECT_EQ(module->childDAO(), nullptr);
}

TEST_F(StoreModelRequests, AModuleWhosePageWentAwayLoadsQuietly) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(4004, 6));
    {
        // The page is destroyed while the request runs, so the module must cope with a delegate
        // that is gone when the reply comes.
        ModulePage page;
        module->setDelegate(&page);
        module->fetchChildModuleData();
    }
    // With no page left to take a report, the dropped DAO is the one sign that the request ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return module->childDAO() == nullptr; }, 15000));
}

TEST_F(StoreModelRequests, AModuleLetGoOfWhileLoadingStopsItsRequest) {
    std::weak_ptr<BSBasicModule> gone;
    ModulePage page;
    {
        const auto module = BSBasicModule::initWithDic(moduleEntry(4005, 6));
        module->setDelegate(&page);
        module->fetchChildModuleData();
        gone = module;
    }
    // The running request must not hold the module: the block's pointer was the last owner. The
    // page is still there and would note a late report.
    EXPECT_TRUE(gone.expired());
    settle();
    EXPECT_TRUE(page.reports.isEmpty());
}

TEST_F(StoreModelRequests, AListAsksPagesUntilTheLast) {
    makeList(7001, 3);
    ASSERT_TRUE(server_.clearRequestLog());
    // A page count of 0 asks pages of one book: three pages.
    BSMoreBooksDAO dao(0, {{QStringLiteral("fid"), 7001}},
                       QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction));
    // Names the parameter that carries the page number; the log check below finds it as "page".
    dao.setPagePara(QString::fromLatin1(BSMoreBooksDAO::kPageParameter));
    dao.setDelegate(&owner_);
    dao.fetchData();
    EXPECT_TRUE(dao.loadingData());
    // A page is loading: no other is asked meanwhile.
    dao.fetchMoreData();
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_TRUE(owner_.reports.back().success);
    EXPECT_TRUE(owner_.reports.back().userInfo.isEmpty());
    EXPECT_EQ(dao.pageCount(), 3);
    EXPECT_TRUE(dao.hasMore());
    dao.fetchMoreData();
    // The number moves on when the page is asked, not when its reply arrives.
    EXPECT_EQ(dao.currentPage(), 2);
    ASSERT_TRUE(owner_.waitFor(2));
    EXPECT_TRUE(dao.hasMore());
    dao.fetchMoreData();
    ASSERT_TRUE(owner_.waitFor(3));
    EXPECT_FALSE(dao.hasMore());
    // Past the last page the call does nothing: no loading starts and the page number stays at 3.
    dao.fetchMoreData();
    EXPECT_FALSE(dao.loadingData());
    EXPECT_EQ(dao.currentPage(), 3);

    const auto books = dao.books();
    ASSERT_EQ(books.size(), 3);
    EXPECT_NE(books[0]->bookID(), books[1]->bookID());
    EXPECT_NE(books[1]->bookID(), books[2]->bookID());
    const auto calls = logOf(BSMoreBooksDAO::kBookRelateFunction);
    // Five calls to fetchMoreData and fetchData together made three requests; the one during
    // loading and the one past the end did not reach the server.
    ASSERT_EQ(calls.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QVariantMap body = calls[page - 1].value(QStringLiteral("body")).toMap();
        EXPECT_EQ(body.value(QStringLiteral("page")).toLongLong(), page);
        EXPECT_EQ(body.value(QStringLiteral("pageSize")).toLongLong(), 1);
        EXPECT_EQ(body.value(QStringLiteral("fid")).toLongLong(), 7001);
        EXPECT_EQ(calls[page - 1].value(QStringLiteral("method")).toString(),
                  QStringLiteral("GET"));
    }
}

TEST_F(StoreModelRequests, AFailedPageIsTheNextOneAskedAgain) {
    // At 18 a page 60 books make four pages, so a second page is there to fail and to ask again.
    makeList(7002, 60);
    BSMoreBooksDAO dao(18, {{QStringLiteral("fid"), 7002}},
                       QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction));
    dao.setPagePara(QString::fromLatin1(BSMoreBooksDAO::kPageParameter));
    dao.setDelegate(&owner_);
    dao.fetchData();
    ASSERT_TRUE(owner_.waitFor(1));
    ASSERT_TRUE(owner_.reports.back().success);
    const auto firstPage = dao.books();
    ASSERT_EQ(firstPage.size(), 18);
    failNext(BSMoreBooksDAO::kBookRelateFunction, "1");
    dao.fetchMoreData();
    ASSERT_TRUE(owner_.waitFor(2));
    EXPECT_FALSE(owner_.reports.back().success);
    EXPECT_EQ(owner_.reports.back().userInfo.value(QStringLiteral("code")).toLongLong(), 1);
    // The code is the one entry handed on. The books already loaded stay as they were.
    EXPECT_EQ(owner_.reports.back().userInfo.size(), 1);
    EXPECT_EQ(dao.books().size(), 18);
    // Cleared after the failure so that the retry is the one call left to look at.
    ASSERT_TRUE(server_.clearRequestLog());
    dao.fetchMoreData();
    ASSERT_TRUE(owner_.waitFor(3));
    EXPECT_TRUE(owner_.reports.back().success);
    EXPECT_EQ(dao.books().size(), 36);
    const auto calls = logOf(BSMoreBooksDAO::kBookRelateFunction);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front()
                  .value(QStringLiteral("body"))
                  .toMap()
                  .value(QStringLiteral("page"))
                  .toLongLong(),
              2);
    // The second page follows the first without a gap or a repeat.
    QSet<qint64> ids;
    for (const auto& book : dao.books()) {
        ids.insert(book->bookID());
    }
    // 18 and 18 books with distinct ids make 36; a repeated book would leave the set smaller than
    // the list.
    EXPECT_EQ(ids.size(), 36);
}

TEST_F(StoreModelRequests, AReplyWithoutListOrTotalEndsTheList) {
    BSMoreBooksDAO dao(10, {}, QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction));
    dao.setPagePara(QString::fromLatin1(BSMoreBooksDAO::kPageParameter));
    dao.setDelegate(&owner_);
    replyNext(BSMoreBooksDAO::kBookRelateFunction, R"({"code": "0", "resultList": null})");
    dao.fetchData();
    ASSERT_TRUE(owner_.waitFor(1));
    EXPECT_TRUE(owner_.reports.back().success);
    EXPECT_TRUE(dao.books().isEmpty());
    // Without totalPage the count is 0, so no page lies ahead and the list ends after a reply that
    // still counts as a success.
    EXPECT_EQ(dao.pageCount(), 0);
    EXPECT_FALSE(dao.hasMore());
}

} // namespace storemodelrequeststest
