/*
 * Carries coin top-ups from the store's payment queue to the community server: it buys the product
 * of a rule, pairs each purchase with a rule id and posts the receipt with that id. Purchased
 * transactions wait in purchasedTransactions_ and pass through verifyTransaction, which recharges,
 * asks the user, hands over to IAPManager, or logs and drops. recharging_ and asking_ form a gate
 * that lets one purchase through at a time; whoever opens it again must start the next. The state
 * belongs to the owner in userPin_, and followOwner swaps it on a change of login. Apart from the
 * rule map and the instance slot it has no lock, so it relies on its callers sharing one thread.
 */
#include "src/commerce/payment/WalletKitObserver.h"

#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/WalletKitLogFailedTransaction.h"
#include "src/data/UserPinProvider.h"
#include "src/net/NetError.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/crypto/Base64.h"
#include "platform/sdk/store/PaymentQueue.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

#include <mutex>

using platform::store::PaymentQueue;
using platform::store::PaymentTransaction;
using platform::store::TransactionPtr;

namespace {

constexpr char kRuleTypeKey[] = "rule_type";
constexpr int kTopUpRuleType = 2;
constexpr char kRulesKey[] = "rules";
constexpr char kRuleIDKey[] = "id";
constexpr char kProductIDKey[] = "app_store_product_id";
constexpr char kBalanceKey[] = "balance";
constexpr char kRuleIDField[] = "rule_id";
constexpr char kReceiptField[] = "receipt_data";

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The same purchase: the same object, or the same provider id once it has one (the queue
// hands out new objects after a restart).
bool sameTransaction(const TransactionPtr& a, const TransactionPtr& b) {
    // Two different objects that both lack an id count as different purchases; taking empty ids as
    // equal would drop one of them from the queue.
    return a == b || (a && b && !a->transactionIdentifier().isEmpty() &&
                      a->transactionIdentifier() == b->transactionIdentifier());
}

// Values become text, so a number 12 reads as "12". One with no text form becomes an empty string,
// which the rule lookups treat as no rule.
QMap<QString, QString> textMap(const QVariantMap& map) {
    QMap<QString, QString> texts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QVariantMap variantMap(const QMap<QString, QString>& map) {
    QVariantMap variants;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        variants.insert(it.key(), it.value());
    }
    return variants;
}

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Kept for the life of the process and never destroyed at its exit: it observes the payment
// queue, whose own instance may be gone by then. Only the tests' reset deletes it.
std::unique_ptr<WalletKitObserver>& instanceSlot() {
    static auto* instance = new std::unique_ptr<WalletKitObserver>();
    return *instance;
}

} // namespace

// The product → rule map, read by the App Store purchase manager and merged on the background
// queue: every read and merge holds its lock. Loaded from its file on first use.
struct WalletKitObserver::RuleMap {
    std::mutex mutex;
    bool loaded = false;
    QMap<QString, QString> rules;
    // Fixed when the observer is built; unlike the failure log's path it does not follow a later
    // change of the support directory.
    const QString path =
        QDir(platform::Paths::applicationSupportRoot()).filePath(latin1(kRuleMapFile));

    void loadLocked() {
        if (!loaded) {
            loaded = true;
            rules = textMap(platform::PropertyList::readFile(path).toMap());
        }
    }
    // Returns a copy, so callers can search it without the lock while a merge runs on the
    // background queue.
    QMap<QString, QString> snapshot() {
        const std::lock_guard lock(mutex);
        loadLocked();
        return rules;
    }
    // Adds and overwrites; the file is written whole, and only when something changed.
    void merge(const QMap<QString, QString>& incoming) {
        const std::lock_guard lock(mutex);
        loadLocked();
        bool changed = false;
        for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
            // value() gives an empty string for a missing key too, so contains() is needed to let
            // a new product with an empty rule id count as a change.
            if (rules.value(it.key()) != it.value() || !rules.contains(it.key())) {
                rules.insert(it.key(), it.value());
                changed = true;
            }
        }
        if (changed) {
            platform::Paths::ensureDirectory(QFileInfo(path).absolutePath());
            platform::PropertyList::writeFile(variantMap(rules), path);
        }
    }
};

