/*
 * Drives a direct store purchase or a restore up to its result dialog, as the delegate of a
 * products request, a payment observer and a receipt verifier. Purchased transactions gather in
 * purchasedProducts_ until a 100 ms step sends them to the verifier; restored ones gather in
 * restoredProducts_ and go to the same verifier when the restore ends. The verifier's answer
 * therefore serves both lists, and whichever is non-empty decides which outcome code runs. The
 * isInAppPurchasing_ flag records that the shared waiting dialog was put up here, and guards its
 * updates and its hiding.
 */
#include "src/commerce/payment/IAPManager.h"

#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/commerce/payment/WalletKitLogFailedTransaction.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/data/IAPModel.h"
#include "src/data/RXDBManager.h"
#include "src/library/IAPRestorer.h"
#include "src/net/ServerReply.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVInfoDialog.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/store/PaymentQueue.h"

#include <QtCore/QPointer>

#include <mutex>

using platform::store::PaymentQueue;
using platform::store::PaymentTransaction;
using platform::store::Product;
using platform::store::TransactionPtr;

namespace {

// The dialog texts contain Chinese characters and need UTF-8 decoding; the ASCII keys and
// notification names go through fromLatin1 instead.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A function-local static is built on the first call, so the lock does not depend on the order in
// which globals are initialised.
std::mutex& managerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Kept for the life of the process and never destroyed at its exit: it observes the payment
// queue, whose own instance may be gone by then. Only the tests' reset deletes it.
std::unique_ptr<IAPManager>& managerInstance() {
    static auto* instance = new std::unique_ptr<IAPManager>();
    return *instance;
}

// The store-purchase list's restore, done by the manager.
class IAPManagerRestorer : public IAPRestorer {
public:
    // The manager is looked up at each call instead of being stored, so an installed restorer
    // holds no pointer that a reset could leave dangling.
    void requestRestoreCompletedTransactions() override {
        IAPManager::sharedInstance().requestRestoreCompletedTransactions();
    }
};

// One transaction, whether the queue hands out the same object again or a new one for it.
bool sameTransaction(const TransactionPtr& a, const TransactionPtr& b) {
    if (a == b) {
        return true;
    }
    // Two transactions that both lack an identifier do not match through their empty texts; for
    // them only the same object counts.
    return a && b && !a->transactionIdentifier().isEmpty() &&
           a->transactionIdentifier() == b->transactionIdentifier();
}

bool holds(const IAPManager::Transactions& transactions, const TransactionPtr& transaction) {
    return std::any_of(transactions.begin(), transactions.end(), [&](const TransactionPtr& held) {
        return sameTransaction(held, transaction);
    });
}

QString productID(const TransactionPtr& transaction) {
    return transaction ? transaction->payment().productIdentifier : QString();
}

bool isTopUp(const TransactionPtr& transaction) {
    return WalletKitObserver::sharedInstance().isRXCoinTransaction(transaction);
}

QString mapText(const QVariantMap& map) {
    return QString::fromUtf8(platform::Json::serialize(map).value);
}

// The first purchase a transaction stands for: its original when it is a restore.
const PaymentTransaction& firstPurchase(const PaymentTransaction& transaction) {
    const auto original = transaction.originalTransaction();
    return original ? *original : transaction;
}

} // namespace

IAPManager& IAPManager::sharedInstance() {
    IAPManager* made = nullptr;
    {
        // The lock covers only the lookup and the creation. std::mutex is not recursive, so a
        // nested sharedInstance() call during start() would deadlock if the lock were still held
        // there.
        const std::lock_guard lock(managerMutex());
        std::unique_ptr<IAPManager>& instance = managerInstance();
        if (instance) {
            return *instance;
        }
        // The constructor is private, which std::make_unique could not reach.
        instance.reset(new IAPManager());
        made = instance.get();
    }
    // The observer reports the unfinished transactions when it joins the queue; the wallet
    // observer may ask for the manager while it hears them, so the instance is in place first.
    made->start();
    return *made;
}

