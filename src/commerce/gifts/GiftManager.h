#pragma once
// The launch gift-pack campaign, one instance for the process (made at launch by the shell's
// createGiftManager). On creation it starts the version check and the send-a-book activity
// check, whose outcomes the shell reads after the splash (versionType, bannerActivityDAO). After
// each login it asks which packs are on offer, chooses the first one this user has neither
// received, nor closed three times unclaimed, nor been turned away from today, and shows it in
// the popup (at once when the shelf tab is selected, else when the shell asks). The claim
// outcome picks the popup's panel. Records per user and pack: the keychain items
// "isAlreadyReceive:<pack>" and "closeCount:<pack>" (one entry per user pin, other users'
// entries kept) and the user default "giftReceiveTime:<pin>_<pack>". Main thread.

#include "src/commerce/gifts/GiftBagViewDelegate.h"
#include "src/commerce/gifts/GiftModel.h"
#include "src/net/QVBaseDAO.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BannerActivityDAO;
class GiftBagReceiveDAO;
class GiftBagView;
class VersionCheckDAO;

class GiftManager : public DAODelegate, public GiftBagViewDelegate {
public:
    // Device records.
    static constexpr char kReceivedItemFormat[] = "isAlreadyReceive:%1";
    static constexpr char kReceivedEntryFormat[] = "isAlreadyReceive:%1_%2";
    static constexpr char kReceivedYes[] = "YES";
    static constexpr char kCloseCountItemFormat[] = "closeCount:%1";
    static constexpr char kCloseCountEntryFormat[] = "closeCount:%1_%2";
    static constexpr char kTurnedAwayKeyFormat[] = "giftReceiveTime:%1_%2";
    // A pack closed more often than this in the waiting panel is not offered again.
    static constexpr qint64 kMaxCloses = 2;

    // Version states.
    static constexpr qint32 kVersionUnknown = 0;
    static constexpr qint32 kVersionOutdated = 1;
    static constexpr qint32 kVersionLatest = 2;

    // Popup panels.
    static constexpr qint64 kPanelWaiting = 0;
    static constexpr qint64 kPanelReceived = 1;
    static constexpr qint64 kPanelFailed = 2;
    static constexpr qint64 kPanelOver = 3;

    // Made on first use: starts both launch checks and observes logins.
    static GiftManager& sharedInstance();
    // Whether the instance exists (the shell's questions before launch made it answer "no").
    static bool hasSharedInstance();
    // Drops the instance and its popup (tests); the next sharedInstance() starts afresh.
    static void resetSharedInstance();
    ~GiftManager() override;
    GiftManager(const GiftManager&) = delete;
    GiftManager& operator=(const GiftManager&) = delete;

    // Today's day text of `date` ("%4ld年%2ld月%2ld日": month and day padded with a space).
    static QString dayText(const QDate& date);

    // A pack is chosen, its popup is built with its four panels, the launch hand-over is over,
    // the popup is not showing and a user is logged in.
    bool needShowGiftBagView() const;
    // Shows the chosen pack's popup on top of the window (callers ask needShowGiftBagView).
    void showGiftBagView();
    qint32 versionType() const { return versionType_; }
    // The send-a-book activity check; its isNeedShowSendBooks() is the shell's answer.
    BannerActivityDAO* bannerActivityDAO() const { return bannerActivityDAO_.get(); }

    // QVMsgUserLoginSuccess: removes a popup still showing (uncounted), builds a new one and
    // asks for the packs on offer.
    void checkGiftBag();

    // The popup's claim and close.
    void receiveGiftBag() override;
    void turnOffGiftBag() override;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    // Applies a claim outcome ({"code"}, and "message" for a success).
    void dealWithReceiveBagUserInfo(const QVariantMap& userInfo);

    qint64 closeCount() const { return closeCount_; }
    const QString& nDateString() const { return nDateString_; }
    bool giftViewIsShowing() const { return giftViewIsShowing_; }
    VersionCheckDAO* versionCheckDAO() const { return versionCheckDAO_.get(); }
    GiftBagReceiveDAO* giftBagReceiveDao() const { return giftBagReceiveDao_.get(); }
    // The popup built for the last check; null after it was closed.
    GiftBagView* giftView() const;
    // The pack chosen by the last check; null when none qualifies or after a claim outcome.
    const std::shared_ptr<GiftModel>& giftModel() const { return giftModel_; }
    qint64 selectIndex() const { return selectIndex_; }

    // This user's records of a pack (tests and the choice read them).
    bool isAlreadyReceived(const QString& giftId) const;
    qint64 closeCountOf(const QString& giftId) const;
    bool isTurnedAwayToday(const QString& giftId) const;

private:
    GiftManager();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    qint64 closeCount_ = 0;
    QString nDateString_;
    bool giftViewIsShowing_ = false;
    qint32 versionType_ = kVersionUnknown;
    std::unique_ptr<VersionCheckDAO> versionCheckDAO_;
    std::unique_ptr<GiftBagReceiveDAO> giftBagReceiveDao_;
    std::unique_ptr<BannerActivityDAO> bannerActivityDAO_;
    std::shared_ptr<GiftModel> giftModel_;
    qint64 selectIndex_ = kPanelWaiting;
};
