#pragma once
// What the wallet tests share: a store server of the case's own with the in-app purchase store
// paying through its provider, the wallet screen on a stage, what the observer posted, and
// reads of the server's wallets and of the calls it saw.

#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/WalletKitLogFailedTransaction.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/commerce/payment/WalletVC.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/store/PaymentQueue.h"

#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/commerce/payment/PaymentTestSupport.h"
#include "tests/support/StoreKitLoopback.h"

#include <vector>

namespace wallettest {

using paymenttest::settle;
using paymenttest::text;

// The seeded top-up rules of the store server: id, product, cost and credit.
inline constexpr char kSixProduct[] = "kora_6";
inline constexpr char kThirtyProduct[] = "kora_30";

// Lets the background work (rule merges, the failure log) and the main thread's replies end.
inline bool drain() {
    return testsupport::waitUntil(
        [] {
            testsupport::processEvents();
            return platform::DispatchQueue::globalQueuesIdle();
        },
        15000);
}

// What the top-up observer posted, in order.
class ObserverEvents {
public:
    ObserverEvents() {
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {WalletKitObserver::kDidFinishTransactionNotification,
                                 WalletKitObserver::kCannotBuyNotification}) {
            center.addObserver(
                QString::fromLatin1(name), nullptr,
                [this](const platform::Notification& n) { events.push_back(n); }, &owner_);
        }
    }
    std::vector<platform::Notification> events;
    // The balances of the credited top-ups, in order.
    std::vector<double> credited() const {
        std::vector<double> balances;
        for (const platform::Notification& n : events) {
            if (n.name == QLatin1String(WalletKitObserver::kDidFinishTransactionNotification)) {
                balances.push_back(
                    n.userInfo.value(QString::fromLatin1(WalletKitObserver::kRuleUserInfoKey))
                        .toDouble());
            }
        }
        return balances;
    }

private:
    QObject owner_;
};

// A store server with the store layer paying through it.
struct WalletServer : paymenttest::PaymentServer {
    WalletServer()
        : storeKit(store) {}

    // The balance of this device's wallet (a visitor) or of `userName`'s.
    double balance(const QString& userName = {}) {
        const QVariantMap reply =
            store
                .hook("GET", QStringLiteral("/pay/wallet"),
                      {{userName.isEmpty() ? QStringLiteral("device_id")
                                           : QStringLiteral("user_name"),
                        userName.isEmpty() ? ZODOdevUtils::uuid() : userName}})
                .json;
        return reply.value(QStringLiteral("balance")).toDouble();
    }
    // The recharge calls the server answered, oldest first (their form fields).
    QList<QVariantMap> recharges() const { return sent(QStringLiteral("/pay/recharge")); }
    // The unfinished transactions of the payment queue.
    static QList<platform::store::TransactionPtr> unfinished() {
        return platform::store::PaymentQueue::defaultQueue().transactions();
    }

    testsupport::StoreKitLoopback storeKit;
};

// A seeded rule as the observer is given it.
inline WalletRule seededRule(qint64 id, const char* product) {
    return WalletRule(
        QVariantMap{{QStringLiteral("id"), id},
                    {QStringLiteral("app_store_product_id"), QString::fromLatin1(product)}});
}
inline WalletRule sixRule() {
    return seededRule(1, kSixProduct);
}

// A case with a store server and the store layer of its own; what the HUD and the background
// queue still hold is let go at the end.
class WalletCase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.isRunning()); }
    void TearDown() override {
        platform::ProgressHud::dismiss();
        drain();
    }
    static WalletKitObserver& observer() { return WalletKitObserver::sharedInstance(); }

    WalletServer server_;
};

// The app killed and started again: the observer, the purchase manager and the payment queue
// go; what they kept on disk stays.
inline void restartPurchases() {
    WalletKitObserver::resetSharedInstance();
    IAPManager::resetSharedInstance();
    platform::store::PaymentQueue::reset();
    WalletKitFailureLog::resetShared();
}

} // namespace wallettest
