/*
 * Runs the gift-pack campaign from login to claim outcome. A login event builds a hidden popup and
 * asks for the packs; the reply is filtered against the device records, and the first remaining
 * pack becomes giftModel_, the state that both showing and claiming depend on. Claim replies, good
 * or bad, meet in dealWithReceiveBagUserInfo, which updates the records, switches the panel and
 * clears giftModel_. Closing the popup on its waiting panel is counted against the pack. The popup
 * passes from the manager's ownership to the window's when shown, and Impl hides that change from
 * the other methods.
 */
#include "src/commerce/gifts/GiftManager.h"

#include "src/account/UserManager.h"
#include "src/app/AppDelegateRoots.h"
#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ShellManagers.h"
#include "src/commerce/gifts/GiftBagReceiveDAO.h"
#include "src/commerce/gifts/GiftBagView.h"
#include "src/commerce/gifts/ThreeLinesLable.h"
#include "src/settings/VersionCheckDAO.h"
#include "src/store/BannerActivityDAO.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/VerticalTabBarController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Label.h"
#include "platform/views/TabBarController.h"
#include "platform/views/Window.h"

namespace {

// The tab on which the popup may appear as soon as the packs arrive.
constexpr int kGiftMgrShelfTabIndex = 1;
// A begin time of exactly 19 characters is cut to its first 16 for the prompt, which drops the
// last three.
constexpr qsizetype kGiftMgrBeginTimeLength = 19;
constexpr qsizetype kGiftMgrBeginMinuteLength = 16;

// Claim outcomes.
constexpr qint64 kGiftMgrReceived = 0;
// The first two outcomes mark the pack as received. Codes 22, 24, 25, 26 and 29 lead to the "over"
// panel, as does 23, while 1, -1, 27 and 28 lead to the failure panel.
constexpr qint64 kGiftMgrAlreadyReceived = 23;
constexpr qint64 kGiftMgrCampaignInvalid = 22;
constexpr qint64 kGiftMgrNotStarted = 24;
constexpr qint64 kGiftMgrEnded = 25;
constexpr qint64 kGiftMgrSoldOut = 26;
constexpr qint64 kGiftMgrSoldOutToday = 29;
constexpr qint64 kGiftMgrParameterError = 1;
constexpr qint64 kGiftMgrSystemError = -1;
constexpr qint64 kGiftMgrPackError = 27;
constexpr qint64 kGiftMgrClaimFailed = 28;

constexpr char kGiftMgrAlreadyReceivedPrompt[] = "您已领取过了，不要贪心哦~";
constexpr char kGiftMgrCampaignInvalidPrompt[] = "礼包活动已失效，请关注下次活动哦~";
// The only prompt with a placeholder; the shortened begin time replaces %1.
constexpr char kGiftMgrNotStartedPrompt[] = "活动将于%1 分开始，请准时重新打开app领取哦~";
constexpr char kGiftMgrEndedPrompt[] = "来晚一步，活动已结束~";
constexpr char kGiftMgrSoldOutPrompt[] = "来晚一步，礼包被抢光了！";
constexpr char kGiftMgrSoldOutTodayPrompt[] = "礼包被抢光了,明天再来哦~";
constexpr char kGiftMgrSystemErrorLine[] = "系统异常，礼包飞走了！";
constexpr char kGiftMgrPackErrorLine[] = "礼包异常，礼包飞走了！";
constexpr char kGiftMgrClaimFailedLine[] = "领取失败，礼包飞走了！";
constexpr char kGiftMgrRetryLaterLine[] = "请稍候重新打开app领取";
constexpr char kGiftMgrNetworkLine[] = "亲,网络不给力,礼包飞走了！";
constexpr char kGiftMgrNetworkRetryLine[] = "请联网后重新打开app领取";

QString giftMgrText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString giftMgrKey(const char* format, const QString& first) {
    return QString::fromLatin1(format).arg(first);
}

// Passing both values in one arg() call replaces the markers in a single pass, so a "%2" inside
// the first value is left as it is.
QString giftMgrKey(const char* format, const QString& first, const QString& second) {
    return QString::fromLatin1(format).arg(first, second);
}

// Holding the instance in a resettable pointer lets hasSharedInstance() look without creating it
// and resetSharedInstance() destroy it.
std::unique_ptr<GiftManager>& giftMgrInstanceSlot() {
    static std::unique_ptr<GiftManager> instance;
    return instance;
}

// The entry of this user in a keychain item of the campaign; empty when there is none.
QString giftMgrReadEntry(const QString& item, const QString& entry) {
    // A missing item turns into an empty map and a missing entry into an empty string, so callers
    // read "not received" or a count of 0.
    return DeviceIdentifierHelper::getKeychainQuery(item).toMap().value(entry).toString();
}

// Writes this user's entry into the item, keeping the entries other users of the device have
// in it.
void giftMgrWriteEntry(const QString& item, const QString& entry, const QString& value) {
    // The whole map is read, changed and saved back, because one item holds the entries of several
    // users.
    QVariantMap entries = DeviceIdentifierHelper::getKeychainQuery(item).toMap();
    entries.insert(entry, value);
    DeviceIdentifierHelper::save(item, entries);
}

// Answers -1 when the roots or the tab bar are missing, which matches no tab, so the popup is not
// shown at once.
int giftMgrRootSelectedIndex() {
    const AppDelegateRoots* roots = AppDelegateRoots::current();
    if (!roots) {
        return -1;
    }
    if (platform::DeviceProfile::current().isPad()) {
        // On a pad the selection lives in the left column rather than in the tab bar controller.
        const auto* column =
            qobject_cast<const platform::VerticalTabBarController*>(roots->leftSideTabBarVC());
        return column ? column->selectedIndex() : -1;
    }
    const platform::TabBarController* tabs = roots->tabBarVC();
    return tabs ? tabs->selectedIndex() : -1;
}

platform::Window* giftMgrAppWindow() {
    const AppDelegateRoots* roots = AppDelegateRoots::current();
    return roots ? roots->window() : nullptr;
}

} // namespace

