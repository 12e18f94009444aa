#pragma once
// What the usage-log tests share: one store server for the program, a reader signed in by
// name, and the logs, settings statistics and registrations the server kept.

#include "src/data/UserPinProvider.h"

#include "platform/net/CookieStore.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace usagelogstest {

inline QString latin(const char* text) {
    return QString::fromLatin1(text);
}

inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

struct Reader : UserPinProvider {
    QString pin;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
};

class UsageLogsTest : public ::testing::Test {
public:
    static testsupport::StoreServer& server() { return *server_; }
    static void SetUpTestSuite() { server_ = new testsupport::StoreServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // The app's session for that account; "" is a visitor.
    static void signIn(const QString& userName) {
        platform::CookieStore::shared().deleteAllCookies();
        auto reader = std::make_shared<Reader>();
        reader->pin = userName;
        if (!userName.isEmpty()) {
            const QList<QNetworkCookie> cookies =
                QNetworkCookie::parseCookies(server().signIn(userName));
            ASSERT_FALSE(cookies.isEmpty());
            platform::CookieStore::shared().setCookie(cookies.first(), server().httpsUrl());
        }
        UserPinProvider::install(reader);
    }

    // A hook's list answer (GET), then the same hook emptied (DELETE).
    static QVariantList take(const char* path, const char* list) {
        const auto reply = server().hook("GET", latin(path));
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        EXPECT_TRUE(server().hook("DELETE", latin(path)).ok());
        return reply.json.value(latin(list)).toList();
    }
    // Every gateway call of that function, in order (its log entries).
    static QList<QVariantMap> calls(const char* functionId) {
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(latin("functionId")).toString() == latin(functionId)) {
                found.append(map);
            }
        }
        return found;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(server().isRunning()) << server().startError().toStdString();
        qputenv("ZOZURU_SERVER", server().httpsUrl().toString().toUtf8());
        qputenv("ZOZURU_CA_CERT", server().caCertificatePath().toUtf8());
        qputenv("ZOZURU_CPA_PUBLIC_KEY", server().cpaPublicKey().toLatin1());
        server().clearRequestLog();
        take("/usage-logs", "logs");
        take("/cpa-registrations", "registrations");
    }
    void TearDown() override {
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(nullptr);
    }

private:
    static inline testsupport::StoreServer* server_ = nullptr;
};

} // namespace usagelogstest
