// The daily sign-in: the day's check, the round sign button, the sign-in with its result and
// the reward target its dialog opens.

#include "src/commerce/points/AcountScoreManager.h"

#include "src/account/AccountServices.h"
#include "src/app/MainTab.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/points/PointsValues.h"
#include "src/commerce/points/QVSignGetScoreModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/BSBooksInfo.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/components/VerticalTabBarController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/TabBarController.h"

namespace scoresign {

using pointsvalues::boolOf;
using pointsvalues::integerOf;
using pointsvalues::valueOf;

constexpr char kSignTitle[] = "签到";
constexpr char kSignSuccessTitle[] = "签到成功！";
constexpr char kCancelTitle[] = "取消";
constexpr char kOkTitle[] = "确定";
constexpr char kGoSeeTitle[] = "去看看";
// PrintfFormat fills these three: %ld takes the points and %@ the server's gift text, so the
// arguments must be passed in that order.
constexpr char kPlainMessage[] = "恭喜您，签到获得%ld积分";
constexpr char kStreakGiftMessage[] =
    "签到获得%ld积分，连续签到奖励%@(Quiva豆、优惠券可去Quiva主站查询)";
constexpr char kStreakFailedMessage[] = "签到获得%ld积分，抱歉%@";
constexpr char kGetScoreKey[] = "getScore";
constexpr char kSignSuccessionResultKey[] = "signSuccessionResult";
constexpr char kDataKey[] = "data";
constexpr char kGiftIdKey[] = "signSuccessionGiftId";
constexpr char kGiftSuccessKey[] = "signSuccessionGiftSuccess";
constexpr char kGiftMsgKey[] = "signSuccessionGiftMsg";
constexpr double kHudSeconds = 1;

// The sign button: side, distance from the right edge and height factor per idiom.
constexpr qreal kPhoneSide = 54;
constexpr qreal kPadSide = 64;
constexpr qreal kPhoneRightGap = 16;
constexpr qreal kPadRightGap = 88;
// Times the side, this is the distance from the screen's bottom to the button's top: 54 * 4.5 =
// 243 on a phone, 64 * 3.1 = 198.4 on a tablet.
constexpr qreal kPhoneHeightFactor = 4.5;
constexpr qreal kPadHeightFactor = 3.1;

// Reward targets (targetVCType, targetSubType) and the tabs they select.
constexpr qint64 kStoreTarget = 1;
constexpr qint64 kStoreTabSubType = 4;
constexpr qint64 kCommunityTarget = 2;
constexpr qint64 kMeTarget = 3;
constexpr qint64 kMeTabSubType = 3;
// Read under kMeTarget, like kMeTabSubType; a sub type beyond these three opens nothing there.
constexpr qint64 kPointsSubType = 1;
constexpr qint64 kExperienceSubType = 2;
constexpr qint64 kWebTarget = 4;
// Positions in rootTabs(), so they have to follow the order of the root controller's tabs. The
// last tab used here sits at 3 on a phone and at 4 on a tablet.
constexpr int kStoreTab = 0;
constexpr int kShelfTab = 1;
constexpr int kCommunityTab = 2;
constexpr int kPhoneMeTab = 3;
constexpr int kPadMeTab = 4;
constexpr char kModuleListFunction[] = "getBookRelate";
constexpr char kRelateLinkKey[] = "relateLink";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The root tab controller's pages, in tab order.
std::vector<platform::ViewController*> rootTabs() {
    // The root may be a tab bar or a vertical column. With neither, the list is empty, which is
    // why callers compare their index with its size.
    platform::ViewController* root = MainTab::mainTabBar();
    if (auto* tabs = qobject_cast<platform::TabBarController*>(root)) {
        return tabs->viewControllers();
    }
    if (auto* column = qobject_cast<platform::VerticalTabBarController*>(root)) {
        return column->viewControllers();
    }
    return {};
}

void selectRootTab(int index) {
    platform::ViewController* root = MainTab::mainTabBar();
    if (auto* tabs = qobject_cast<platform::TabBarController*>(root)) {
        tabs->setSelectedIndex(index);
    } else if (auto* column = qobject_cast<platform::VerticalTabBarController*>(root)) {
        column->setSelectedIndex(index);
    }
}

// Reveals `page` in the slide panel of the shelf (origin 2) or the community timeline.
void revealFromTab(qint64 origin, std::unique_ptr<platform::ViewController> page) {
    const auto tabs = rootTabs();
    // An origin other than the shelf counts as the community, the points page included.
    const std::size_t index =
        origin == AcountScoreManager::kShelfOrigin ? kShelfTab : kCommunityTab;
    if (!page || index >= tabs.size() || !tabs[index]) {
        return;
    }
    RXRightSlide::revealSlideVC(*tabs[index], page.release());
}

// Compares calendar days in local time, not elapsed hours: 23:59 and 00:01 are different days. An
// invalid date, as when nothing is stored, is not today.
bool isToday(const QDateTime& date) {
    return date.isValid() &&
           date.toLocalTime().date() == platform::Clock::current().now().toLocalTime().date();
}

} // namespace scoresign

