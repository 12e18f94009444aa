/*
 * Carries out the requests that follow a login by handing each to a request object or a shared
 * manager, and turns delegate replies back into the callbacks the caller gave. The id, profile and
 * card requests store their callback first and then start, with this object as delegate; replies
 * come in through didFinishDAO or didFailDAO, which recognise the sender by its address. Each kind
 * of request has one callback slot, so a newer call replaces the callback of an older one. Cart,
 * download, wallet and points calls go to shared managers and keep no state here.
 */
#include "src/account/AccountRequestServices.h"

#include "src/commerce/BindThumbOrdersDao.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/orders/KKOdersViewController.h"
#include "src/commerce/orders/OrderVC.h"
#include "src/commerce/orders/OrderVCForIpad.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/commerce/payment/WalletVC.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/community/people/RXUserIDDao.h"
#include "src/community/people/RXUserPublicDao.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/subscription/SyncAnonymousZestCardDAO.h"

AccountRequestServices::AccountRequestServices() = default;

// Defaulted here and not in the header, because the unique_ptr members need the complete DAO types
// to delete them and the header only forward-declares those types.
AccountRequestServices::~AccountRequestServices() = default;

void AccountRequestServices::requestRXUserID(UserIDAnswer learned) {
    if (!userIDDao_) {
        userIDDao_ = std::make_unique<RXUserIDDao>();
        userIDDao_->setDelegate(this);
    }
    // Stored before the request starts, so a reply delivered during the call already finds its
    // callback.
    learned_ = std::move(learned);
    userIDDao_->requestRXUserID();
}

void AccountRequestServices::requestRXUserPublic(const QString& userPin, ProfileAnswer loaded) {
    // A fresh lookup each time: an earlier account's id must not travel with the new pin.
    userPublicDao_ = std::make_unique<RXUserPublicDao>();
    // Replacing the object destroyed the previous lookup, so the delegate has to be set on each
    // call and not just once as for the kept DAOs.
    userPublicDao_->setDelegate(this);
    loaded_ = std::move(loaded);
    userPublicDao_->requestWithUserPin(userPin);
}

// No delegate is set, and didFinishDAO has no branch for this DAO, so the outcome goes unreported.
void AccountRequestServices::requestbindThumbOrders() {
    if (!bindThumbOrdersDao_) {
        bindThumbOrdersDao_ = std::make_unique<BindThumbOrdersDao>();
    }
    bindThumbOrdersDao_->requestbindThumbOrders();
}

void AccountRequestServices::syncZestCard(CardSyncAnswer finished, CardSyncAnswer failed) {
    if (!syncZestCardDao_) {
        syncZestCardDao_ = std::make_unique<SyncAnonymousZestCardDAO>();
        syncZestCardDao_->setDelegate(this);
    }
    // Both callbacks are replaced together, so success and failure belong to the same call. Either
    // may be empty; the delegate methods test them before calling.
    cardsSynced_ = std::move(finished);
    cardsFailed_ = std::move(failed);
    syncZestCardDao_->syncZestCard();
}

void AccountRequestServices::addDownloadTask(const std::shared_ptr<BookModel>& book) {
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
}

// Finds which request finished by comparing addresses. A DAO not made yet has a null get(), which
// cannot equal &dao, so its branch is skipped.
void AccountRequestServices::didFinishDAO(QVBaseDAO& dao,
                                          const std::optional<QVariantMap>& userInfo) {
    if (&dao == userIDDao_.get() && learned_) {
        learned_(userIDDao_->userID());
    } else if (&dao == userPublicDao_.get() && loaded_ && userInfo &&
               userInfo->contains(QString::fromLatin1(RXUserPublicDao::kUserKey))) {
        // Reached only when the reply has the user key; otherwise the profile callback is not run.
        loaded_(userInfo->value(QString::fromLatin1(RXUserPublicDao::kUserKey)).toMap());
    } else if (&dao == syncZestCardDao_.get() && cardsSynced_) {
        // A card reply without details still counts as finished and passes an empty map.
        cardsSynced_(userInfo.value_or(QVariantMap()));
    }
}

// Only a card failure is passed on. After a failed id or profile request the caller hears nothing.
void AccountRequestServices::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao == syncZestCardDao_.get() && cardsFailed_) {
        cardsFailed_(userInfo);
    }
}

// ---- Cart ----

void AccountRequestServices::syncAnonymousCartItems() {
    BookCartManager::sharedInstance().syncAnonymousCartItems();
}

void AccountRequestServices::reloadAllCartItems() {
    BookCartManager::sharedInstance().reloadAllCartItems();
}

void AccountRequestServices::addCartItemWithBookID(qint64 bookID) {
    BookCartManager::sharedInstance().addCartItemWithBookID(bookID);
}

// ---- Orders ----

std::unique_ptr<platform::ViewController> AccountRequestServices::makeOrderVC() {
    return std::make_unique<OrderVC>();
}

std::unique_ptr<platform::ViewController> AccountRequestServices::makeOrderVCForIpad() {
    return std::make_unique<OrderVCForIpad>(platform::TableView::Style::Plain);
}

std::unique_ptr<platform::ViewController> AccountRequestServices::makeKKOdersViewController() {
    return std::make_unique<KKOdersViewController>();
}

// ---- Wallet ----

void AccountRequestServices::refreshTransactions() {
    WalletKitObserver::sharedInstance().refreshTransactions();
}

void AccountRequestServices::handleRXPayRules(const QVariantMap& rules) {
    WalletKitObserver::sharedInstance().handleRXPayRules(rules);
}

std::unique_ptr<platform::ViewController> AccountRequestServices::makeWalletVC() {
    return std::make_unique<WalletVC>();
}

// ---- Points ----

bool AccountRequestServices::isGoSee() const {
    // exists() comes first: when it is false, the && stops there and the answer is false without
    // sharedInstance() being called.
    return AcountScoreManager::exists() && AcountScoreManager::sharedInstance().isGoSee();
}

void AccountRequestServices::setIsGoSee(bool on) {
    AcountScoreManager::sharedInstance().setIsGoSee(on);
}

bool AccountRequestServices::isGoSeeOrder() const {
    return AcountScoreManager::exists() && AcountScoreManager::sharedInstance().isGoSeeOrder();
}

void AccountRequestServices::setIsGoSeeOrder(bool on) {
    AcountScoreManager::sharedInstance().setIsGoSeeOrder(on);
}