// ---- Creation ----

WalletKitObserver& WalletKitObserver::sharedInstance() {
    // Stays null unless this call creates the observer. A nested or concurrent call finds the slot
    // filled and returns the same object, possibly before it has joined the payment queue.
    WalletKitObserver* made = nullptr;
    {
        const std::lock_guard lock(instanceMutex());
        std::unique_ptr<WalletKitObserver>& instance = instanceSlot();
        if (instance) {
            return *instance;
        }
        instance.reset(new WalletKitObserver());
        made = instance.get();
    }
    // Outside the lock: joining the queue reports the unfinished transactions at once, and
    // what they reach may ask for the observer again.
    PaymentQueue::defaultQueue().addTransactionObserver(made);
    made->fetchRulesOnce();
    return *made;
}

// The observer is moved out under the lock but destroyed after its release, because the destructor
// calls into the payment queue.
void WalletKitObserver::resetSharedInstance() {
    std::unique_ptr<WalletKitObserver> dropped;
    {
        const std::lock_guard lock(instanceMutex());
        dropped = std::move(instanceSlot());
    }
}

WalletKitObserver::WalletKitObserver()
    : userPin_(ownerPin())
    , ruleMap_(std::make_shared<RuleMap>()) {
    setObjectName(QStringLiteral("WalletKitObserver"));
    // Needs userPin_ already set: the saved pairs of transaction id and rule id are stored under a
    // key for each owner.
    ruleIDsInfo_ =
        textMap(platform::UserDefaults::standard().dictionaryForKey(transactionMapKey(userPin_)));
    platform::NotificationCenter::defaultCenter().addObserver(
        latin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onDidLogInZOZuru(); }, this);
}

// The payment queue was given a raw pointer, so it has to drop it before the object goes. Network
// replies and dialogs still open hold a QPointer and find it null.
WalletKitObserver::~WalletKitObserver() {
    PaymentQueue::defaultQueue().removeTransactionObserver(this);
    if (productsRequest_) {
        productsRequest_->cancel();
    }
}

// Asks the server only while the stored map is empty; once it has entries, newer rules arrive
// solely through handleRXPayRules.
void WalletKitObserver::fetchRulesOnce() {
    if (!ruleMap_->snapshot().isEmpty()) {
        return;
    }
    QPointer<WalletKitObserver> self(this);
    ZODOdevCommunityClient::defaultClient().GET(
        latin1(kRulesResource), {{latin1(kRuleTypeKey), kTopUpRuleType}},
        [self](const QVariant& reply) {
            if (self) {
                self->handleRXPayRules(reply.toMap());
            }
        },
        // Left for the wallet and profile pages, which pass every rules reply they get.
        {});
}

// ---- The wallet owner ----

QString WalletKitObserver::ownerPin() {
    // An empty pin stands for nobody logged in. It is a valid owner here, with its own saved map,
    // and recharge then names the device instead of a user.
    return UserPinProvider::loggedIn() ? UserPinProvider::current() : QString();
}

QString WalletKitObserver::transactionMapKey(const QString& pin) {
    return latin1(kTransactionMapPrefix) + pin;
}

// Keeps one marker per product and owner: product "coin6" and pin "anna" give "coin6anna", and
// logged out it is plain "coin6".
QString WalletKitObserver::productMarkerKey(const QString& productID, const QString& pin) {
    return productID + pin;
}

void WalletKitObserver::onDidLogInZOZuru() {
    followOwner();
}