void IAPManager::resetSharedInstance() {
    // Declared first so that it outlives both locked blocks: the manager is destroyed when the
    // function returns, outside the lock and after the payment observer's reset.
    std::unique_ptr<IAPManager> dropped;
    {
        const std::lock_guard lock(managerMutex());
        if (managerInstance()) {
            managerInstance()->hideAlert();
        }
    }
    {
        const std::lock_guard lock(managerMutex());
        dropped = std::move(managerInstance());
    }
    InAppPurchase::resetSharedInstance();
}

void IAPManager::installIntoApp() {
    IAPRestorer::install(std::make_unique<IAPManagerRestorer>());
}

IAPManager::IAPManager()
    : productRequest_(std::make_unique<IAPProductsRequest>())
    , verifyIAPTransaction_(std::make_unique<VerifyIAPTransaction>()) {
    productRequest_->setDelegate(this);
    verifyIAPTransaction_->setDelegate(this);
}

IAPManager::~IAPManager() {
    // The helpers were given a plain pointer to this manager, so it is withdrawn before the object
    // goes.
    productRequest_->setDelegate(nullptr);
    verifyIAPTransaction_->setDelegate(nullptr);
    InAppPurchase* purchase = InAppPurchase::instanceIfMade();
    // The observer may be gone already, or may report to someone else by now; only a delegate that
    // is still this manager is cleared.
    if (purchase && purchase->delegate() == this) {
        purchase->setDelegate(nullptr);
    }
}

void IAPManager::start() {
    InAppPurchase& purchase = InAppPurchase::sharedInstance(this);
    // Setting the delegate explicitly makes this manager the receiver, whatever sharedInstance
    // does with its argument when the observer already exists.
    purchase.setDelegate(this);
}

void IAPManager::initIAP() {
    sharedInstance();
}

void IAPManager::requestPurchaseWithProductID(const QString& productId) {
    startPurchaseWithProductID(productId);
}

void IAPManager::requestRestoreCompletedTransactions() {
    if (UserManager::sharedUserManager().isLoggedIn()) {
        restoreCompletedTransactions();
    } else {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    }
}

void IAPManager::startPurchaseWithProductID(const QString& productId) {
    // The dialog goes up before the request, because it sets isInAppPurchasing_, and the callbacks
    // for an invalid product or a failed request speak only while that flag is set.
    showAlertWithInfo(text(kPurchaseWaiting));
    productRequest_->startRequestProductWithProductID(productId);
}

void IAPManager::restoreCompletedTransactions() {
    // Leftovers of an earlier restore would otherwise be sent to the verifier together with this
    // one's transactions.
    restoredProducts_.clear();
    InAppPurchase::sharedInstance().restoreCompletedTransactions();
    showAlertWithInfo(text(kRestoreWaiting));
}

// ---- Buying ----

void IAPManager::productsRequest(IAPProductsRequest&, const QList<Product>& products) {
    // A purchase asks for a single product id, so the first product is the one to pay for; an
    // empty list is ignored here.
    if (!products.isEmpty()) {
        purchaseWithProduct(products.first());
    }
}

void IAPManager::productsRequest(IAPProductsRequest&, const QStringList& invalidProducts) {
    if (!invalidProducts.isEmpty() && isInAppPurchasing_) {
        showAlertInfo(text(kInvalidProduct));
    }
}

void IAPManager::productsRequestFailed(IAPProductsRequest&, const QString&) {
    // The waiting dialog would otherwise stay with nothing left to end it.
    if (isInAppPurchasing_) {
        showAlertInfo(text(kPurchaseFailed));
    }
}

void IAPManager::purchaseWithProduct(const Product& product) {
    // Kept until the verification ends: its title goes into the result dialog, and its id picks
    // the message out of the refusal map.
    purchasingProduct_ = product;
    InAppPurchase::sharedInstance().purchaseWithProduct(product);
}

void IAPManager::notSupportInAppPurchase(InAppPurchase&) {
    showAlertInfo(text(kNotSupported));
}