struct GiftManager::Impl {
    // The popup before it is shown (the manager owns it), and the popup on the window (the
    // window owns it).
    std::unique_ptr<GiftBagView> unshownView;
    // Clears itself if the window destroys the popup, so view() then answers null instead of a
    // dangling pointer.
    QPointer<GiftBagView> shownView;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> loginObserver;

    // At most one of the two pointers is set: checkGiftBag() drops the old popup before building
    // another, and showGiftBagView() moves it from the first to the second.
    GiftBagView* view() const { return unshownView ? unshownView.get() : shownView.data(); }

    // Takes the popup off the window (or drops the unshown one) and forgets it.
    void dropView() {
        // Cut off first, so that the outgoing popup can report nothing more to the manager.
        if (GiftBagView* popup = view()) {
            popup->setDelegate(nullptr);
        }
        // Later, as the popup may be reporting its own close right now.
        if (unshownView) {
            // release() is needed here: resetting the pointer would delete the popup at once.
            unshownView.release()->deleteLater();
        }
        if (shownView) {
            shownView->removeFromSuperview();
        }
        // view() must answer null from here on, even if the popup object lives a little longer.
        shownView.clear();
    }
};

GiftManager& GiftManager::sharedInstance() {
    auto& slot = giftMgrInstanceSlot();
    if (!slot) {
        // The constructor is private, so std::make_unique could not call it.
        slot.reset(new GiftManager());
    }
    return *slot;
}

bool GiftManager::hasSharedInstance() {
    return giftMgrInstanceSlot() != nullptr;
}

void GiftManager::resetSharedInstance() {
    giftMgrInstanceSlot().reset();
}

// Each DAO gets its delegate before its request starts, so that the answer finds someone to report
// to. The gift DAO sends nothing here; its first request waits for a login event.
GiftManager::GiftManager()
    : impl_(std::make_unique<Impl>()) {
    versionType_ = kVersionUnknown;
    versionCheckDAO_ = std::make_unique<VersionCheckDAO>();
    versionCheckDAO_->setDelegate(this);
    versionCheckDAO_->fetchData();
    bannerActivityDAO_ =
        std::make_unique<BannerActivityDAO>(BannerActivityDAO::kTypeReviewCheckOnly);
    bannerActivityDAO_->setDelegate(this);
    bannerActivityDAO_->isExistCommentRequest();
    giftBagReceiveDao_ = std::make_unique<GiftBagReceiveDAO>();
    giftBagReceiveDao_->setDelegate(this);
    // No check before the first login of the process; the automatic login at launch posts the
    // event too.
    impl_->loginObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { checkGiftBag(); });
}