// ---- The day's check ----

void AcountScoreManager::setCanSign(bool canSign) {
    // Stores the moment of the answer, whether it was yes or no. checkTodayCanSignIfNeeded() reads
    // it back and asks no more that day.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setDate(platform::Clock::current().now(), canSignKey());
    defaults.synchronize();
    applyCanSign(canSign);
}

// The account's pin goes into the key, so the day stored for one account does not stop the check
// for another.
QString AcountScoreManager::canSignKey() {
    return PrintfFormat::format(kCanSignKeyFormat, {UserPinProvider::current()});
}

// Changes the state in memory and the button but stores no day; setCanSign() does that before
// calling here.
void AcountScoreManager::applyCanSign(bool canSign) {
    canSign_ = canSign;
    // A timer left from an earlier call would fade the button before its new time is up, so it is
    // stopped first.
    if (fadeTimer_) {
        fadeTimer_->invalidate();
        fadeTimer_.reset();
    }
    if (!canSign) {
        dropSignBtn();
        return;
    }
    // signBtn() may return a button that has already faded to 0, hence the alpha. The notification
    // goes out after this, when there is a visible button to place.
    signBtn()->setAlpha(1);
    platform::NotificationCenter::defaultCenter().post(scoresign::text(kAddSignViewNotification));
    fadeTimer_ = platform::Timer::scheduled(
        kSignButtonLifeMs, false,
        [this](platform::Timer&) {
            // The button can be deleted while the fade runs, for instance by dropSignBtn(), so the
            // animation steps hold a QPointer and not the plain pointer.
            QPointer<platform::Button> button = signBtn_;
            if (!button) {
                return;
            }
            // The constant is in milliseconds and the animation takes seconds. Dividing by 1000.0
            // keeps the fraction: 500 would become 0.5, not 0.
            platform::View::animate(
                kSignButtonFadeMs / 1000.0, [button] { button->setAlpha(0); },
                [button](bool) {
                    if (button) {
                        button->removeFromSuperview();
                    }
                });
        },
        keeper_.get());
}

void AcountScoreManager::checkTodayCanSignIfNeeded() {
    // The account is read here, on the main thread where it changes; the stored day there.
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    const QString key = canSignKey();
    // keeper_ stands for the life of this object. The callbacks capture a plain `this`, so they
    // test `alive` before they touch a member.
    QPointer<QObject> alive = keeper_.get();
    platform::DispatchQueue::global()->async([this, alive, key] {
        // Just the stored date is read on the background queue. checkSign() works on members such
        // as checking_, so the call goes back to the main queue first.
        if (scoresign::isToday(platform::UserDefaults::standard().dateForKey(key))) {
            return;
        }
        platform::DispatchQueue::main()->async([this, alive] {
            if (alive) {
                checkSign();
            }
        });
    });
}