// A login or a logout: the queue of the former owner is dropped and the payment queue reports
// the unfinished transactions again, now judged by the new owner's map, so a top-up of the
// former owner is never credited to the new one without asking.
void WalletKitObserver::followOwner() {
    // Returns at once for an unchanged owner, so buying and refreshing can call it each time in
    // case a login change was not announced.
    const QString pin = ownerPin();
    if (pin == userPin_) {
        return;
    }
    userPin_ = pin;
    // The former owner's pairs need no saving here, because each insert into ruleIDsInfo_ is
    // followed by persistRuleIDsInfo under the key of that time.
    purchasedTransactions_.clear();
    // Voids an open question: its buttons compare asking_ with their own transaction and then do
    // nothing. recharging_ is left alone, since the call under way still ends in its handlers and
    // clears it there.
    asking_.reset();
    ruleIDsInfo_ =
        textMap(platform::UserDefaults::standard().dictionaryForKey(transactionMapKey(pin)));
    // Joining the queue again makes it report every unfinished transaction (and ask the
    // provider for undelivered ones). Done on a later turn: this may run inside the queue's own
    // report, while it walks its observers.
    QPointer<WalletKitObserver> self(this);
    platform::DispatchQueue::main()->async([self] {
        if (self) {
            PaymentQueue& queue = PaymentQueue::defaultQueue();
            queue.removeTransactionObserver(self.data());
            queue.addTransactionObserver(self.data());
        }
    });
}

// Writes under the key of the present userPin_, so the map and the pin must change together, as in
// followOwner. A pair that is not saved would turn a known top-up into a question after a restart.
void WalletKitObserver::persistRuleIDsInfo() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setDictionary(variantMap(ruleIDsInfo_), transactionMapKey(userPin_));
    defaults.synchronize();
}

// ---- Rules ----

QMap<QString, QString> WalletKitObserver::rxPayRuleIDsInfo() const {
    return ruleMap_->snapshot();
}

// False for a null transaction, and also for a coin product whose rule has not been stored yet.
bool WalletKitObserver::isRXCoinTransaction(const TransactionPtr& transaction) const {
    return transaction && ruleMap_->snapshot().contains(transaction->payment().productIdentifier);
}

void WalletKitObserver::handleRXPayRules(const QVariantMap& reply) {
    // The block holds the shared map rather than the observer, so a merge under way can finish
    // after the observer is gone.
    const std::shared_ptr<RuleMap> map = ruleMap_;
    platform::DispatchQueue::global()->async([map, reply] {
        const QVariantList rules = reply.value(latin1(kRulesKey)).toList();
        if (rules.isEmpty()) {
            return;
        }
        QMap<QString, QString> incoming;
        for (const QVariant& entry : rules) {
            const QVariantMap rule = entry.toMap();
            const QVariant product =
                ObjectForKeyReturnNil::objectForKeyNotNull(rule, latin1(kProductIDKey));
            if (product.toString().isEmpty()) {
                continue;
            }
            // Going through a 64-bit integer gives an id one spelling, so "007" and 7 both end as
            // "7" and merge sees no false change. If a product appears twice in the reply, the
            // later rule wins.
            incoming.insert(product.toString(),
                            QString::number(ObjectForKeyReturnNil::objectForKeyDefaultZero(
                                                rule, latin1(kRuleIDKey))
                                                .toLongLong()));
        }
        map->merge(incoming);
    });
}

// ---- Buying ----

void WalletKitObserver::buyRXCoin(const WalletRule& rule) {
    if (rule.iapProductID().isEmpty()) {
        return;
    }
    // Comes before the purchase so that the marker and the transaction's pair are stored under the
    // present owner.
    followOwner();
    currentRule_ = rule;
    if (productsRequest_) {
        // A late answer to the earlier request would otherwise be taken for the new rule, as the
        // response handler looks only at currentRule_.
        productsRequest_->cancel();
    }
    productsRequest_ =
        std::make_unique<platform::store::ProductsRequest>(QSet<QString>{rule.iapProductID()});
    productsRequest_->setDelegate(this);
    productsRequest_->start();
}

