#pragma once
// What the tests of community post rows share: the device of a case, and a store server of the
// suite's own whose seeded entries are read as the signed-in "zozuru" gets them.

#include "src/data/RXTweetInfo.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

#include <gtest/gtest.h>

namespace postcelltest {

// The device for one case, with the app's cached device type forgotten around it.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// The object `server` answers a GET of `path` with `query` and the device fields every
// request carries, sent with `cookie`; empty (and a failure) when it answers none.
inline QVariantMap serverObject(const testsupport::StoreServer& server, const QByteArray& cookie,
                                const QString& path, QUrlQuery query) {
    QUrl url = server.httpUrl();
    url.setPath(path);
    for (const char* name : {"screen", "client", "os", "uuid", "osVersion", "clientVersion",
                             "appId", "brand", "model", "jsd"}) {
        query.addQueryItem(QString::fromLatin1(name), QStringLiteral("posttest"));
    }
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Cookie", cookie);
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 10000))
        << path.toStdString();
    const QByteArray body = reply->readAll();
    const QVariantMap answer = platform::Json::parseObject(body).value;
    EXPECT_FALSE(answer.isEmpty()) << path.toStdString() << ": " << body.toStdString();
    return answer;
}

// A suite against the seeded community entries.
class SeededEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<testsupport::StoreServer>();
        cookie_ = server_->signIn(QStringLiteral("zozuru"));
    }
    static void TearDownTestSuite() { server_.reset(); }

    // The entity dictionary of `guid`, or the reply's error object.
    static QVariantMap entity(const QString& guid) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("qv_user_name"), QStringLiteral("zozuru"));
        return serverObject(*server_, cookie_, QStringLiteral("/community/entities/") + guid,
                            query);
    }

    // The entry the server sends for `guid`; null when it sends none.
    static std::shared_ptr<RXTweetInfo> seeded(const char* guid) {
        return RXTweetInfo::initWithDict(entity(QString::fromLatin1(guid)));
    }

    static inline std::unique_ptr<testsupport::StoreServer> server_;
    static inline QByteArray cookie_;
};

} // namespace postcelltest