void AcountScoreManager::checkSign() {
    // However often the shelf appears while a check is on its way, one goes.
    if (checking_) {
        return;
    }
    // Set before the request leaves and cleared on success and on failure; a path that left it set
    // would block later checks.
    checking_ = true;
    QPointer<QObject> alive = keeper_.get();
    ZODOdevAPIClient::defaultClient().POST(
        scoresign::text(kCheckSignScoreFunction), {},
        [this, alive](const QVariant&) {
            if (alive) {
                checking_ = false;
                setCanSign(true);
            }
        },
        [this, alive](const NetError& error, const QVariant&) {
            if (!alive) {
                return;
            }
            checking_ = false;
            // Any other failure stores no day, so the next appearance asks again.
            if (error.isQVEAPIError() && error.code == kSignClosedCode) {
                setCanSign(false);
            }
        });
}

// ---- The sign button ----

platform::Button* AcountScoreManager::existingSignBtn() const {
    return signBtn_.data();
}

// Builds the button on first use and returns the same one while it lives. existingSignBtn() looks
// without creating.
platform::Button* AcountScoreManager::signBtn() {
    if (signBtn_) {
        return signBtn_;
    }
    const bool pad = scoresign::isPad();
    const qreal side = pad ? scoresign::kPadSide : scoresign::kPhoneSide;
    const QSizeF screen = platform::DeviceProfile::current().screenSize();
    // On a 375 x 812 phone screen the button starts at x = 375 - 54 - 16 = 305 and y = 812 - 243 =
    // 569.
    const QRectF frame(
        screen.width() - side - (pad ? scoresign::kPadRightGap : scoresign::kPhoneRightGap),
        screen.height() -
            side * (pad ? scoresign::kPadHeightFactor : scoresign::kPhoneHeightFactor),
        side, side);
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    // Kept while in no view; a view it joins holds it too.
    button->setParent(keeper_.get());
    // Half the side makes the square a circle.
    button->setCornerRadius(side / 2);
    button->setTitle(scoresign::text(scoresign::kSignTitle));
    button->setTitleColor(Qt::white);
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(button, [](platform::Button* target) {
        target->setBackgroundColor(QEBConstants::themeMainColor());
    });
    // A tap signs in with the shelf as origin, which later decides the dialog and the tab that
    // opens.
    button->addAction(
        [this](platform::Control*, platform::Event*) { signGetScoreWith(kShelfOrigin); },
        platform::Control::TouchUpInside);
    signBtn_ = button;
    return button;
}

void AcountScoreManager::dropSignBtn() {
    if (signBtn_) {
        // Deleting the button turns signBtn_ null by itself, so the next signBtn() builds a new
        // one.
        delete signBtn_.data();
    }
}

void AcountScoreManager::setSignBtnEnabled(bool enabled) {
    if (signBtn_) {
        signBtn_->setEnabled(enabled);
    }
}

// ---- The sign-in ----

void AcountScoreManager::signGetScoreWith(qint64 origin) {
    // The button stays disabled until the reply, so a second tap cannot send the sign-in twice.
    setSignBtnEnabled(false);
    type_ = origin;
    QPointer<QObject> alive = keeper_.get();
    ZODOdevAPIClient::defaultClient().POST(
        scoresign::text(kSignGetScoreFunction), {},
        [this, alive, origin](const QVariant& reply) {
            if (alive) {
                signGetScoreSucceeded(origin, reply.toMap());
            }
        },
        [this, alive](const NetError& error, const QVariant&) {
            if (!alive) {
                return;
            }
            if (error.isQVEAPIError() && error.code == kSignClosedCode) {
                // This removes the button, so there is nothing to enable again. After other
                // failures the button comes back for another try.
                setCanSign(false);
            } else {
                setSignBtnEnabled(true);
            }
            // The success path posts the same notification without this entry; its presence tells
            // observers that the sign-in failed.
            platform::NotificationCenter::defaultCenter().post(
                scoresign::text(QVMsgListNeedRefershScore), {},
                {{scoresign::text(kSignGetScoreFailKey), 1}});
        });
}

