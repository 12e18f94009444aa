/*
 * Checks how QVBaseDAO pages through a list, using a small subclass that fetches over a channel
 * from a loopback server. fetchData() marks the object as loading and starts the request; the
 * channel answers through httpRequest(), which updates the paging state and tells the DAO's own
 * delegate. The tests wait on an Owner for those calls, then compare the page number, the rows and
 * what the server was asked.
 */
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVHttpRequestDelegate.h"
#include "src/net/QVRequestSetupModel.h"

#include "platform/core/Json.h"

#include "tests/net-api/NetApiTestSupport.h"

#include <gtest/gtest.h>

namespace qvbasedaotest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;

namespace {

// A paged list the way the app's data-access objects fetch one.
class PagedDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    PagedDAO() { channel_->setDelegate(this); }
    // The channel is held by shared pointer and may outlive this object, so it is stopped and
    // detached before the members go.
    ~PagedDAO() override {
        channel_->cancel();
        channel_->setDelegate(nullptr);
    }

    void fetchData() override {
        // Set before the start, so that a fetchMoreData() made while this request is out does
        // nothing.
        setLoadingData(true);
        channel_->startRequestWithFunctionId(
            QStringLiteral("boughtBooks"),
            QVariantMap{{QStringLiteral("currentPage"), currentPage()},
                        {QStringLiteral("pageSize"), pageSize()}});
    }
    void reloadData() override {
        QVBaseDAO::reloadData();
        // Makes the next good reply replace the rows instead of adding to them. A failed reply
        // leaves the flag set, so the replacement waits for the next success.
        refresh_ = true;
        channel_->cancel();
    }
    void httpRequest(QVHttpRequest&, const QVariantMap& reply) override {
        setLoadingData(false);
        if (refresh_) {
            dataArr().clear();
            refresh_ = false;
        }
        setPageCount(reply.value(QStringLiteral("totalPage")).toLongLong());
        // Needs the page count set just above. Page 1 of 2 gives true and page 2 of 2 gives false;
        // a reply without "totalPage" counts as 0 pages, so false.
        setHasMore(currentPage() < pageCount());
        dataArr().append(reply.value(QStringLiteral("items")).toList());
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    }
    void httpRequest(QVHttpRequest&, const QVariant&, const NetError& error) override {
        // Cleared on failure too, or later calls for more would be ignored as if a request were
        // still out.
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFailDAO(*this, {{QStringLiteral("code"), error.code}});
        }
    }

private:
    std::shared_ptr<QVHttpRequest> channel_ = QVHttpRequest::create();
    bool refresh_ = false;
};

struct Owner : DAODelegate {
    int finished = 0;
    std::vector<QVariantMap> failures;
    std::optional<QVariantMap> lastInfo;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& info) override {
        ++finished;
        lastInfo = info;
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& info) override { failures.push_back(info); }
};

// Reads the page number from the JSON in the "body" form field. Gives -1 when there is no such
// field and 0 when the JSON lacks "currentPage", so neither passes for a real page.
qint64 askedPage(const Server::Request& request) {
    for (const auto& [key, value] : request.formFields()) {
        if (key == u"body") {
            return platform::Json::parseObject(value.toUtf8())
                .value.value(QStringLiteral("currentPage"))
                .toLongLong();
        }
    }
    return -1;
}

} // namespace

TEST(QVBaseDAO, Defaults) {
    const QVBaseDAO dao;
    EXPECT_EQ(dao.currentPage(), 1);
    EXPECT_EQ(dao.pageSize(), 20);
    EXPECT_EQ(dao.pageCount(), 0);
    // A DAO that has not fetched yet does not report itself as empty, though it holds no rows.
    EXPECT_FALSE(dao.isEmpty());
    EXPECT_FALSE(dao.hasMore());
    EXPECT_FALSE(dao.loadingData());
}

TEST(QVBaseDAO, PagingReloadAndTheLastPage) {
    Server server;
    // Must be a named variable: the guard restores the old root when it is destroyed, and each
    // request below needs the new one.
    const auto root = netapi::serverRoot(server);
    server.setReplies(QStringLiteral("/client.action"),
                      {json(R"({"code":"0","totalPage":2,"items":[1,2]})"),
                       json(R"({"code":"0","totalPage":2,"items":[3]})"),
                       json(R"({"code":"0","totalPage":2,"items":[9]})")});
    Owner owner;
    PagedDAO dao;
    dao.setDelegate(&owner);

    dao.fetchData();
    dao.fetchMoreData(); // loading: nothing happens
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.finished == 1; }));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(dao.hasMore());

    dao.fetchMoreData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.finished == 2; }));
    EXPECT_EQ(dao.currentPage(), 2);
    EXPECT_FALSE(dao.hasMore()); // "totalPage" equals the current page
    EXPECT_EQ(dao.dataArr(), (QVariantList{1, 2, 3}));

    dao.fetchMoreData(); // no more pages: nothing happens
    netapi::settle();
    EXPECT_EQ(server.requests().size(), 2);

    dao.reloadData();
    EXPECT_EQ(dao.currentPage(), 1);
    EXPECT_TRUE(dao.dataArr().isEmpty());
    dao.fetchData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.finished == 3; }));
    const QList<Server::Request> sent = server.requests();
    // The three requests ask for pages 1, 2 and 1 again: the reload went back to the start.
    EXPECT_EQ(askedPage(sent[0]), 1);
    EXPECT_EQ(askedPage(sent[1]), 2);
    EXPECT_EQ(askedPage(sent[2]), 1);
    EXPECT_EQ(dao.dataArr(), QVariantList{9});
    dao.setDelegate(nullptr);
}

TEST(QVBaseDAO, AFailedPageKeepsItsNumberAndTellsTheCode) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReplies(
        QStringLiteral("/client.action"),
        {json(R"({"code":"0","totalPage":3,"items":[1]})"), json(R"({"code":"52"})")});
    Owner owner;
    PagedDAO dao;
    dao.setDelegate(&owner);
    dao.fetchData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.finished == 1; }));
    dao.fetchMoreData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.failures.size() == 1; }));
    // The failed page is not rolled back to 1.
    EXPECT_EQ(dao.currentPage(), 2);
    EXPECT_FALSE(dao.loadingData());
    EXPECT_EQ(owner.failures.front().value(QStringLiteral("code")), 52);
    // Hands the map to didFinishDAO() without a request or a wait, so it can be checked at once.
    dao.refreshWithUserInfo({{QStringLiteral("k"), 1}});
    EXPECT_EQ(owner.lastInfo, (QVariantMap{{QStringLiteral("k"), 1}}));
    dao.setDelegate(nullptr);
}

} // namespace qvbasedaotest
