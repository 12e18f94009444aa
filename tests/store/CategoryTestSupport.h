#pragma once
// What the category tests share: the store pages' fixture (store server, device, window,
// clock-driven waits), replies set for one category request, the app's stored replies on or
// off, and the process's last tree refresh forgotten around each test.

#include "tests/store/StoreRootTestSupport.h"

#include "src/app/AppManager.h"
#include "src/app/ScreenFactory.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/BookstoreCacheManager.h"
#include "src/store/StoreScreenFactory.h"

#include "platform/components/ProgressHud.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/Reachability.h"

namespace categorytest {

using storepages::settle;
using storepages::text;
using storepages::waitFor;

class CategoryTest : public storepages::StorePagesTest {
protected:
    void SetUp() override {
        StorePagesTest::SetUp();
        BookstoreCacheManager::sharedInstance().setClassificationLastRefreshTime(0);
        ASSERT_TRUE(server_.clearRequestLog());
    }
    void TearDown() override {
        StorePagesTest::TearDown();
        ScreenFactory::install(nullptr);
        AppManager::sharedManager().setMyCache(nullptr);
        platform::Reachability::shared().setOverride(std::nullopt);
        BookstoreCacheManager::sharedInstance().setClassificationLastRefreshTime(0);
        platform::ProgressHud::dismiss();
    }

    // What `function` answers for `id` (the platform for the tree, the category for books,
    // none for the pictures) from now on: `json`, a whole reply.
    void setReply(const char* function, std::optional<qint64> id, const QByteArray& json) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("function"), QString::fromLatin1(function)},
            {QStringLiteral("reply"), QString::fromUtf8(json)}};
        if (id) {
            fields.append({QStringLiteral("id"), QString::number(*id)});
        }
        const auto reply = server_.hook("POST", QStringLiteral("/store/category"), fields);
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // The next call of `function` answers `json` without the server handling it.
    void replyNextWith(const char* function, const QByteArray& json) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("body")},
                                        {QStringLiteral("body"), QString::fromUtf8(json)}}));
    }
    // The next call of `function` fails with the connection dropped (code 1 after the
    // channel's attempts) or with a server code.
    void dropNext(const char* function, int times = 3) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("drop")},
                                        {QStringLiteral("times"), QString::number(times)}}));
    }
    // The sort key of the last request `channel` sent, as the app built it: the server's log
    // hides the values of keys whose names end in "Key".
    static qint64 sentSortKey(const QVHttpRequest& channel) {
        return channel.requestModel() ? channel.requestModel()
                                            ->params()
                                            .toMap()
                                            .value(QStringLiteral("sortKey"))
                                            .toLongLong()
                                      : -1;
    }
    // The page of the last request `channel` sent, as the app built it (a request the server
    // failed on purpose is logged without its body).
    static qint64 sentPage(const QVHttpRequest& channel) {
        return channel.requestModel() ? channel.requestModel()
                                            ->params()
                                            .toMap()
                                            .value(QStringLiteral("currentPage"))
                                            .toLongLong()
                                      : -1;
    }
    // The app's screens as the app makes them, the store's included.
    static void useStoreScreens() {
        ScreenFactory::install(std::make_shared<StoreScreenFactory>());
    }
    static bool hudShows(const char* utf8) {
        return platform::ProgressHud::isVisible() &&
               platform::ProgressHud::sharedView()->status() == text(utf8);
    }
};

} // namespace categorytest