void AcountScoreManager::signGetScoreSucceeded(qint64 origin, const QVariantMap& reply) {
    // Set again from the captured origin: another signGetScoreWith() may have changed type_ while
    // this request was running, and showSignResult() chooses by type_.
    type_ = origin;
    // A successful sign-in uses up the day: this stores the date and removes the button before the
    // result is shown.
    setCanSign(false);
    getScore_ = scoresign::integerOf(scoresign::valueOf(reply, scoresign::kGetScoreKey));
    signSuccessionResult_ = scoresign::valueOf(reply, scoresign::kSignSuccessionResultKey).toMap();
    scoreMsgModel_ = QVSignGetScoreModel::fromReply(scoresign::valueOf(reply, scoresign::kDataKey));
    if (getScore_ >= 1) {
        getUnreadMessage();
    }
    QString message;
    QString buttonTitle;
    std::function<void()> action;
    // The server's own message and button are used when the reply has them, except for the points
    // page, whose result is a plain HUD without a button.
    if (scoreMsgModel_ && origin != kScorePageOrigin) {
        message = scoreMsgModel_->msg();
        buttonTitle = scoreMsgModel_->buttonText();
        // The action holds its own copy of scoreMsgModel_, since the member may be replaced by a
        // later sign-in before the dialog is answered.
        action = [this, target = scoreMsgModel_, origin] { openRewardTarget(*target, origin); };
    } else {
        buttonTitle = scoresign::text(scoresign::kGoSeeTitle);
        action = [origin] {
            scoresign::revealFromTab(origin, ScreenFactory::shared().makeAcountScoreVC());
        };
        const qint64 giftId = scoresign::integerOf(
            signSuccessionResult_.value(scoresign::text(scoresign::kGiftIdKey)));
        const QString giftMsg =
            signSuccessionResult_.value(scoresign::text(scoresign::kGiftMsgKey)).toString();
        // Without a streak gift only the points are named: 5 points give "恭喜您，签到获得5积分". With a
        // gift id above 0, the success flag chooses between the reward text and the apology; both
        // take the server's gift message.
        if (giftId <= 0) {
            message = PrintfFormat::format(scoresign::kPlainMessage, {getScore_});
        } else if (scoresign::boolOf(
                       signSuccessionResult_.value(scoresign::text(scoresign::kGiftSuccessKey)))) {
            message = PrintfFormat::format(scoresign::kStreakGiftMessage, {getScore_, giftMsg});
        } else {
            message = PrintfFormat::format(scoresign::kStreakFailedMessage, {getScore_, giftMsg});
        }
    }
    showSignResult(message, buttonTitle, std::move(action));
    platform::NotificationCenter::defaultCenter().post(scoresign::text(QVMsgListNeedRefershScore));
    if (origin != kScorePageOrigin) {
        getUnreadMessage();
    }
    setSignBtnEnabled(true);
}

// Relies on type_ and scoreMsgModel_ being set by the caller. The action is used by the two-button
// dialog alone; the HUD and the one-button dialog drop it.
void AcountScoreManager::showSignResult(const QString& message, const QString& buttonTitle,
                                        std::function<void()> action) {
    switch (type_) {
    case kScorePageOrigin:
        RXExtention::showSuccessWithStatusDuration(message, scoresign::kHudSeconds);
        return;
    case kCommunityOrigin:
        // The reward would lead to the community tab, where this sign-in began, so one OK button
        // is enough.
        if (scoreMsgModel_ && scoreMsgModel_->targetVCType() == scoresign::kCommunityTarget) {
            QVBaseToastView::toastViewOptionWithTitle(
                scoresign::text(scoresign::kSignSuccessTitle), message,
                QVToastButtonItem{scoresign::text(scoresign::kOkTitle), {}})
                ->show();
            return;
        }
        // Other rewards get the same two-button dialog as on the shelf.
        [[fallthrough]];
    case kShelfOrigin:
        QVBaseToastView::toastViewOptionWithTitle(
            scoresign::text(scoresign::kSignSuccessTitle), message,
            QVToastButtonItem{scoresign::text(scoresign::kCancelTitle), {}},
            QVToastButtonItem{buttonTitle, std::move(action)})
            ->show();
        return;
    // An unknown origin shows no result; the caller's notifications still go out.
    default:
        return;
    }
}

