#pragma once
// Buys books and subscription cards directly as store products, and restores books bought that
// way earlier. It asks the store for the product, adds the payment, collects the purchased
// transactions (those reported within 0.1 s of each other go as one batch), has their receipts
// checked by the order service, finishes the accepted ones and records them in buyed_iap, and
// tells the person the outcome in dialogs. Transactions the service did not accept stay
// unfinished in the payment queue, which reports them again at the next start. Wallet top-ups
// are the wallet observer's: they are left alone here, but a failed or cancelled payment of any
// product is told here. One for the process, made on first use. Main thread.

#include "src/commerce/payment/IAPProductsRequest.h"
#include "src/commerce/payment/InAppPurchase.h"
#include "src/commerce/payment/VerifyIAPTransaction.h"

#include "platform/sdk/store/PaymentTransaction.h"
#include "platform/sdk/store/Product.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

struct IAPModel;

class IAPManager : public QObject,
                   public IAPProductsRequestDelegate,
                   public InAppPurchaseDelegate,
                   public VerifyIAPTransactionDelegate {
    Q_OBJECT

public:
    using Transactions = QList<platform::store::TransactionPtr>;

    // Dialog texts.
    static constexpr char kPurchaseWaiting[] = "购买时间可能较长，请耐心等待";
    static constexpr char kRestoreWaiting[] = "正在找回已购图书...";
    static constexpr char kTransacting[] = "正在进行交易...";
    static constexpr char kVerifying[] = "正在验证交易...";
    static constexpr char kInvalidProduct[] = "无效产品，购买失败！";
    static constexpr char kNotSupported[] = "应用内购买未开启！";
    static constexpr char kPurchaseFailed[] = "购买失败，请稍后重试哈～";
    static constexpr char kPurchaseCancelled[] = "您已取消购买！";
    static constexpr char kPurchaseSucceededTitled[] = "%1\n       购买成功！";
    static constexpr char kPurchaseSucceeded[] = "购买成功！";
    static constexpr char kPurchaseRefused[] = "购买%1";
    static constexpr char kPurchaseRefusedNoMessage[] = "购买失败";
    static constexpr char kParamErrorTitled[] = "     %1\n验证参数异常，请重试！";
    static constexpr char kParamError[] = "验证参数异常，请重试！";
    static constexpr char kVerifyFailedTitled[] = "     %1\n购买验证失败，请重试！";
    static constexpr char kVerifyFailed[] = "购买验证失败，请重试！";
    static constexpr char kNothingToRestore[] = "没有更多可找回的图书！";
    static constexpr char kRestoredCount[] = "成功找回%1本图书！";
    static constexpr char kRestoreFailed[] = "找回图书失败，请重试找回！";
    static constexpr char kRestoreVerifyFailed[] = "找回图书验证失败，请重试找回！";
    static constexpr char kOK[] = "确定";
    // The refusal text under a product of the refusal map.
    static constexpr char kRefusalMessageKey[] = "msg";
    // Extra keys of the failure log's records.
    static constexpr char kLogFailMapKey[] = "qv-api-failMap";
    static constexpr char kLogParamErrorMapKey[] = "qv-api-paramErrorMap";
    static constexpr char kLogErrorKey[] = "qv-api-error";
    static constexpr char kLogEmptyMaps[] = "no successMap, checkErrorMap or paramErrorMap";
    // How long purchased transactions are collected into one batch.
    static constexpr qint64 kCollectMs = 100;

    // Made on first use: the manager, its products request, its verifier, and the payment
    // queue's observer, which starts observing then.
    static IAPManager& sharedInstance();
    // Drops the manager and the observer (tests).
    static void resetSharedInstance();
    // Makes the restore of the store-purchase list ("找回已购") this manager's.
    static void installIntoApp();
    ~IAPManager() override;

    // Only makes the manager.
    void initIAP();
    // Shows the waiting dialog and asks the store for the product.
    void requestPurchaseWithProductID(const QString& productId);
    // Logged in: restores; otherwise posts QVMsgUserNeedLogin.
    void requestRestoreCompletedTransactions();
    // Takes a purchased transaction into verification (top-ups excepted); the wallet observer
    // hands over each purchased transaction that is not a top-up.
    void transactionPurchased(const platform::store::TransactionPtr& transaction);

    void startPurchaseWithProductID(const QString& productId);
    void restoreCompletedTransactions();

    // State, read by tests and the screens' owners.
    const std::optional<platform::store::Product>& purchasingProduct() const {
        return purchasingProduct_;
    }
    const Transactions& restoredProducts() const { return restoredProducts_; }
    const Transactions& purchasedProducts() const { return purchasedProducts_; }
    IAPProductsRequest& productRequest() { return *productRequest_; }
    VerifyIAPTransaction& verifyIAPTransaction() { return *verifyIAPTransaction_; }
    bool isInAppPurchasing() const { return isInAppPurchasing_; }

    // The waiting dialog (text and spinner, no time limit; a text update only while it shows),
    // the result dialog (the text as its title, one "确定" that closes it), and the restore's
    // result dialog, whose "确定" also posts QVMsgIAPRestoreFinished. Each result first hides
    // the waiting dialog.
    void showAlertWithInfo(const QString& info);
    void updateAlertInfo(const QString& info);
    void hideAlert();
    void showAlertInfo(const QString& info);
    void showRestoreResult(const QString& info);

    // The result texts: with the product's title where it has one.
    static QString purchaseSucceededText(const QString& title);
    static QString paramErrorText(const QString& title);
    static QString verifyFailedText(const QString& title);
    // "购买" and the refusal's message, or "购买失败" without one.
    static QString purchaseRefusedText(const QVariant& message);
    static QString restoredCountText(qint64 count);

    // Every recorded purchase of the device.
    static std::vector<std::shared_ptr<IAPModel>> purchasedBooks();
    // The product ids whose book id no recorded purchase has.
    static QStringList filtPurchased(const std::vector<std::shared_ptr<IAPModel>>& purchased,
                                     const QStringList& verifiySuccessIDs);
    // Records one purchase per product id, from the first transaction of that product.
    static void
    saveVerifyedTransactionsWithAllTransactions(const Transactions& transactions,
                                                const QStringList& verifySuccessPotductIDs);

    // ---- The products request's, the observer's and the verifier's reports ----
    void productsRequest(IAPProductsRequest& request,
                         const QList<platform::store::Product>& products) override;
    void productsRequest(IAPProductsRequest& request, const QStringList& invalidProducts) override;
    void productsRequestFailed(IAPProductsRequest& request, const QString& error) override;
    void inAppPurchase(InAppPurchase& purchase, const platform::store::TransactionPtr& transaction,
                       IAPTransactionState state) override;
    void inAppPurchaseRestoreCompletedTransactionsFinished(InAppPurchase& purchase) override;
    void inAppPurchaseRestoreCompletedTransactionsFailed(
        InAppPurchase& purchase, const platform::store::PaymentError& error) override;
    void notSupportInAppPurchase(InAppPurchase& purchase) override;
    void verifyIAPTransactionFinished(VerifyIAPTransaction& verifier,
                                      const Transactions& transactions,
                                      const std::optional<QVariantMap>& verifiySuccess,
                                      const std::optional<QVariantMap>& verifyFail,
                                      const std::optional<QVariantMap>& paramError) override;
    void verifyIAPTransactionFailed(VerifyIAPTransaction& verifier, const QString& error) override;

private:
    IAPManager();
    // Joins the payment queue's observer once the instance is in place.
    void start();

    void purchaseWithProduct(const platform::store::Product& product);
    void transacting(const platform::store::TransactionPtr& transaction);
    void transactionFailed(const platform::store::TransactionPtr& transaction);
    void transactionsRestored();
    // The 0.1 s step: sends the collected batch unless a later transaction took over.
    void collectPurchased(const Transactions& snapshot);

    void handlPurchaseTransactions(const Transactions& transactions,
                                   const std::optional<QVariantMap>& verifiySuccess,
                                   const std::optional<QVariantMap>& verifyFail,
                                   const std::optional<QVariantMap>& paramError);
    void handlRestoreTransactions(const Transactions& transactions,
                                  const std::optional<QVariantMap>& verifiySuccess);

    // The purchasing product's title, empty without one.
    QString purchasingTitle() const;
    void removePurchased(const Transactions& transactions);

    std::optional<platform::store::Product> purchasingProduct_;
    Transactions restoredProducts_;
    Transactions purchasedProducts_;
    std::unique_ptr<IAPProductsRequest> productRequest_;
    std::unique_ptr<VerifyIAPTransaction> verifyIAPTransaction_;
    bool isInAppPurchasing_ = false;
};