GiftManager::~GiftManager() {
    // The observer goes first, so no login can start a new check during teardown. The DAOs outlive
    // this body as members, so their delegate is cleared to keep them from reporting to a
    // half-destroyed manager.
    impl_->loginObserver.reset();
    impl_->dropView();
    for (QVBaseDAO* dao : std::initializer_list<QVBaseDAO*>{
             versionCheckDAO_.get(), bannerActivityDAO_.get(), giftBagReceiveDao_.get()}) {
        dao->setDelegate(nullptr);
    }
}

QString GiftManager::dayText(const QDate& date) {
    // Month 3 comes out as a space and "3", month 12 as "12". This text is what gets stored and
    // compared as the day, so changing the format makes existing records stop matching.
    return QString::asprintf("%4ld年%2ld月%2ld日", long(date.year()), long(date.month()),
                             long(date.day()));
}

GiftBagView* GiftManager::giftView() const {
    return impl_->view();
}

// Answers for this moment only: a false caused by the launch hand-over or the login may turn true
// later with the same pack and popup. That is why the shell can ask again after the check's reply
// has been handled.
bool GiftManager::needShowGiftBagView() const {
    const GiftBagView* popup = impl_->view();
    return giftModel_ && popup && popup->giftViewArray().size() == GiftBagView::kPanelCount &&
           AppManager::sharedManager().isAppStartFinish() && !giftViewIsShowing_ &&
           UserManager::sharedUserManager().isLoggedIn();
}

void GiftManager::showGiftBagView() {
    GiftBagView* popup = impl_->view();
    platform::Window* window = giftMgrAppWindow();
    if (!popup || !giftModel_ || !window) {
        return;
    }
    // A later close is counted only while this index says "waiting", so it is set again for each
    // showing.
    selectIndex_ = kPanelWaiting;
    giftViewIsShowing_ = true;
    popup->channelLable()->setText(giftModel_->advDesc());
    popup->toViewMeLable()->setText(giftModel_->userGetDesc());
    if (impl_->unshownView) {
        // Ownership moves to the window. `popup` was taken before this and still points to the
        // same object for the addSubview below.
        impl_->shownView = impl_->unshownView.release();
    }
    window->addSubview(popup);
}

void GiftManager::checkGiftBag() {
    // A popup still on screen from the login before goes, uncounted.
    if (giftViewIsShowing_) {
        // Clearing the flag here and dropping the popup directly, instead of going through
        // turnOffGiftBag(), leaves the close count untouched.
        giftViewIsShowing_ = false;
        selectIndex_ = kPanelWaiting;
    }
    impl_->dropView();
    platform::Window* window = giftMgrAppWindow();
    const QRectF bounds =
        window ? window->bounds() : platform::DeviceProfile::current().screenBounds();
    // The popup is built before the request goes out, since needShowGiftBagView() demands a popup
    // with all its panels when the reply is handled.
    impl_->unshownView = std::make_unique<GiftBagView>(bounds);
    impl_->unshownView->setDelegate(this);
    giftBagReceiveDao_->checkGiftBag();
}

bool GiftManager::isAlreadyReceived(const QString& giftId) const {
    return giftMgrReadEntry(giftMgrKey(kReceivedItemFormat, giftId),
                            giftMgrKey(kReceivedEntryFormat, UserManager::currentUserPin(),
                                       giftId)) == QLatin1String(kReceivedYes);
}

qint64 GiftManager::closeCountOf(const QString& giftId) const {
    // Without a record the text is empty and converts to 0.
    return giftMgrReadEntry(
               giftMgrKey(kCloseCountItemFormat, giftId),
               giftMgrKey(kCloseCountEntryFormat, UserManager::currentUserPin(), giftId))
        .toLongLong();
}

bool GiftManager::isTurnedAwayToday(const QString& giftId) const {
    const QVariant day = platform::UserDefaults::standard().objectForKey(
        giftMgrKey(kTurnedAwayKeyFormat, UserManager::currentUserPin(), giftId));
    // The validity check keeps a missing record from matching nDateString_ while that is still
    // empty, before the first report.
    return day.isValid() && day.toString() == nDateString_;
}

