#pragma once
// The wallet's top-up observer: keeps the map from in-app purchase product to top-up rule, buys
// a rule's product, watches the payment queue, sends each purchased top-up's receipt to
// "/pay/recharge" one at a time and finishes the transaction only once the server has credited
// it. It remembers the rule of each transaction per wallet owner (the logged-in user, else the
// device), so a top-up interrupted by a kill or a change of user is completed later, and asks
// before crediting a top-up whose rule it lost. Purchased transactions that are no top-ups go
// to the App Store purchase manager.
//
// Made on first use, kept for the process. Main thread, except isRXCoinTransaction() and
// handleRXPayRules(), which are safe from any thread (the rule map has its own lock).

#include "src/commerce/payment/WalletRule.h"

#include "platform/sdk/store/PaymentTransactionObserver.h"
#include "platform/sdk/store/ProductsRequest.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

struct NetError;

class WalletKitObserver : public QObject,
                          public platform::store::PaymentTransactionObserver,
                          public platform::store::ProductsRequestDelegate {
    Q_OBJECT

public:
    // Files and user-defaults keys.
    static constexpr char kRuleMapFile[] = "KRPayRuleIDsInfo";
    static constexpr char kTransactionMapPrefix[] = "qapevtuxtcaYQE";
    // Notifications posted with the observer as object, and their user-info keys.
    static constexpr char kDidFinishTransactionNotification[] =
        "Did rule finish transaction notification";
    static constexpr char kCannotBuyNotification[] = "Did rule cannot buy from store notification";
    static constexpr char kRuleUserInfoKey[] = "Store rule transaction useinfo ebookinfo key";
    static constexpr char kErrorUserInfoKey[] = "Did rule cannot buy from store useinfo err key";
    // Community paths.
    static constexpr char kRulesResource[] = "/pay/rules";
    static constexpr char kRechargeResource[] = "/pay/recharge";
    // Texts.
    static constexpr char kWaitingForPayment[] = "正在等待支付...";
    static constexpr char kPaying[] = "支付中...";
    static constexpr char kRechargeSucceeded[] = "购买成功";
    static constexpr char kLostRuleTitle[] = "提示";
    static constexpr char kLostRuleText[] = "可能有未到账的内购项，是否充值到当前账户？";
    static constexpr char kLostRuleNo[] = "否";
    static constexpr char kLostRuleYes[] = "确定";
    static constexpr char kNoBalanceText[] = "数据异常";
    static constexpr char kRechargeErrorKey[] = "rx-api";
    static constexpr double kSuccessSeconds = 2;

    static WalletKitObserver& sharedInstance();
    // Drops the instance (tests): it leaves the payment queue; the next use makes a new one.
    static void resetSharedInstance();
    ~WalletKitObserver() override;

    // ---- State ----
    // The wallet owner it works for: the logged-in user's pin, "" for the device.
    const QString& userPin() const { return userPin_; }
    // Transaction id → rule id (text) of the owner; kept in the user defaults.
    const QMap<QString, QString>& ruleIDsInfo() const { return ruleIDsInfo_; }
    // Product id → rule id (text), shared by every owner; kept in "KRPayRuleIDsInfo".
    QMap<QString, QString> rxPayRuleIDsInfo() const;
    const QList<platform::store::TransactionPtr>& purchasedTransactions() const {
        return purchasedTransactions_;
    }
    const std::optional<WalletRule>& currentRule() const { return currentRule_; }
    // Whether a recharge call runs.
    bool isRecharging() const { return recharging_; }

    // ---- Operations ----
    // Verifies the purchased, unfinished transactions of the payment queue again; one without
    // a receipt goes to the failure log.
    void refreshTransactions();
    // Asks the store for the rule's product (nothing without a product id).
    void buyRXCoin(const WalletRule& rule);
    // Whether the transaction's product is a top-up product.
    bool isRXCoinTransaction(const platform::store::TransactionPtr& transaction) const;
    // Merges the rules of a "/pay/rules" reply into the product map, on the background queue.
    void handleRXPayRules(const QVariantMap& reply);
    // One queued transaction: sends it, asks about it, or hands it on (one at a time).
    void verifyTransaction(const platform::store::TransactionPtr& transaction);
    // Takes it off the queue and verifies the next.
    void removeTransactionAndContinue(const platform::store::TransactionPtr& transaction);
    // A login: when the wallet owner changed, the queue starts over for the new one.
    void onDidLogInZOZuru();

    // The user-defaults keys of an owner's transaction map and product marker.
    static QString transactionMapKey(const QString& pin);
    static QString productMarkerKey(const QString& productID, const QString& pin);

    // ---- The payment queue and the products request ----
    void paymentQueueUpdatedTransactions(
        platform::store::PaymentQueue& queue,
        const QList<platform::store::TransactionPtr>& transactions) override;
    void productsRequestDidReceiveResponse(platform::store::ProductsRequest& request,
                                           const QList<platform::store::Product>& products,
                                           const QStringList& invalidProductIdentifiers) override;
    void productsRequestDidFail(platform::store::ProductsRequest& request,
                                const QString& errorDescription) override;

private:
    WalletKitObserver();

    // The owner the observer should work for now.
    static QString ownerPin();
    // Starts over for the current owner when it differs (a login, a logout).
    void followOwner();
    void transactionPurchasing(const platform::store::TransactionPtr& transaction);
    void transactionPurchased(const platform::store::TransactionPtr& transaction);
    void transactionFailed(const platform::store::TransactionPtr& transaction);
    void enqueue(const platform::store::TransactionPtr& transaction);
    void recharge(const platform::store::TransactionPtr& transaction, const QString& ruleID);
    void rechargeFailed(const platform::store::TransactionPtr& transaction, const NetError& error);
    void askAboutLostRule(const platform::store::TransactionPtr& transaction,
                          const QString& candidate);
    void persistRuleIDsInfo();
    void postCannotBuy(const QString& errorDescription);
    void fetchRulesOnce();
    bool isCurrentRuleProduct(const platform::store::TransactionPtr& transaction) const;

    struct RuleMap;

    QString userPin_;
    QMap<QString, QString> ruleIDsInfo_;
    std::shared_ptr<RuleMap> ruleMap_;
    QList<platform::store::TransactionPtr> purchasedTransactions_;
    std::optional<WalletRule> currentRule_;
    std::unique_ptr<platform::store::ProductsRequest> productsRequest_;
    bool recharging_ = false;
    // The transaction whose lost rule the person is being asked about.
    platform::store::TransactionPtr asking_;
};
