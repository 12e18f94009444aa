#pragma once
// The store server's login service under test: a client on its plain HTTP port and the
// login hooks by name.

#include "tests/store-server/LoginServiceClient.h"
#include "tests/store-server/StoreServerFixture.h"

namespace storeservertest {

class LoginServiceTest : public StoreServerTest {
protected:
    static constexpr char kSeedAccount[] = "zozuru";
    static constexpr char kSeedPassword[] = "zozuru-1234";
    static constexpr char kSeedPhone[] = "13800138000";

    void SetUp() override {
        StoreServerTest::SetUp();
        server().hook("DELETE", QStringLiteral("/login/queue"));
    }

    static LoginServiceClient service() { return LoginServiceClient(server().httpUrl()); }
    static testsupport::StoreServer::HookReply hook(const QByteArray& method, const char* path,
                                                    const Fields& fields = {}) {
        return server().hook(method, QString::fromLatin1(path), fields);
    }
    // A new account with a name unique to the test.
    static QString addAccount(const QString& prefix, const QString& password,
                              const QString& phone = {}) {
        const QString name =
            prefix +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Fields fields{{"account", name}, {"password", password}};
        if (!phone.isEmpty()) {
            fields.append({"phone", phone});
        }
        EXPECT_TRUE(hook("POST", "/login/accounts", fields).ok());
        return name;
    }
    // The log entries of one path, oldest first.
    static QVariantList logOf(const QString& path) {
        QVariantList entries;
        for (const QVariant& entry : server().requestLog()) {
            if (entry.toMap().value(QStringLiteral("path")).toString() == path) {
                entries.append(entry);
            }
        }
        return entries;
    }
};

} // namespace storeservertest