void IAPManager::inAppPurchase(InAppPurchase&, const TransactionPtr& transaction,
                               IAPTransactionState state) {
    switch (state) {
    case IAPTransactionState::Purchasing:
        transacting(transaction);
        break;
    case IAPTransactionState::Purchased:
        transactionPurchased(transaction);
        break;
    case IAPTransactionState::Failed:
        transactionFailed(transaction);
        break;
    case IAPTransactionState::Restored:
        // Restored transactions are only collected here, once each even when reported twice; they
        // are sent when the queue reports the end of the restore.
        if (!holds(restoredProducts_, transaction)) {
            restoredProducts_.append(transaction);
        }
        break;
    case IAPTransactionState::Cancelled:
        showAlertInfo(text(kPurchaseCancelled));
        break;
    }
}

void IAPManager::transacting(const TransactionPtr&) {
    updateAlertInfo(text(kTransacting));
}

void IAPManager::transactionFailed(const TransactionPtr&) {
    showAlertInfo(text(kPurchaseFailed));
}

// ---- Collecting purchased transactions ----

void IAPManager::transactionPurchased(const TransactionPtr& transaction) {
    if (!transaction) {
        return;
    }
    // The same purchase can arrive from the payment observer and from the wallet observer. It is
    // stored once, but each arrival still schedules a step of its own below.
    if (!holds(purchasedProducts_, transaction) && !isTopUp(transaction)) {
        purchasedProducts_.append(transaction);
    }
    // The copy fixes what the list held at this moment, so the later step can tell whether more
    // transactions have arrived since.
    const Transactions snapshot = purchasedProducts_;
    updateAlertInfo(text(kVerifying));
    // QPointer turns null when the manager is destroyed, so a step that fires after a reset does
    // nothing.
    const QPointer<IAPManager> self(this);
    platform::Clock::current().schedule(
        kCollectMs,
        [self, snapshot] {
            if (self) {
                self->collectPurchased(snapshot);
            }
        },
        this);
}

void IAPManager::collectPurchased(const Transactions& snapshot) {
    // A transaction that arrived since this step was scheduled has its own, later step.
    if (purchasedProducts_.isEmpty() || snapshot.isEmpty() ||
        purchasedProducts_.last() != snapshot.last()) {
        return;
    }
    Transactions batch;
    Transactions withoutReceipt;
    for (const TransactionPtr& transaction : snapshot) {
        if (isTopUp(transaction)) {
            continue;
        }
        // transactionPurchased turns null away before the snapshot is taken, so the entries can be
        // dereferenced without a check.
        if (!transaction->transactionReceipt().isEmpty()) {
            batch.append(transaction);
        } else {
            WalletKitLogFailedTransaction(transaction);
            withoutReceipt.append(transaction);
        }
    }
    // Nothing can check a purchase without a receipt: it leaves the collection (still
    // unfinished in the queue), so it is not taken for a verified one later.
    removePurchased(withoutReceipt);
    const Transactions& running = verifyIAPTransaction_->verifyingTransactions();
    // The comparison ignores order: with A and B under check, a batch [B, A] is the same one,
    // while [A, B, C] differs in size and is sent.
    const bool sameAsRunning =
        batch.size() == running.size() &&
        std::all_of(batch.begin(), batch.end(),
                    [&](const TransactionPtr& transaction) { return holds(running, transaction); });
    // Two empty lists also compare as equal; the second condition lets that case fall through to
    // the branch that hides the dialog.
    if (sameAsRunning && !batch.isEmpty()) {
        // The wallet observer hands over the purchases the queue reported here too: the batch
        // already under check is not sent a second time.
        return;
    }
    if (!batch.isEmpty()) {
        verifyIAPTransaction_->startVerifyTransactionWithTransactions(batch);
    } else if (verifyIAPTransaction_->verifyingTransactions().isEmpty()) {
        // No check runs that would end the waiting dialog.
        hideAlert();
    }
}

// ---- Outcome of a verification ----

