#pragma once
// What the account needs of subsystems that are built later: the cart, the downloads, the
// community counts, the points flags, the wallet observer, the remote-notification count,
// the requests a login starts in the community, order and card subsystems, and the screens the
// "me" tab opens. Each subsystem installs its part by deriving from this (or by filling a
// default body); until then the defaults do nothing and count nothing, and the screens come
// from the shell's screen factory (its empty page titled as the screen until the screen is
// built). Main thread only.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class BookModel;
class RXUser;

namespace platform {
class ViewController;
}

class AccountServices {
public:
    virtual ~AccountServices() = default;

    // The installed services (the defaults when none is installed).
    static AccountServices& shared();
    // Installs `services` (null: back to the defaults).
    static void install(std::shared_ptr<AccountServices> services);

    // ---- Cart (BookCartManager) ----
    // Merges the cart kept as a guest into the account that has just logged in.
    virtual void syncAnonymousCartItems() {}
    virtual void reloadAllCartItems() {}
    // Adds the book to the local cart.
    virtual void addCartItemWithBookID(qint64 bookID) {}

    // ---- Downloads (ZODOdevDownloadManager) ----
    virtual void addDownloadTask(const std::shared_ptr<BookModel>& book) {}

    // ---- Requests a login starts (their answers come back through the callbacks) ----
    // The community id of the logged-in account (RXUserIDDao requestRXUserID); `learned`
    // runs with a non-zero id.
    using UserIDAnswer = std::function<void(qint64 userID)>;
    virtual void requestRXUserID(UserIDAnswer learned) {}
    // The community profile of the account `userPin` (RXUserPublicDao requestWithUserPin);
    // `loaded` runs with the reply's user dictionary when it has one.
    using ProfileAnswer = std::function<void(const QVariantMap& rxuser)>;
    virtual void requestRXUserPublic(const QString& userPin, ProfileAnswer loaded) {}
    // Binds the orders made as a guest on this device to the account (BindThumbOrdersDao
    // requestbindThumbOrders); the outcome is not reported.
    virtual void requestbindThumbOrders() {}
    // Attaches the subscription cards bought as a guest (SyncAnonymousZestCardDAO
    // syncZestCard): `finished` with the reply's details, `failed` on a failure.
    using CardSyncAnswer = std::function<void(const QVariantMap& userInfo)>;
    virtual void syncZestCard(CardSyncAnswer finished, CardSyncAnswer failed) {}

    // ---- Community counts (ZOZuruDelegate); the defaults read the shell's ----
    // Asks for fresh notification counts.
    virtual void updateTimelineNotification() {}
    virtual int followerNotifCount() const;
    virtual int atMeNotifCount() const;
    virtual int commentNotifCount() const;
    virtual int msgNotifCount() const;
    virtual int generalNotifCount() const;

    // ---- Points flags (AcountScoreManager); the defaults read the shell's ----
    virtual bool hasScoreUnreadMessage() const;
    virtual bool hasReadCardUnreadMessage() const;
    virtual bool hasUserBuyBorrowUnreadMessage() const;
    virtual bool hasSendBookUnreadMessage() const;
    // One-shot requests of other screens to show the points page or the order list.
    virtual bool isGoSee() const { return false; }
    virtual void setIsGoSee(bool on) {}
    virtual bool isGoSeeOrder() const { return false; }
    virtual void setIsGoSeeOrder(bool on) {}

    // ---- Wallet (WalletKitObserver) ----
    // Verifies pending in-app top-ups.
    virtual void refreshTransactions() {}
    // Keeps the top-up rules of a "/pay/rules" reply.
    virtual void handleRXPayRules(const QVariantMap& rules) {}

    // ---- Push notifications (RemoteNotificationsManager); the default reads the app's ----
    virtual int notReadRemoteCount() const;

    // ---- Screens the "me" tab opens; the defaults ask the shell's screen factory ----
    // RXFollowingUsersListVC over "/follows/followings"; `isMyFollowing`: the list is the
    // current account's own.
    virtual std::unique_ptr<platform::ViewController>
    makeRXFollowingUsersListVC(bool isMyFollowing);
    // RXFansUserListVC over "/follows/followers".
    virtual std::unique_ptr<platform::ViewController> makeRXFansUserListVC(bool isMyFans);
    virtual std::unique_ptr<platform::ViewController> makeReadExperienceVC();
    // AcountScoreVC, plain style.
    virtual std::unique_ptr<platform::ViewController> makeAcountScoreVC();
    // UserProfileSlideVC of `user`.
    virtual std::unique_ptr<platform::ViewController>
    makeUserProfileSlideVC(const std::shared_ptr<RXUser>& user);
    virtual std::unique_ptr<platform::ViewController> makeBoughtEbooksVC();
    virtual std::unique_ptr<platform::ViewController> makeZestReadBooksVC();
    // ReadCardVCV2, plain style.
    virtual std::unique_ptr<platform::ViewController> makeReadCardVCV2();
    // OrderVC (phone) and OrderVCForIpad (tablet, plain style).
    virtual std::unique_ptr<platform::ViewController> makeOrderVC();
    virtual std::unique_ptr<platform::ViewController> makeOrderVCForIpad();
    virtual std::unique_ptr<platform::ViewController> makeWalletVC();
    virtual std::unique_ptr<platform::ViewController> makeTweetDraftsVC();
    virtual std::unique_ptr<platform::ViewController> makeKKOdersViewController();
    // FeedBackVC, plain style.
    virtual std::unique_ptr<platform::ViewController> makeFeedBackVC();
    // SettingVC, plain style.
    virtual std::unique_ptr<platform::ViewController> makeSettingVC();
    // MessageCenterVC, plain style.
    virtual std::unique_ptr<platform::ViewController> makeMessageCenterVC();
};
