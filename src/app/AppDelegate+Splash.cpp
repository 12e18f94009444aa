// The hand-over from the first screen to the root: font warming while the splash shows, the
// swap with the splash fading out over the root, and the after-launch prompts.

#include "app/AppDelegate.h"

#include "app/AppManager.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/QVGuideViewManager.h"
#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "app/ShellManagers.h"
#include "app/SplashScreenVC.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "net/ServerAddresses.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/Window.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"

namespace {

// The size the reader's chosen font is warmed at, before the text scale.
constexpr double kWarmFontSize = 12;
// Compared with selectedRootTabIndex(), so it has to match the position of the shelf in the root's
// tab order.
constexpr int kShelfTab = 1;
// The activity page the send-book dialog opens: style 0, activity type 1, from launch (2).
constexpr int kActivityStyle = 0;
constexpr int kActivityType = 1;
constexpr int kActivitySource = 2;
// Appended to the web domain when no store page address is stored.
constexpr char kAppPagePath[] = "/app";

// Fills the engine's font cache with the reader's fonts: registers the stored font and matches
// the chosen family once, so the first page does not wait for it.
void warmReaderFonts() {
    // Called from the background queue by warmFonts, so nothing here may touch views or the
    // delegate's members.
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.loadFonts();
    const QString family = platform::UserDefaults::standard().stringForKey(
        QLatin1String(ReaderManager::kFontFamilyKey));
    // Without a chosen family there is nothing to match, but loadFonts has already run by then.
    if (family.isEmpty()) {
        return;
    }
    // A text scale of 1.5 asks for the family at 18. A name that yields no font skips the
    // matching.
    if (const auto font = platform::Font::withName(family, reader.textScale() * kWarmFontSize)) {
        KXCoreTextFontDescriptor::fontDescriptorForCTFont(*font).newMatchingFont();
    }
}

} // namespace

// The cast gives null for a controller of another class. Null is a valid argument from here on and
// stands for a start without a splash.
void AppDelegate::splashScreenVC(platform::ViewController* splash, bool viewDidAppear) {
    splashScreenVCViewDidAppear(qobject_cast<SplashScreenVC*>(splash), viewDidAppear);
}

void AppDelegate::splashScreenVCViewDidAppear(SplashScreenVC* splash, bool) {
    // Guards against repeated appearance reports: a second one would start another font warming
    // and so another attempt to enter the main screen.
    if (isSettingMainTabVC_) {
        return;
    }
    isSettingMainTabVC_ = true;
    configureUIAppearance();
    auto& application = platform::Application::shared();
    application.setStatusBarHidden(false, platform::Application::StatusBarAnimation::None);
    application.setApplicationIconBadgeNumber(0);
    warmFonts(splash);
}

// Warms the fonts on the background queue, then returns to the main queue for afterFontsWarm. The
// background step uses no member of the delegate; the splash is held weakly because it may be
// deleted while the fonts load.
void AppDelegate::warmFonts(SplashScreenVC* splash) {
    const QPointer<SplashScreenVC> passed(splash);
    const bool passedNone = splash == nullptr;
    const std::weak_ptr<int> alive = lifetime_;
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)
        ->async([this, passed, passedNone, alive] {
            warmReaderFonts();
            platform::DispatchQueue::main()->async([this, passed, passedNone, alive] {
                // Checked on the main queue before any member is used: an expired token means the
                // delegate has let go of lifetime_, and `this` may be gone.
                if (alive.expired()) {
                    return;
                }
                // A splash deleted meanwhile is not the one the delegate holds.
                afterFontsWarm(passedNone ? nullptr : passed.data());
            });
        });
}

// Decides who enters the main screen. If the held splash has already outlived its minimum time,
// this method enters directly; otherwise it sets hasSetupMainVCs_ and leaves the entry to the end
// report, unless that report came early.
void AppDelegate::afterFontsWarm(SplashScreenVC* splash) {
    const bool sameSplash = splash && splashScreenVC_ == splash;
    const auto started = sameSplash ? splash->startAnimationDt() : std::nullopt;
    // The duration is in seconds and the elapsed time in milliseconds: with a minimum of 2, 2000
    // ms elapsed is not yet over and 2001 ms is. A splash whose animation has not started has no
    // start time and never counts as over.
    const bool timeOver = started && started->msecsTo(platform::Clock::current().now()) >
                                         qint64(splash->minAnimationDuration() * 1000);
    if (sameSplash && started && timeOver) {
        if (!isEnteringMain_) {
            enterMainScreen(splash, false);
        }
        return;
    }
    // From here on splashScreenVCDidEndAnimation may enter the main screen by itself.
    hasSetupMainVCs_ = true;
    // The new-feature pages may have been left before the fonts were warm: their end report
    // was kept and enters the main screen now.
    if (endReportedEarly_ && !isEnteringMain_) {
        enterMainScreen(nullptr, true);
    }
}