void IAPManager::verifyIAPTransactionFinished(VerifyIAPTransaction&,
                                              const Transactions& transactions,
                                              const std::optional<QVariantMap>& verifiySuccess,
                                              const std::optional<QVariantMap>& verifyFail,
                                              const std::optional<QVariantMap>& paramError) {
    hideAlert();
    // One answer may concern both lists, so these are two separate tests, and each handler
    // finishes only transactions that its own list holds.
    if (!purchasedProducts_.isEmpty()) {
        handlPurchaseTransactions(transactions, verifiySuccess, verifyFail, paramError);
    }
    if (!restoredProducts_.isEmpty()) {
        handlRestoreTransactions(transactions, verifiySuccess);
    }
    // Accepted or not, answered transactions leave the collection, so a refused one does not
    // travel along in the next batch. This comes last because the handlers still look the
    // transactions up in purchasedProducts_.
    removePurchased(transactions);
}

void IAPManager::handlPurchaseTransactions(const Transactions& transactions,
                                           const std::optional<QVariantMap>& verifiySuccess,
                                           const std::optional<QVariantMap>& verifyFail,
                                           const std::optional<QVariantMap>& paramError) {
    const QVariantMap success = verifiySuccess.value_or(QVariantMap());
    const QVariantMap refused = verifyFail.value_or(QVariantMap());
    const QVariantMap params = paramError.value_or(QVariantMap());
    const QString title = purchasingTitle();
    // A non-empty success map takes precedence, and the other maps are read only without it. If P1
    // is accepted and P2 refused, P1 is finished and recorded, the success text is shown, and P2
    // stays unfinished in the queue.
    if (!success.isEmpty()) {
        for (const TransactionPtr& transaction : transactions) {
            if (holds(purchasedProducts_, transaction) &&
                success.contains(productID(transaction))) {
                // Finishing tells the queue that the purchase is settled, so it waits until the
                // service has accepted this product id.
                PaymentQueue::defaultQueue().finishTransaction(transaction);
                removePurchased({transaction});
            }
        }
        saveVerifyedTransactionsWithAllTransactions(transactions, success.keys());
        const QString info = purchaseSucceededText(title);
        if (UserManager::sharedUserManager().isLoggedIn()) {
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(QVMsgUserChangeZestCard));
        }
        showAlertInfo(info);
    } else {
        QString info;
        // Logs just the transactions whose product the given map names, so one map's text is not
        // attached to purchases it says nothing about.
        const auto logEach = [&](const QVariantMap& map, const QVariantMap& extra) {
            for (const TransactionPtr& transaction : transactions) {
                if (holds(purchasedProducts_, transaction) &&
                    map.contains(productID(transaction))) {
                    WalletKitLogFailedTransaction(transaction, extra);
                }
            }
        };
        if (!refused.isEmpty()) {
            // A batch the queue reported by itself has no purchasing product. The lookup then
            // normally yields an empty map, and the dialog falls back to the text without a
            // message.
            const QString productId =
                purchasingProduct_ ? purchasingProduct_->productIdentifier : QString();
            const QVariant message = platform::Json::objectForKeyNotNull(
                refused.value(productId).toMap(), QString::fromLatin1(kRefusalMessageKey));
            info = purchaseRefusedText(message);
            logEach(refused, {{QString::fromLatin1(kLogFailMapKey), mapText(refused)}});
        }
        // Tested after the refusals, so when both maps are filled the parameter text replaces the
        // refusal text in the dialog, while both are logged.
        if (!params.isEmpty()) {
            info = paramErrorText(title);
            logEach(params, {{QString::fromLatin1(kLogParamErrorMapKey), mapText(params)}});
        }
        if (refused.isEmpty() && params.isEmpty()) {
            // An answer that accepts and refuses nothing: the batch stays unfinished for the
            // next start, and the log keeps what happened.
            info = text(kVerifyFailed);
            for (const TransactionPtr& transaction : transactions) {
                WalletKitLogFailedTransaction(
                    transaction, {{QString::fromLatin1(kLogErrorKey), text(kLogEmptyMaps)}});
            }
        }
        showAlertInfo(info);
    }
    // Cleared after either outcome; otherwise a later batch reported by the queue would be
    // announced under this product's title.
    purchasingProduct_.reset();
}