void WalletKitObserver::productsRequestDidReceiveResponse(
    platform::store::ProductsRequest&, const QList<platform::store::Product>& products,
    const QStringList&) {
    // An unknown product id gives an empty list. One id was requested, so the first product is the
    // one to buy.
    if (products.isEmpty() || !currentRule_) {
        postCannotBuy({});
        return;
    }
    platform::ProgressHud::showWithStatus(utf8(kWaitingForPayment),
                                          platform::ProgressHud::MaskType::Clear);
    PaymentQueue::defaultQueue().addPayment(
        platform::store::Payment{products.first().productIdentifier});
}

void WalletKitObserver::productsRequestDidFail(platform::store::ProductsRequest&,
                                               const QString& errorDescription) {
    postCannotBuy(errorDescription);
}

// No payment follows: the rule is let go, so no later transaction is taken for it.
void WalletKitObserver::postCannotBuy(const QString& errorDescription) {
    QVariantMap userInfo;
    if (currentRule_) {
        userInfo.insert(latin1(kRuleUserInfoKey), QVariant::fromValue(*currentRule_));
    }
    if (!errorDescription.isEmpty()) {
        userInfo.insert(latin1(kErrorUserInfoKey), errorDescription);
    }
    // Cleared before the post, and after the rule was copied into userInfo, so a listener that
    // starts another purchase from this notification keeps its new rule.
    currentRule_.reset();
    platform::NotificationCenter::defaultCenter().post(latin1(kCannotBuyNotification),
                                                       static_cast<QObject*>(this), userInfo);
}

// The transaction must not be null. The match is by product id alone, because the payment is
// created with nothing that names the rule.
bool WalletKitObserver::isCurrentRuleProduct(const TransactionPtr& transaction) const {
    return currentRule_ && transaction->payment().productIdentifier == currentRule_->iapProductID();
}

// ---- The payment queue ----

void WalletKitObserver::paymentQueueUpdatedTransactions(PaymentQueue&,
                                                        const QList<TransactionPtr>& transactions) {
    for (const TransactionPtr& transaction : transactions) {
        if (!transaction) {
            continue;
        }
        switch (transaction->transactionState()) {
        case PaymentTransaction::State::Purchasing:
            transactionPurchasing(transaction);
            break;
        case PaymentTransaction::State::Purchased:
            transactionPurchased(transaction);
            break;
        case PaymentTransaction::State::Failed:
            transactionFailed(transaction);
            break;
        case PaymentTransaction::State::Restored:
        case PaymentTransaction::State::Deferred:
            break;
        }
    }
}

void WalletKitObserver::transactionPurchasing(const TransactionPtr& transaction) {
    // A new payment is also the occasion to retry older purchases that are still unfinished.
    refreshTransactions();
    if (platform::ProgressHud::isVisible()) {
        platform::ProgressHud::showWithStatus(utf8(kPaying),
                                              platform::ProgressHud::MaskType::Clear);
    }
    // Saves the rule before the outcome is known. If the app ends before the purchase is reported,
    // currentRule_ is lost, but verifyTransaction can still offer this marker as the candidate.
    if (isCurrentRuleProduct(transaction)) {
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.setString(currentRule_->ruleIDString(),
                           productMarkerKey(transaction->payment().productIdentifier, userPin_));
        defaults.synchronize();
    }
}

void WalletKitObserver::transactionPurchased(const TransactionPtr& transaction) {
    // The pair must exist before verifyTransaction looks for it: with current rule "5" and
    // transaction "T1", ruleIDsInfo_ gets "T1" → "5" and no question is asked. Letting the rule go
    // keeps a later purchase of the same product from taking it. Without an identifier there is no
    // key, so nothing is paired.
    if (isCurrentRuleProduct(transaction) && !transaction->transactionIdentifier().isEmpty()) {
        ruleIDsInfo_.insert(transaction->transactionIdentifier(), currentRule_->ruleIDString());
        persistRuleIDsInfo();
        currentRule_.reset();
    }
    enqueue(transaction);
    verifyTransaction(transaction);
}

