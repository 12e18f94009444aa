#pragma once
// What the feed row tests share: the device of one case, and the JSON objects the store server
// answers as a signed-in reader gets them.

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

namespace feedtestsupport {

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
        query.addQueryItem(QString::fromLatin1(name), QStringLiteral("feedtest"));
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

} // namespace feedtestsupport
