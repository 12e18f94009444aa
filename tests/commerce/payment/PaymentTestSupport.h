#pragma once
// What the payment tests share: a store server of the program's own with catalogue books of
// given prices, wallet balances, the community calls it saw, and an owner of data-access
// objects that records what it was told.

#include "src/net/QVBaseDAO.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/net/CookieStore.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace paymenttest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Records the reports of the DAOs it owns, in order.
struct Reports : DAODelegate {
    struct Report {
        bool success = false;
        QVariantMap userInfo;
    };
    std::vector<Report> reports;

    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        reports.push_back({true, userInfo.value_or(QVariantMap())});
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        reports.push_back({false, userInfo});
    }
    bool waitFor(std::size_t count) {
        return testsupport::waitUntil([&] { return reports.size() >= count; }, 15000);
    }
};

// The hooks a payment test drives on a store server it started.
class PaymentHooks {
public:
    explicit PaymentHooks(testsupport::StoreServer& store)
        : server(store) {}

    bool isRunning() const { return server.isRunning(); }

    // A catalogue book of that price (a decimal text); its id.
    qint64 book(const QString& title, const QString& price) {
        const qint64 id = server.addCatalogueBook(title, QStringLiteral("作者"));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(server
                        .hook("POST", QStringLiteral("/catalogue/price"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("price"), price}})
                        .ok());
        return id;
    }
    // The balance of this device's wallet (a visitor) or of `userName`'s.
    void setBalance(const QString& balance, const QString& userName = {}) {
        EXPECT_TRUE(server
                        .hook("POST", QStringLiteral("/account/balance"),
                              {{userName.isEmpty() ? QStringLiteral("device_id")
                                                   : QStringLiteral("user_name"),
                                userName.isEmpty() ? ZODOdevUtils::uuid() : userName},
                               {QStringLiteral("balance"), balance}})
                        .ok());
    }
    // The form fields of each call of the community path the server saw, oldest first.
    QList<QVariantMap> sent(const QString& path) const {
        QList<QVariantMap> found;
        for (const QVariant& entry : server.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString().endsWith(path)) {
                found.append(map.value(QStringLiteral("fields")).toMap());
            }
        }
        return found;
    }
    // How many calls of the gateway function the server saw.
    int functionCalls(const char* function) const {
        int count = 0;
        for (const QVariant& entry : server.requestLog()) {
            count += entry.toMap().value(QStringLiteral("functionId")).toString() ==
                     QString::fromLatin1(function);
        }
        return count;
    }
    // Holds the next reply of the community path until release().
    bool hold(const QString& path) const {
        return server.queueFault(
            {{QStringLiteral("path"), path}, {QStringLiteral("kind"), QStringLiteral("hold")}});
    }
    // The next reply of the path is this JSON text.
    bool answer(const QString& path, const QString& body) const {
        return server.queueFault({{QStringLiteral("path"), path},
                                  {QStringLiteral("kind"), QStringLiteral("body")},
                                  {QStringLiteral("body"), body}});
    }
    int release() const { return server.releaseHeld(); }
    // Whether a held request has reached the server.
    bool heldArrived() const {
        return testsupport::waitUntil(
            [&] {
                return server.hook("GET", QStringLiteral("/held"))
                           .json.value(QStringLiteral("held"))
                           .toInt() > 0;
            },
            15000);
    }

    testsupport::StoreServer& server;
};

// A store server of the test's own, with its hooks, and no cookies before or after.
struct PaymentServer : PaymentHooks {
    PaymentServer()
        : PaymentHooks(store) {
        platform::CookieStore::shared().deleteAllCookies();
    }
    ~PaymentServer() { platform::CookieStore::shared().deleteAllCookies(); }

    testsupport::StoreServer store;
};

inline QString joined(std::initializer_list<qint64> ids) {
    QStringList parts;
    for (const qint64 id : ids) {
        parts << QString::number(id);
    }
    return parts.join(u',');
}

} // namespace paymenttest