void IAPManager::saveVerifyedTransactionsWithAllTransactions(
    const Transactions& transactions, const QStringList& verifySuccessPotductIDs) {
    for (const QString& productId : verifySuccessPotductIDs) {
        const auto found = std::find_if(
            transactions.begin(), transactions.end(),
            [&](const TransactionPtr& transaction) { return productID(transaction) == productId; });
        // An accepted id that no transaction of this batch carries leaves nothing to record.
        if (found == transactions.end()) {
            continue;
        }
        // A restore is recorded with the identifier and date of the original purchase, not those
        // of the restoring transaction.
        const PaymentTransaction& purchase = firstPurchase(**found);
        auto model = std::make_shared<IAPModel>();
        model->bookID = IAPProductsRequest::bookIDOfProductID(productId);
        model->transactionID = purchase.transactionIdentifier();
        // Stored as seconds since 1970 with the milliseconds as a fraction: 1500000000250 ms
        // becomes 1500000000.25. A missing date is stored as 0.
        model->transactionDate =
            purchase.transactionDate().isValid()
                ? double(purchase.transactionDate().toMSecsSinceEpoch()) / 1000.0
                : 0.0;
        RXDBManager::sharedInstance().addBuyedIAPWithIAPModel(model);
    }
}

// ---- Restoring ----

void IAPManager::inAppPurchaseRestoreCompletedTransactionsFinished(InAppPurchase&) {
    if (!restoredProducts_.isEmpty()) {
        transactionsRestored();
    } else {
        showAlertInfo(text(kNothingToRestore));
    }
}

void IAPManager::inAppPurchaseRestoreCompletedTransactionsFailed(
    InAppPurchase&, const platform::store::PaymentError&) {
    showAlertInfo(text(kRestoreFailed));
}

void IAPManager::transactionsRestored() {
    // No collecting step is needed, since the list is complete once the restore has ended. The
    // waiting dialog stays up until the verifier answers.
    verifyIAPTransaction_->startVerifyTransactionWithTransactions(restoredProducts_);
}

void IAPManager::handlRestoreTransactions(const Transactions& transactions,
                                          const std::optional<QVariantMap>& verifiySuccess) {
    const QVariantMap success = verifiySuccess.value_or(QVariantMap());
    if (success.isEmpty()) {
        showAlertInfo(text(kNothingToRestore));
    } else {
        // Worked out before anything is saved; afterwards each accepted product would count as
        // known. With three accepted products and one already recorded, two are saved and the
        // dialog reports 2.
        const QStringList newProducts = filtPurchased(purchasedBooks(), success.keys());
        for (const TransactionPtr& transaction : transactions) {
            if (holds(restoredProducts_, transaction)) {
                PaymentQueue::defaultQueue().finishTransaction(transaction);
            }
        }
        saveVerifyedTransactionsWithAllTransactions(transactions, newProducts);
        showRestoreResult(newProducts.isEmpty() ? text(kNothingToRestore)
                                                : restoredCountText(newProducts.size()));
    }
    // A list left filled would make the answer to a later purchase run the restore handling as
    // well.
    restoredProducts_.clear();
}

std::vector<std::shared_ptr<IAPModel>> IAPManager::purchasedBooks() {
    return RXDBManager::sharedInstance().allBuyedIAPs();
}

// Compares book ids rather than product ids, because records store only the book id. Null records
// are skipped, and the result keeps the order of the accepted ids.
QStringList IAPManager::filtPurchased(const std::vector<std::shared_ptr<IAPModel>>& purchased,
                                      const QStringList& verifiySuccessIDs) {
    QStringList fresh;
    for (const QString& productId : verifiySuccessIDs) {
        const QString bookID = IAPProductsRequest::bookIDOfProductID(productId);
        const bool known = std::any_of(purchased.begin(), purchased.end(), [&](const auto& model) {
            return model && model->bookID == bookID;
        });
        if (!known) {
            fresh.append(productId);
        }
    }
    return fresh;
}

// ---- Verification failed ----