void GiftManager::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    // Must come before the packs are filtered, as isTurnedAwayToday() compares with this text.
    nDateString_ = dayText(platform::Clock::current().now().date());
    const QVariantMap info = userInfo.value_or(QVariantMap());
    if (&dao == versionCheckDAO_.get()) {
        versionType_ = info.value(QString::fromLatin1(VersionCheckDAO::kIsLatestKey)).toBool()
                           ? kVersionLatest
                           : kVersionOutdated;
        return;
    }
    // The activity check needs no handling here; its result is read from the DAO itself.
    if (&dao != giftBagReceiveDao_.get()) {
        return;
    }
    const QString function =
        info.value(QString::fromLatin1(GiftBagReceiveDAO::kFunctionIdKey)).toString();
    if (function == QLatin1String(GiftBagReceiveDAO::kReceiveFunction)) {
        dealWithReceiveBagUserInfo(info);
        return;
    }
    if (function != QLatin1String(GiftBagReceiveDAO::kCheckFunction)) {
        return;
    }
    const GiftModels packs = GiftBagReceiveDAO::giftPacksList(info);
    if (packs.isEmpty()) {
        return;
    }
    for (const auto& pack : packs) {
        // The loop stops at the first pack that passes all three tests. Counts of 0, 1 and 2 still
        // pass; the third close stores 3, which is above kMaxCloses. Resetting giftModel_ on each
        // refusal leaves it null when no pack passes.
        if (isAlreadyReceived(pack->giftId()) || closeCountOf(pack->giftId()) > kMaxCloses ||
            isTurnedAwayToday(pack->giftId())) {
            giftModel_.reset();
            continue;
        }
        giftModel_ = pack;
        break;
    }
    // On another tab the pack and the popup are kept, so the shell can still show them later.
    if (needShowGiftBagView() && giftMgrRootSelectedIndex() == kGiftMgrShelfTabIndex) {
        showGiftBagView();
    }
}

// Failed claims take the same route as successful ones, and the code picks the panel. A failed
// check is dropped silently, as no popup is on screen for it yet.
void GiftManager::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao == giftBagReceiveDao_.get() &&
        userInfo.value(QString::fromLatin1(GiftBagReceiveDAO::kFunctionIdKey)).toString() ==
            QLatin1String(GiftBagReceiveDAO::kReceiveFunction)) {
        dealWithReceiveBagUserInfo(userInfo);
    }
}

void GiftManager::receiveGiftBag() {
    if (!UserManager::sharedUserManager().isLoggedIn()) {
        return;
    }
    if (!giftModel_) {
        // Nothing to claim (the outcome of an earlier tap came already): a failure panel
        // rather than a request without a pack.
        dealWithReceiveBagUserInfo(
            {{QString::fromLatin1(GiftBagReceiveDAO::kCodeKey), kGiftMgrSystemError}});
        return;
    }
    // The outcome arrives later through didFinishDAO or didFailDAO; until then giftModel_ stays
    // set and the waiting panel stays up.
    giftBagReceiveDao_->receiveGiftBagWithGiftId(giftModel_->giftId());
}

