#pragma once
// The account services with the requests a login starts made for real: the community id
// (RXUserIDDao), the community profile (RXUserPublicDao), the binding of a visitor's orders
// (BindThumbOrdersDao) and of a visitor's read cards (SyncAnonymousZestCardDAO), and the
// download of the books a partner app handed over (ZODOdevDownloadManager), and the wallet's
// top-up observer (WalletKitObserver) and screen (WalletVC). Each request
// object is made on first use and kept; an answer is passed on only for the latest call.
// Everything else keeps the defaults. Main thread.

#include "src/account/AccountServices.h"
#include "src/net/QVBaseDAO.h"

#include <memory>

class BindThumbOrdersDao;
class RXUserIDDao;
class RXUserPublicDao;
class SyncAnonymousZestCardDAO;

class AccountRequestServices : public AccountServices, private DAODelegate {
public:
    AccountRequestServices();
    ~AccountRequestServices() override;

    void requestRXUserID(UserIDAnswer learned) override;
    void requestRXUserPublic(const QString& userPin, ProfileAnswer loaded) override;
    void requestbindThumbOrders() override;
    void syncZestCard(CardSyncAnswer finished, CardSyncAnswer failed) override;
    void addDownloadTask(const std::shared_ptr<BookModel>& book) override;

    // ---- Cart: the app's cart (BookCartManager) ----
    void syncAnonymousCartItems() override;
    void reloadAllCartItems() override;
    void addCartItemWithBookID(qint64 bookID) override;

    // ---- Orders: the order list screens and the customer-service order picker ----
    std::unique_ptr<platform::ViewController> makeOrderVC() override;
    std::unique_ptr<platform::ViewController> makeOrderVCForIpad() override;
    std::unique_ptr<platform::ViewController> makeKKOdersViewController() override;

    // ---- Wallet: the top-up observer and the wallet screen ----
    void refreshTransactions() override;
    void handleRXPayRules(const QVariantMap& rules) override;
    std::unique_ptr<platform::ViewController> makeWalletVC() override;

    // ---- Points: the points manager's one-shot requests (AcountScoreManager) ----
    bool isGoSee() const override;
    void setIsGoSee(bool on) override;
    bool isGoSeeOrder() const override;
    void setIsGoSeeOrder(bool on) override;

private:
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    std::unique_ptr<RXUserIDDao> userIDDao_;
    std::unique_ptr<RXUserPublicDao> userPublicDao_;
    std::unique_ptr<BindThumbOrdersDao> bindThumbOrdersDao_;
    std::unique_ptr<SyncAnonymousZestCardDAO> syncZestCardDao_;
    UserIDAnswer learned_;
    ProfileAnswer loaded_;
    CardSyncAnswer cardsSynced_;
    CardSyncAnswer cardsFailed_;
};