// Enters only when the fonts are warm and no entry has begun, so whichever of this report and
// afterFontsWarm comes second does nothing more.
void AppDelegate::splashScreenVCDidEndAnimation(SplashScreenVC* splash, bool) {
    if (!isEnteringMain_ && hasSetupMainVCs_) {
        enterMainScreen(splash, true);
        return;
    }
    // Only the pages' report is kept: a skip on the splash before the fonts are warm is
    // ignored, and the splash reports its own end again when its time is over.
    if (!splash && !hasSetupMainVCs_) {
        endReportedEarly_ = true;
    }
}

void AppDelegate::enterMainScreen(SplashScreenVC* splash, bool fromEndReport) {
    // Set before anything else, since the callers test it to keep the main screen from being
    // entered twice.
    isEnteringMain_ = true;
    platform::ViewController* root = rootTabBarController();
    // A root that is already installed is left alone rather than set again.
    if (window_ && root && window_->rootViewController() != root) {
        window_->setRootViewController(root);
    }
    // An entry from afterFontsWarm lifts the splash over the root. An end report does so only for
    // the splash the delegate holds, so a report with a null splash adds no view.
    const bool overRoot = !fromEndReport || (splash && splash == splashScreenVC_);
    const QPointer<platform::View> splashView =
        splash && splash->isViewLoaded() ? splash->view() : nullptr;
    if (overRoot && splashView && window_) {
        // Has to follow the root change, so that the splash view lies above the new root while it
        // fades.
        window_->addSubview(splashView);
    }
    // Runs even when there is no view to fade, because its completion carries the launch on. The
    // finished flag is ignored, so an interrupted fade continues too.
    platform::View::animate(
        kFadeOutSeconds,
        [splashView] {
            // The weak pointer is tested again here, as the view may have been deleted since it
            // was taken.
            if (splashView) {
                splashView->setAlpha(0);
            }
        },
        [this](bool) { onDidSplashViewFadeOut(); });
}

// Finishes the launch in a fixed order: drop the splash, deliver a kept link, mark the start as
// finished, then show at most one guide or prompt.
void AppDelegate::onDidSplashViewFadeOut() {
    if (splashScreenVC_) {
        if (splashScreenVC_->isViewLoaded()) {
            splashScreenVC_->view()->removeFromSuperview();
        }
        // Deletion waits for the event loop, but the pointer is cleared at once, so later code
        // already sees no splash.
        splashScreenVC_->deleteLater();
        splashScreenVC_.clear();
    }
    // applicationOpenURL keeps a book link here while the splash is up. It is posted now and
    // cleared so that it is not opened a second time.
    if (!toOpenPageURL_.isEmpty()) {
        platform::NotificationCenter::defaultCenter().post(
            QLatin1String(::kAutoOpenSlideViewForUrlNotification), {},
            {{QLatin1String(kUrlKey), toOpenPageURL_}});
        toOpenPageURL_.clear();
    }
    AppManager::sharedManager().setIsAppStartFinish(true);
    // The boot guide takes precedence, and the prompts below are skipped for it.
    if (QVGuideViewManager::sharedInstance().isNeedShowBootGuidePage()) {
        return;
    }
    // The remaining prompts wait for the upgrade dialog's cancel button instead of appearing
    // together with it.
    if (ShellManagers::shared().versionType() == 1) {
        showUpgradeDialog();
        return;
    }
    appDealWithBounced();
}

// A stored address wins over the one built from the web domain. With neither, the result is an
// empty URL, which the caller has to test for.
QUrl AppDelegate::appStorePageURL() {
    const QString stored =
        platform::UserDefaults::standard().stringForKey(QLatin1String(kAppStorePageKey));
    if (!stored.isEmpty()) {
        return QUrl(stored);
    }
    const QString domain = ServerAddresses::webDomain();
    return domain.isEmpty() ? QUrl() : QUrl(domain + QLatin1String(kAppPagePath));
}