// ---- Reward targets ----

void AcountScoreManager::openRewardTarget(const QVSignGetScoreModel& target, qint64 origin) {
    ScreenFactory& screens = ScreenFactory::shared();
    const qint64 subType = target.targetSubType();
    switch (target.targetVCType()) {
    case scoresign::kStoreTarget: {
        // This sub type means the store tab itself. Other sub types describe a list of books,
        // built from the parameters below.
        if (subType == scoresign::kStoreTabSubType) {
            scoresign::selectRootTab(scoresign::kStoreTab);
            return;
        }
        const QVariantMap params = target.targetSubParams();
        const auto info = BSBooksInfo::initWithDic(params);
        // The name becomes the title of the list, so without one nothing opens.
        if (!info || info->name().isEmpty()) {
            return;
        }
        ScreenFactory::MoreBooksList list;
        list.booksInfo = info;
        list.netWorkParams = {{QStringLiteral("fid"), info->sid()},
                              {QStringLiteral("ftype"), QStringLiteral("2")},
                              {QStringLiteral("relationType"), QStringLiteral("1")}};
        list.functionId = scoresign::text(scoresign::kModuleListFunction);
        list.title = info->name();
        list.mayShowImg = true;
        list.relateLink = params.value(scoresign::text(scoresign::kRelateLinkKey)).toString();
        scoresign::revealFromTab(origin, screens.makeBSMoreBooksVC(list));
        return;
    }
    // The sub type makes no difference here.
    case scoresign::kCommunityTarget:
        scoresign::selectRootTab(scoresign::kCommunityTab);
        return;
    case scoresign::kMeTarget:
        if (subType == scoresign::kMeTabSubType) {
            scoresign::selectRootTab(scoresign::isPad() ? scoresign::kPadMeTab
                                                        : scoresign::kPhoneMeTab);
        } else if (subType == scoresign::kPointsSubType) {
            scoresign::revealFromTab(origin, screens.makeAcountScoreVC());
        } else if (subType == scoresign::kExperienceSubType) {
            scoresign::revealFromTab(origin, AccountServices::shared().makeReadExperienceVC());
        }
        return;
    case scoresign::kWebTarget: {
        const auto tabs = scoresign::rootTabs();
        // The same choice of tab as in revealFromTab(), so the host given to the web page is the
        // controller whose panel shows it. If the tab does not exist, the host is null and
        // revealFromTab() discards the page.
        const std::size_t index =
            origin == kShelfOrigin ? scoresign::kShelfTab : scoresign::kCommunityTab;
        platform::ViewController* host = index < tabs.size() ? tabs[index] : nullptr;
        auto page = screens.makeQEBWebViewController(QUrl(target.url()), host);
        // The factory returns a general controller; the options menu is switched on when it really
        // is a web page, and a null page fails the cast as well.
        if (auto* web = dynamic_cast<QEBWebViewController*>(page.get())) {
            web->setShowOptionsMenu(true);
        }
        scoresign::revealFromTab(origin, std::move(page));
        return;
    }
    default:
        // An unknown target opens the points page, the same place the dialog leads to when the
        // reply has no reward model.
        scoresign::revealFromTab(origin, screens.makeAcountScoreVC());
        return;
    }
}