void WalletKitObserver::transactionFailed(const TransactionPtr& transaction) {
    PaymentQueue::defaultQueue().finishTransaction(transaction);
    platform::ProgressHud::dismiss();
    // A failed or cancelled payment ends the rule's purchase: the next one starts afresh.
    if (isCurrentRuleProduct(transaction)) {
        currentRule_.reset();
    }
}

// The queue's reports and refreshTransactions can both offer the same purchase; a second offer
// changes nothing and the first keeps its place.
void WalletKitObserver::enqueue(const TransactionPtr& transaction) {
    for (const TransactionPtr& queued : purchasedTransactions_) {
        if (sameTransaction(queued, transaction)) {
            return;
        }
    }
    purchasedTransactions_.append(transaction);
}

void WalletKitObserver::refreshTransactions() {
    followOwner();
    // The loop walks its own list, since verifying a transaction can lead to calls that finish
    // transactions in the payment queue.
    const QList<TransactionPtr> transactions = PaymentQueue::defaultQueue().transactions();
    for (const TransactionPtr& transaction : transactions) {
        if (!transaction ||
            transaction->transactionState() != PaymentTransaction::State::Purchased) {
            continue;
        }
        // Without a receipt there is nothing to post: the purchase is logged, stays unfinished in
        // the payment queue and does not enter the local one.
        if (transaction->transactionReceipt().isEmpty()) {
            WalletKitLogFailedTransaction(transaction);
            continue;
        }
        // Queued first and then offered: while the gate is closed verifyTransaction returns at
        // once, and the purchase waits for its turn.
        enqueue(transaction);
        verifyTransaction(transaction);
    }
}

// ---- Verification ----

void WalletKitObserver::verifyTransaction(const TransactionPtr& transaction) {
    // One recharge call, or one question, at a time; the others wait in the queue.
    if (recharging_ || asking_ || !transaction) {
        return;
    }
    if (transaction->transactionReceipt().isEmpty()) {
        WalletKitLogFailedTransaction(transaction);
        platform::ProgressHud::dismiss();
        removeTransactionAndContinue(transaction);
        return;
    }
    // A saved pair names the rule of this very transaction, so it goes to the server without a
    // question.
    const QString ruleID = ruleIDsInfo_.value(transaction->transactionIdentifier());
    if (!ruleID.isEmpty()) {
        recharge(transaction, ruleID);
        return;
    }
    const QString productID = transaction->payment().productIdentifier;
    // The marker holds the rule this owner last began to buy for the product; the shared map knows
    // only one rule per product. With marker "5" and map "3" the user is asked about "5". Either
    // is only a guess for this transaction, hence the question.
    QString candidate =
        platform::UserDefaults::standard().stringForKey(productMarkerKey(productID, userPin_));
    if (candidate.isEmpty()) {
        candidate = rxPayRuleIDsInfo().value(productID);
    }
    if (!candidate.isEmpty()) {
        askAboutLostRule(transaction, candidate);
        return;
    }
    // No rule is known for the product, so it is not treated as a top-up and the App Store
    // purchase manager takes it over.
    IAPManager::sharedInstance().transactionPurchased(transaction);
    removeTransactionAndContinue(transaction);
}

// Clear recharging_ or asking_ before calling this, or verifyTransaction returns at once and the
// waiting purchases stand still. It does not finish the transaction in the payment queue.
void WalletKitObserver::removeTransactionAndContinue(const TransactionPtr& transaction) {
    purchasedTransactions_.removeIf([&transaction](const TransactionPtr& queued) {
        return sameTransaction(queued, transaction);
    });
    if (!purchasedTransactions_.isEmpty()) {
        verifyTransaction(purchasedTransactions_.first());
    }
}