// Cancelling goes on to the other prompts; choosing the upgrade opens the store page and ends the
// chain.
void AppDelegate::showUpgradeDialog() {
    auto* dialog = QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kPromptTitle), QString::fromUtf8(kUpgradeMessage),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [this] {
                              // The prompts go on only over the shelf.
                              if (selectedRootTabIndex() == kShelfTab) {
                                  appDealWithBounced();
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kUpgradeTitle), [] {
                              const QUrl page = appStorePageURL();
                              // The stored address is arbitrary text and the fallback may be
                              // empty, so both cases are filtered out before opening.
                              if (page.isValid() && !page.isEmpty()) {
                                  platform::Application::shared().openURL(page);
                              }
                          }});
    dialog->show();
}

// Shows the first prompt that applies: gift bag, then send-book dialog, then login score.
void AppDelegate::appDealWithBounced() {
    ShellManagers& managers = ShellManagers::shared();
    if (managers.needShowGiftBagView()) {
        managers.showGiftBagView();
        return;
    }
    if (managers.isNeedShowSendBooks()) {
        const qint64 cancelled = platform::UserDefaults::standard().integerForKey(
            QLatin1String(kSendBooksPromptCountKey));
        // The count goes up with each cancel, so a limit of 3 would show the dialog at counts 0, 1
        // and 2 and pass on to the login score from 3 on.
        if (cancelled < kSendBooksPromptLimit) {
            showSendBooksDialog();
            return;
        }
    }
    managers.showLoginGetScore();
}

void AppDelegate::showSendBooksDialog() {
    auto* dialog = QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kPromptTitle), QString::fromUtf8(kSendBooksMessage),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [] {
                              auto& defaults = platform::UserDefaults::standard();
                              const QString key = QLatin1String(kSendBooksPromptCountKey);
                              // The count is stored as text and read back as a number: a count of
                              // 0 is written as "1".
                              defaults.setString(QString::number(defaults.integerForKey(key) + 1),
                                                 key);
                              defaults.synchronize();
                              // Cancelling resumes at the step appDealWithBounced left out when it
                              // returned for this dialog.
                              ShellManagers::shared().showLoginGetScore();
                          }},
        QVToastButtonItem{QString::fromUtf8(kSendBooksDoneTitle), [this] {
                              platform::DispatchQueue::after(kActivityOpenDelayMs,
                                                             platform::DispatchQueue::main(),
                                                             [this] { openActivityPage(); });
                          }});
    dialog->show();
}

// Handles both root kinds: the vertical tab column reveals the page as a slide over the selected
// screen, while the plain tab bar pushes it on a navigation stack.
void AppDelegate::openActivityPage() {
    if (auto* column = qobject_cast<platform::VerticalTabBarController*>(rootTabBarController())) {
        if (platform::ViewController* selected = column->selectedViewController()) {
            RXRightSlide::revealSlideVC(
                *selected, ScreenFactory::shared()
                               .makeBannerActivityVC(kActivityStyle, kActivityType, kActivitySource)
                               .release());
        }
        return;
    }
    auto* tabs = qobject_cast<platform::TabBarController*>(rootTabBarController());
    if (!tabs) {
        return;
    }
    platform::ViewController* selected = tabs->selectedViewController();
    auto* navigation = qobject_cast<platform::NavigationController*>(selected);
    // The selected tab may be a navigation controller itself or sit inside one; either will do for
    // the push.
    if (!navigation && selected) {
        navigation = selected->navigationController();
    }
    // Tested before the page is made, so no released page is left without an owner.
    if (!navigation) {
        return;
    }
    navigation->pushViewController(
        ScreenFactory::shared()
            .makeBannerActivityVC(kActivityStyle, kActivityType, kActivitySource)
            .release(),
        true);
}

// Installs the root directly, without the splash fade or the launch prompts, and shows the guide
// only when the shelf is the selected tab.
void AppDelegate::changeRootVCWhenStartZORovo() {
    platform::ViewController* root = rootTabBarController();
    if (window_ && root) {
        window_->setRootViewController(root);
    }
    platform::Application::shared().setStatusBarHidden(
        false, platform::Application::StatusBarAnimation::None);
    if (selectedRootTabIndex() == kShelfTab) {
        QVGuideViewManager::sharedInstance().showGuideView();
    }
}
