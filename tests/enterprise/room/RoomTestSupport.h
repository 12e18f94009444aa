#pragma once
// What the reading-room tests share: one store server per suite with its seeded organisations,
// a signed-in member, hooks that set an organisation's modules and contents, the request log
// read by function, and waits that move the test clock while no request is on its way.

#include "src/data/UserPinProvider.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/net/CookieStore.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace roomtest {

inline constexpr qint64 kStar = 1001;
inline constexpr qint64 kPine = 1002;
inline constexpr char kStarMember[] = "starmember";
inline constexpr char kPineMember[] = "pinemember";
inline constexpr char kHarborMember[] = "harbormember";
inline constexpr char kSoloReader[] = "soloreader";
inline constexpr char kModuleData[] = "getTobModuleData";
inline constexpr char kModuleList[] = "getTobLibraryModules";
inline constexpr int kDropAttempts = 5;

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitUntilWithClock(
        done, [] { testsupport::testClock().advance(50); }, timeoutMs);
}

inline QString json(const QVariant& value) {
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// A module of a module list.
inline QVariantMap module(qint64 kind, const QString& name = {}, bool withdrawn = false) {
    return {{QStringLiteral("moduleId"), kind},
            {QStringLiteral("moduleName"), name},
            {QStringLiteral("yn"), withdrawn ? 1 : 0}};
}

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

class Reader : public UserPinProvider {
public:
    explicit Reader(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }

private:
    QString pin_;
};

// Each case has a store server of its own: the app's address of the server is put back between
// cases.
class RoomTest : public ::testing::Test {
public:
    testsupport::StoreServer& server() const { return *server_; }

protected:
    void SetUp() override {
        server_ = std::make_unique<testsupport::StoreServer>();
        // A fresh server: the organisations' modules are as seeded at the first start.
        ASSERT_TRUE(server().isRunning()) << server().startError().toStdString();
        signIn(text(kStarMember));
        server().clearRequestLog();
    }

    // The app's session for that account; a visitor for "".
    void signIn(const QString& userName) {
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(std::make_shared<Reader>(userName));
        if (userName.isEmpty()) {
            return;
        }
        const QList<QNetworkCookie> cookies =
            QNetworkCookie::parseCookies(server().signIn(userName));
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server().httpsUrl());
    }

    // The organisation's module list from now on.
    void setModules(qint64 company, const QVariantList& modules) {
        const auto reply = server().hook("POST", QStringLiteral("/enterprise/modules"),
                                         {{QStringLiteral("company_id"), QString::number(company)},
                                          {QStringLiteral("modules"), json(modules)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // The content of the organisation's module of that kind from now on; nothing: none.
    void setData(qint64 company, qint64 kind, const std::optional<QVariantMap>& data) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("company_id"), QString::number(company)},
            {QStringLiteral("moduleId"), QString::number(kind)}};
        if (data) {
            fields.append({QStringLiteral("data"), json(*data)});
        }
        const auto reply = server().hook("POST", QStringLiteral("/enterprise/module-data"), fields);
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // The next `times` requests of `function` fail in that way ("drop", "nonjson", "hold" or a
    // reply code). A dropped request fails every attempt of the HTTP client's retry budget.
    void fault(const char* function, const QString& kind, int times = 1) {
        if (kind == u"drop") {
            times *= kDropAttempts;
        }
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("function"), QString::fromLatin1(function)},
            {QStringLiteral("times"), QString::number(times)}};
        bool isCode = false;
        kind.toInt(&isCode);
        if (isCode) {
            fields.append(
                {{QStringLiteral("kind"), QStringLiteral("code")}, {QStringLiteral("code"), kind}});
        } else {
            fields.append({QStringLiteral("kind"), kind});
        }
        ASSERT_TRUE(server().queueFault(fields));
    }
    // How many replies the server holds now.
    int held() const {
        return server()
            .hook("GET", QStringLiteral("/held"))
            .json.value(QStringLiteral("held"))
            .toInt();
    }
    // The bodies of the calls of `function` the server saw, in order.
    QList<QVariantMap> calls(const char* function) const {
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap call = entry.toMap();
            if (call.value(QStringLiteral("functionId")).toString() == QLatin1String(function)) {
                found << call.value(QStringLiteral("body")).toMap();
            }
        }
        return found;
    }

private:
    std::unique_ptr<testsupport::StoreServer> server_;
};

} // namespace roomtest