void IAPManager::verifyIAPTransactionFailed(VerifyIAPTransaction& verifier, const QString& error) {
    hideAlert();
    if (!purchasedProducts_.isEmpty()) {
        const QString title = purchasingTitle();
        const QString info = verifyFailedText(title);
        // A copy, so logging and removal work on the same transactions even if the verifier
        // changes its own list meanwhile.
        const Transactions batch = verifier.verifyingTransactions();
        for (const TransactionPtr& transaction : batch) {
            WalletKitLogFailedTransaction(
                transaction,
                {{QString::fromLatin1(kLogErrorKey),
                  error.isEmpty() ? QString::fromLatin1(VerifyIAPTransaction::kNoReplyError)
                                  : error}});
        }
        // The batch leaves the collection without being finished, so it remains in the payment
        // queue.
        removePurchased(batch);
        showAlertInfo(info);
        purchasingProduct_.reset();
    }
    if (!restoredProducts_.isEmpty()) {
        // Emptied here for the same reason as after a successful answer: the next verification
        // must not take these for its own.
        restoredProducts_.clear();
        showAlertInfo(text(kRestoreVerifyFailed));
    }
}

// ---- Dialogs ----

void IAPManager::showAlertWithInfo(const QString& info) {
    isInAppPurchasing_ = true;
    QVInfoDialog& dialog = QVInfoDialog::sharedInstance();
    // The dialog is one shared object, so a visible one is taken down before it is shown again
    // with the new text.
    if (dialog.isShowing()) {
        dialog.hide();
    }
    dialog.showDialogWithInfoSecondIndicator(info, 0, true);
}

void IAPManager::updateAlertInfo(const QString& info) {
    // The queue can report transactions when no purchase was started here; the flag keeps such
    // reports from changing a dialog that someone else is showing.
    if (isInAppPurchasing_) {
        QVInfoDialog::sharedInstance().setInfo(info);
    }
}

void IAPManager::hideAlert() {
    if (isInAppPurchasing_) {
        QVInfoDialog::sharedInstance().hide();
        isInAppPurchasing_ = false;
    }
}

void IAPManager::showAlertInfo(const QString& info) {
    hideAlert();
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        info, QVToastButtonItem{text(kOK), {}}, std::nullopt));
    dialog->show();
    // A shown dialog belongs to its window.
    if (dialog->superview()) {
        // If no window took the dialog, ownership stays with the unique_ptr, which deletes it on
        // return.
        dialog.release();
    }
}

void IAPManager::showRestoreResult(const QString& info) {
    hideAlert();
    // The notification goes out when the button is pressed, not when the dialog appears. The
    // handler captures nothing, so it does not depend on the manager still existing.
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        info,
        QVToastButtonItem{text(kOK),
                          [] {
                              platform::NotificationCenter::defaultCenter().post(
                                  QString::fromLatin1(QVMsgIAPRestoreFinished));
                          }},
        std::nullopt));
    dialog->show();
    if (dialog->superview()) {
        dialog.release();
    }
}

QString IAPManager::purchaseSucceededText(const QString& title) {
    return title.isEmpty() ? text(kPurchaseSucceeded) : text(kPurchaseSucceededTitled).arg(title);
}

QString IAPManager::paramErrorText(const QString& title) {
    return title.isEmpty() ? text(kParamError) : text(kParamErrorTitled).arg(title);
}

QString IAPManager::verifyFailedText(const QString& title) {
    return title.isEmpty() ? text(kVerifyFailed) : text(kVerifyFailedTitled).arg(title);
}

QString IAPManager::purchaseRefusedText(const QVariant& message) {
    // The message comes from the server's reply and may be absent or not text, hence the check. A
    // message "已下架" gives "购买已下架".
    return ServerReply::isNonEmptyText(message) ? text(kPurchaseRefused).arg(message.toString())
                                                : text(kPurchaseRefusedNoMessage);
}

QString IAPManager::restoredCountText(qint64 count) {
    return text(kRestoredCount).arg(count);
}

QString IAPManager::purchasingTitle() const {
    return purchasingProduct_ ? purchasingProduct_->localizedTitle : QString();
}

// Matches through holds(), so a different object with the same transaction identifier is removed
// too; an empty argument removes nothing.
void IAPManager::removePurchased(const Transactions& transactions) {
    purchasedProducts_.removeIf(
        [&](const TransactionPtr& held) { return holds(transactions, held); });
}
