#pragma once
// What the tests of community post rows share: the device of a case, and a store server of the
// suite's own whose seeded entries are read as the signed-in "zozuru" gets them.

#include "src/data/RXTweetInfo.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>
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
        QUrl url = server_->httpUrl();
        url.setPath(QStringLiteral("/community/entities/") + guid);
        QUrlQuery query;
        // The device fields every community request carries.
        for (const char* name : {"screen", "client", "os", "uuid", "osVersion", "clientVersion",
                                 "appId", "brand", "model", "jsd"}) {
            query.addQueryItem(QString::fromLatin1(name), QStringLiteral("posttest"));
        }
        query.addQueryItem(QStringLiteral("qv_user_name"), QStringLiteral("zozuru"));
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("Cookie", cookie_);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 10000))
            << guid.toStdString();
        const QByteArray body = reply->readAll();
        const QVariantMap answer = QJsonDocument::fromJson(body).toVariant().toMap();
        EXPECT_FALSE(answer.isEmpty()) << guid.toStdString() << ": " << body.toStdString();
        return answer;
    }

    // The entry the server sends for `guid`; null when it sends none.
    static std::shared_ptr<RXTweetInfo> seeded(const char* guid) {
        return RXTweetInfo::initWithDict(entity(QString::fromLatin1(guid)));
    }

    static inline std::unique_ptr<testsupport::StoreServer> server_;
    static inline QByteArray cookie_;
};

} // namespace postcelltest