void GiftManager::dealWithReceiveBagUserInfo(const QVariantMap& userInfo) {
    const qint64 code =
        userInfo.value(QString::fromLatin1(GiftBagReceiveDAO::kCodeKey)).toLongLong();
    // This copy keeps the pack alive for the lambdas and the records, independent of the reset at
    // the end.
    const std::shared_ptr<GiftModel> pack = giftModel_;
    const QString pin = UserManager::currentUserPin();
    GiftBagView* popup = impl_->view();
    // Checked once for all branches: the popup may have been closed while the claim was running.
    // The records of a received pack are still written in that case.
    const bool canSwitch = popup && popup->giftViewArray().size() == GiftBagView::kPanelCount;
    // Shows panel `panel` after `fill` set its texts; nothing without the popup.
    const auto switchTo = [&](qint64 panel, const std::function<void()>& fill) {
        if (!canSwitch) {
            return;
        }
        // The texts are set before the panel appears, and selectIndex_ leaves "waiting", so
        // closing the popup from now on is not counted.
        fill();
        selectIndex_ = panel;
        popup->showPanel(int(panel));
    };
    const auto over = [&](const QString& prompt) {
        switchTo(kPanelOver, [&] { popup->promptLabel()->setLableText(prompt); });
    };
    const auto failed = [&](const char* first, const char* second) {
        switchTo(kPanelFailed, [&] {
            popup->errorLabel1()->setText(giftMgrText(first));
            popup->errorLabel2()->setText(giftMgrText(second));
        });
    };
    const auto markReceived = [&] {
        if (pack) {
            giftMgrWriteEntry(giftMgrKey(kReceivedItemFormat, pack->giftId()),
                              giftMgrKey(kReceivedEntryFormat, pin, pack->giftId()),
                              QString::fromLatin1(kReceivedYes));
        }
    };

    switch (code) {
    case kGiftMgrReceived:
        markReceived();
        switchTo(kPanelReceived, [&] {
            popup->successReceiveLable()->setLableText(
                userInfo.value(QString::fromLatin1(GiftBagReceiveDAO::kMessageKey)).toString());
        });
        // The points manager refreshes the unread flags (its getUnreadMessage).
        ShellManagers::shared().fetchAllUnreadMessages();
        break;
    case kGiftMgrAlreadyReceived:
        // The server knows of an earlier claim that this device may have no record of; storing it
        // keeps the pack from being offered to this user again.
        markReceived();
        over(giftMgrText(kGiftMgrAlreadyReceivedPrompt));
        break;
    case kGiftMgrCampaignInvalid:
        over(giftMgrText(kGiftMgrCampaignInvalidPrompt));
        break;
    case kGiftMgrNotStarted: {
        const QString begin = pack ? pack->beginTime() : QString();
        // Without a pack, or with a begin time of any other length, the prompt is left empty
        // rather than showing a cut-off time.
        over(begin.size() == kGiftMgrBeginTimeLength
                 ? giftMgrText(kGiftMgrNotStartedPrompt).arg(begin.left(kGiftMgrBeginMinuteLength))
                 : QString());
        break;
    }
    case kGiftMgrEnded:
        over(giftMgrText(kGiftMgrEndedPrompt));
        break;
    case kGiftMgrSoldOut:
        over(giftMgrText(kGiftMgrSoldOutPrompt));
        break;
    case kGiftMgrSoldOutToday:
        switchTo(kPanelOver, [&] {
            if (pack) {
                // Stores the day, not a permanent mark: once nDateString_ moves to another day,
                // the pack can be offered again.
                platform::UserDefaults::standard().setObject(
                    nDateString_, giftMgrKey(kTurnedAwayKeyFormat, pin, pack->giftId()));
            }
            popup->promptLabel()->setLableText(giftMgrText(kGiftMgrSoldOutTodayPrompt));
        });
        break;
    case kGiftMgrParameterError:
    case kGiftMgrSystemError:
        failed(kGiftMgrSystemErrorLine, kGiftMgrRetryLaterLine);
        break;
    case kGiftMgrPackError:
        failed(kGiftMgrPackErrorLine, kGiftMgrRetryLaterLine);
        break;
    case kGiftMgrClaimFailed:
        failed(kGiftMgrClaimFailedLine, kGiftMgrRetryLaterLine);
        break;
    case GiftBagReceiveDAO::kNoReplyCode:
        failed(kGiftMgrNetworkLine, kGiftMgrNetworkRetryLine);
        break;
    default:
        // An unknown code leaves the waiting panel as it is, but the pack is still dropped below.
        break;
    }
    // Any outcome ends the offer. needShowGiftBagView() is false until another check chooses a
    // pack, and a further claim tap gets the failure panel instead of a request.
    giftModel_.reset();
}

void GiftManager::turnOffGiftBag() {
    giftViewIsShowing_ = false;
    GiftBagView* popup = impl_->view();
    // Only a close without an outcome counts. After a claim outcome has switched the panel,
    // selectIndex_ differs; where the panel stayed, the missing giftModel_ prevents the count.
    if (popup && !popup->giftViewArray().empty() && selectIndex_ == kPanelWaiting) {
        const QString giftId = giftModel_ ? giftModel_->giftId() : QString();
        if (giftModel_) {
            // Read from the record rather than from closeCount_, which may belong to another pack
            // or user. With 2 stored, this close writes 3 and the pack is no longer offered.
            closeCount_ = closeCountOf(giftId) + 1;
            giftMgrWriteEntry(
                giftMgrKey(kCloseCountItemFormat, giftId),
                giftMgrKey(kCloseCountEntryFormat, UserManager::currentUserPin(), giftId),
                QString::number(closeCount_));
        }
        selectIndex_ = kPanelWaiting;
    }
    // Comes after the counting, which still needs the popup to be there.
    impl_->dropView();
    // The points manager's login invitation, shown to a visitor only.
    ShellManagers::shared().showLoginGetScore();
}