void WalletKitObserver::recharge(const TransactionPtr& transaction, const QString& ruleID) {
    // Closes the gate until the reply; both the success handler and rechargeFailed have to open it
    // again.
    recharging_ = true;
    QVariantMap fields{
        {latin1(kRuleIDField), ruleID},
        {latin1(kReceiptField), platform::Base64::encode(transaction->transactionReceipt())}};
    if (userPin_.isEmpty()) {
        fields.insert(latin1(ZODOdevCommunityClient::kDeviceIdKey), ZODOdevUtils::uuid());
    } else {
        fields.insert(latin1(ZODOdevCommunityClient::kUserNameKey), userPin_);
    }
    QPointer<WalletKitObserver> self(this);
    ZODOdevCommunityClient::defaultClient().POST(
        latin1(kRechargeResource), fields,
        [self, transaction](const QVariant& reply) {
            if (!self) {
                return;
            }
            const QVariant balance =
                ObjectForKeyReturnNil::objectForKeyNotNull(reply.toMap(), latin1(kBalanceKey));
            // A reply without a balance does not prove the credit, so it takes the failure path
            // with code -1 and the transaction stays unfinished.
            if (!balance.isValid()) {
                self->rechargeFailed(transaction, {QString::fromLatin1(ZODOdevAPIErrorDomain), -1,
                                                   utf8(kNoBalanceText)});
                return;
            }
            RXExtention::showSuccessWithStatusDuration(utf8(kRechargeSucceeded), kSuccessSeconds);
            // The value under this key is the balance as a double here, while the cannot-buy
            // notification puts a WalletRule under the same key.
            platform::NotificationCenter::defaultCenter().post(
                latin1(kDidFinishTransactionNotification), static_cast<QObject*>(self.data()),
                {{latin1(kRuleUserInfoKey), balance.toDouble()}});
            // A purchased top-up is finished only here, after the server has returned a balance;
            // until then the payment queue keeps it and can report it again.
            PaymentQueue::defaultQueue().finishTransaction(transaction);
            self->recharging_ = false;
            self->removeTransactionAndContinue(transaction);
        },
        [self, transaction](const NetError& error, const QVariant&) {
            if (self) {
                self->rechargeFailed(transaction, error);
            }
        });
}

// The transaction stays unfinished: the next refresh, or the queue's next report, sends it
// again.
void WalletKitObserver::rechargeFailed(const TransactionPtr& transaction, const NetError& error) {
    // The code becomes part of the logged record, so the same purchase failing once with -1 and
    // once with another code is kept as two failures.
    WalletKitLogFailedTransaction(transaction, {{latin1(kRechargeErrorKey), error.code}});
    platform::ProgressHud::dismiss();
    recharging_ = false;
    // Taking the failed purchase out of the local queue gives the next one its turn instead of
    // repeating the same call at once.
    removeTransactionAndContinue(transaction);
}

void WalletKitObserver::askAboutLostRule(const TransactionPtr& transaction,
                                         const QString& candidate) {
    // Closes the gate until a button is pressed or the owner changes; the transaction keeps its
    // place in the local queue meanwhile.
    asking_ = transaction;
    QPointer<WalletKitObserver> self(this);
    // An answer counts only while the observer still asks about this transaction (a change of
    // owner drops the question).
    const auto stillAsking = [self, transaction] { return self && self->asking_ == transaction; };
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        utf8(kLostRuleTitle), utf8(kLostRuleText),
        QVToastButtonItem{utf8(kLostRuleNo),
                          [self, transaction, stillAsking] {
                              if (!stillAsking()) {
                                  return;
                              }
                              // On a refusal the transaction leaves the local queue but is not
                              // finished, so a later refresh can ask again.
                              self->asking_.reset();
                              self->removeTransactionAndContinue(transaction);
                          }},
        QVToastButtonItem{utf8(kLostRuleYes), [self, transaction, candidate, stillAsking] {
                              if (!stillAsking()) {
                                  return;
                              }
                              // Has to be cleared first, or verifyTransaction below would return
                              // at once. With the pair saved, that call finds the rule by
                              // transaction id and recharges, and a retry after a failed recharge
                              // does not ask again.
                              self->asking_.reset();
                              self->ruleIDsInfo_.insert(transaction->transactionIdentifier(),
                                                        candidate);
                              self->persistRuleIDsInfo();
                              self->verifyTransaction(transaction);
                          }});
    dialog->show();
}
