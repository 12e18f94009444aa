#include "src/app/MainTabBarVCForiPhone.h"

#include "src/app/AppManager.h"
#include "src/app/MainTab.h"
#include "src/app/NKNavigationController.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/RootTabEvents.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/app/TabIndicators.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/net/ServerReply.h"
#include "src/ui/MsgCountIndicator.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/BundleImage.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Clock.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/EdgeInsets.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBar.h"
#include "platform/views/TabBarItem.h"

#include <utility>

namespace {

constexpr char kBoughtMenuCall[] = "openBoughtMenu";
// Tab bar background caps: top, left, bottom, right.
constexpr qreal kBarCapVertical = 5;
constexpr qreal kBarCapHorizontal = 10;
// Badge placement: the slot's centre of a quarter of the width, then to the right.
constexpr qreal kBadgeSlotFraction = 0.25;
constexpr qreal kBadgeRightShift = 13;
constexpr qreal kBadgeTop = 6;
constexpr qreal kBadgeSide = 5;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

double now() {
    return platform::Clock::current().timeIntervalSince1970();
}

std::unique_ptr<NKNavigationController>
tabNavigation(std::unique_ptr<platform::ViewController> root) {
    platform::ViewController* const shown = root.get();
    auto navigation = std::make_unique<NKNavigationController>(root.release());
    navigation->setTabBarItem(shown->tabBarItem());
    return navigation;
}

} // namespace

void MainTabBarVCForiPhone::applyTabItem(platform::ViewController* controller, int index) {
    if (index >= 0 && index < kTabCount) {
        applyTabItem(controller, kTabItems[index]);
    }
}

void MainTabBarVCForiPhone::applyTabItem(platform::ViewController* controller,
                                         const TabItemNames& names) {
    if (!controller) {
        return;
    }
    const bool team = AppManager::sharedManager().currentIsTeamVesion();
    const std::unique_ptr<platform::TabBarItem> made(
        MainTab::tabBarItemWithTitle(text(team ? names.teamTitle : names.personalTitle),
                                     text(team ? names.teamImage : names.personalImage)));
    platform::TabBarItem* item = controller->tabBarItem();
    item->setTitle(made->title());
    item->setImage(made->image());
    item->setSelectedImage(made->selectedImage());
}

MainTabBarVCForiPhone::MainTabBarVCForiPhone(QObject* parent)
    : platform::TabBarController(parent) {
    setDelegate(this);
    buildTabs();
    platform::TabBar* bar = tabBar();
    bar->setBackgroundImage(
        BundleImage::imageNamed(text(kTabBarBackgroundImage))
            .resizableImage(platform::EdgeInsets{kBarCapVertical, kBarCapHorizontal,
                                                 kBarCapVertical, kBarCapHorizontal},
                            platform::Image::ResizingMode::Stretch));
    QEBThemeColor::qeb_updateColorWithBlock(bar, [this](QObject*) { applyThemeColor(); });
    setSelectedIndex(ShelfTab);
    registerObservers();
}

MainTabBarVCForiPhone::~MainTabBarVCForiPhone() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MainTabBarVCForiPhone::buildTabs() {
    ScreenFactory& factory = ScreenFactory::shared();
    std::unique_ptr<platform::NavigationController> store = factory.makeBookStoreNaviController();
    auto shelf = tabNavigation(factory.makeBookShelfVC2());
    auto community = tabNavigation(factory.makeTimelineVC());
    if (auto* timelineDelegate = dynamic_cast<platform::NavigationControllerDelegate*>(
            community->viewControllers()[0])) {
        community->setDelegate(timelineDelegate);
    }
    auto me = tabNavigation(factory.makeUserProfileViewController());
    setViewControllers({store.release(), shelf.release(), community.release(), me.release()});
}

void MainTabBarVCForiPhone::applyThemeColor() {
    const QColor theme = QEBConstants::themeMainColor();
    platform::TabBar* bar = tabBar();
    bar->setTintColor(theme);
    bar->setSelectedImageTintColor(theme);
    for (platform::TabBarItem* item : bar->items()) {
        item->setSelectedTitleColor(theme);
    }
}

void MainTabBarVCForiPhone::registerObservers() {
    RootTabEvents::observe<MainTabBarVCForiPhone>(
        this,
        {
            {QVMsgUserLoginSuccess, &MainTabBarVCForiPhone::onDidLogin},
            {QVMsgUserNeedLogin, &MainTabBarVCForiPhone::onNeedLogin},
            {QVMSGCANCELLOGINFORiPhone, &MainTabBarVCForiPhone::onCancelLogin},
            {RemoteNotificationsManager::kDidUpdateTimelineNotification,
             &MainTabBarVCForiPhone::onNewTimelineNotificationArrived},
            {kAutoOpenSlideViewForUrlNotification, &MainTabBarVCForiPhone::onDidAutoOpenSlidePage},
            {kNeedShowCartVCNotification, &MainTabBarVCForiPhone::onTapCartBtn},
            {kWillOpenToReadNotification, &MainTabBarVCForiPhone::onWillStartToReadEbook},
            {RXWillOpenTimelineNotification, &MainTabBarVCForiPhone::onWillOpenTimeline},
            {RXWillOpenBookShelfNotification, &MainTabBarVCForiPhone::onWillOpenBookShelf},
            {RXWillOpenBookStoreNotification, &MainTabBarVCForiPhone::onWillOpenBookStore},
            {RXWillOpenBoughtEbooksNotification, &MainTabBarVCForiPhone::onWillOpenBoughtEbooks},
            {RXWillOpenMineNotification, &MainTabBarVCForiPhone::onWillOpenUserProfile},
        });
}

platform::NavigationController* MainTabBarVCForiPhone::navigationAt(int index) const {
    const auto controllers = viewControllers();
    if (index < 0 || index >= static_cast<int>(controllers.size())) {
        return nullptr;
    }
    return dynamic_cast<platform::NavigationController*>(controllers[index]);
}

platform::ViewController* MainTabBarVCForiPhone::rootAt(int index) const {
    const platform::NavigationController* navigation = navigationAt(index);
    if (!navigation) {
        return nullptr;
    }
    const auto stack = navigation->viewControllers();
    return stack.empty() ? nullptr : stack.front();
}

// ---- Presenting ----

platform::ViewController* MainTabBarVCForiPhone::topPresentedViewController() {
    return MainTab::topPresentedFrom(this);
}

void MainTabBarVCForiPhone::hideSlideView(platform::ViewController* controller) {
    if (controller) {
        RXRightSlide::hideSlideVCAnimated(*controller, false);
    }
}

void MainTabBarVCForiPhone::openBookDetailPage(qint64 bookId) {
    std::unique_ptr<platform::ViewController> page =
        ScreenFactory::shared().makeBookSlideVC2(bookId);
    const platform::ViewController* presented = presentedViewController();
    platform::ViewController* host = !presented || presented->isBeingDismissed()
                                         ? selectedViewController()
                                         : topPresentedViewController();
    if (!host) {
        return;
    }
    if (auto* navigation = dynamic_cast<platform::NavigationController*>(host)) {
        navigation->pushViewController(page.release(), true);
    } else {
        host->presentViewController(page.release(), true);
    }
}

unsigned MainTabBarVCForiPhone::supportedInterfaceOrientations() const {
    return RootTabEvents::supportedInterfaceOrientations(
        *this, selectedViewController(),
        platform::TabBarController::supportedInterfaceOrientations());
}

// ---- Badges ----

MsgCountIndicator* MainTabBarVCForiPhone::indicatorAt(int index) const {
    const auto found = indicatorDict_.find(index);
    return found == indicatorDict_.end() ? nullptr : found->second.data();
}

void MainTabBarVCForiPhone::showIndicatorAtTabBar(int index, int count) {
    if (count < 1) {
        hideIndicatorAtTabBar(index);
        return;
    }
    MsgCountIndicator* indicator = indicatorAt(index);
    if (!indicator) {
        const qreal slotWidth = view()->bounds().width() * kBadgeSlotFraction;
        indicator = new MsgCountIndicator(QRectF((index + 0.5) * slotWidth + kBadgeRightShift,
                                                 kBadgeTop, kBadgeSide, kBadgeSide));
        indicator->setUserInteractionEnabled(false);
        if (index >= 0 && index < static_cast<int>(viewControllers().size())) {
            tabBar()->addSubview(indicator);
        } else {
            indicator->setParent(this);
        }
        indicatorDict_[index] = indicator;
    }
    TabIndicators::show(*indicator);
}

void MainTabBarVCForiPhone::hideIndicatorAtTabBar(int index) {
    TabIndicators::fadeOut(indicatorAt(index), kBadgeFadeSeconds);
}

bool MainTabBarVCForiPhone::hasNewNotifications(int index) const {
    const MsgCountIndicator* indicator = indicatorAt(index);
    return indicator && !indicator->isHidden();
}

void MainTabBarVCForiPhone::onNewTimelineNotificationArrived(const platform::Notification&) {
    const ShellManagers& managers = ShellManagers::shared();
    showIndicatorAtTabBar(CommunityTab, managers.unreadTweetsCount() > 0 ? 1 : 0);
    int sum = managers.atMeNotifCount() + managers.commentNotifCount() +
              managers.generalNotifCount() + managers.msgNotifCount() +
              managers.followerNotifCount();
    for (const bool unread :
         {managers.hasReadCardUnreadMessage(), managers.hasScoreUnreadMessage(),
          managers.hasUserBuyBorrowUnreadMessage(), managers.hasSendBookUnreadMessage()}) {
        sum += unread ? 1 : 0;
    }
    sum += RemoteNotificationsManager::sharedInstance().notReadRemoteCount();
    showIndicatorAtTabBar(MeTab, sum < 1 ? 0 : sum);
}

// ---- Login and cart ----

void MainTabBarVCForiPhone::onDidLogin(const platform::Notification&) {}

void MainTabBarVCForiPhone::onCancelLogin(const platform::Notification&) {
    loginVCDismissTime_ = now();
}

void MainTabBarVCForiPhone::onNeedLogin(const platform::Notification& notification) {
    if (RootTabEvents::needLoginHeldBack(*this, notification, loginVCDismissTime_,
                                         kNeedLoginThrottleSeconds)) {
        return;
    }
    const bool joint = AppManager::sharedManager().iSOpenJointLogin();
    ScreenFactory& factory = ScreenFactory::shared();
    loginVCDismissTime_ = now();
    hideIndicatorAtTabBar(MeTab);
    std::unique_ptr<platform::ViewController> login =
        joint ? factory.makeJointLoginViewController() : factory.makeLoginViewController();
    auto navigation = std::make_unique<PortraitNavigationController>(login.release());
    navigation->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::Custom);
    topPresentedViewController()->presentViewController(navigation.release(), true);
}

void MainTabBarVCForiPhone::onTapCartBtn(const platform::Notification&) {
    auto navigation = std::make_unique<NKNavigationController>(
        ScreenFactory::shared().makeBookStoreCartVC().release());
    navigation->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::Custom);
    topPresentedViewController()->presentViewController(navigation.release(), true);
}

// ---- Links and books ----

void MainTabBarVCForiPhone::onDidAutoOpenSlidePage(const platform::Notification& notification) {
    const auto* selected = dynamic_cast<platform::NavigationController*>(selectedViewController());
    if (selected && !selected->viewControllers().empty()) {
        RootTabEvents::openBookLink(selected->viewControllers().front(), notification);
    }
}

void MainTabBarVCForiPhone::onWillStartToReadEbook(const platform::Notification& notification) {
    if (!RXDBManager::sharedInstance().allowAutoOpenBook()) {
        return;
    }
    popToRootIfNeeded(ShelfTab);
    const std::shared_ptr<BookModel> book = RootTabEvents::bookToRead(notification);
    QPointer<MainTabBarVCForiPhone> self(this);
    ShellManagers::shared().closeCurrentReadingWithCompletionBlock(rootAt(ShelfTab), [self, book] {
        if (!self) {
            return;
        }
        MainTab::dismissViewController();
        self->selectClosingPanel(ShelfTab);
        if (book) {
            ShellManagers::shared().openBookToRead(self->rootAt(ShelfTab), book);
        }
    });
}

// ---- Tab switches ----

void MainTabBarVCForiPhone::popToRootIfNeeded(int index) {
    RootTabEvents::popToRoot(navigationAt(index));
}

void MainTabBarVCForiPhone::selectClosingPanel(int index) {
    if (selectedIndex() != index) {
        hideSlideView(selectedViewController());
        setSelectedIndex(index);
    }
}

void MainTabBarVCForiPhone::closeBookOrPopToRoot(int index) {
    const platform::NavigationController* navigation = navigationAt(index);
    if (navigation && navigation->viewControllers().size() <= 1) {
        ShellManagers::shared().closeCurrentReadingWithCompletionBlock(rootAt(ShelfTab), {});
    } else {
        popToRootIfNeeded(index);
    }
}

void MainTabBarVCForiPhone::onWillOpenBookShelf(const platform::Notification&) {
    popToRootIfNeeded(ShelfTab);
    selectClosingPanel(ShelfTab);
}

void MainTabBarVCForiPhone::onWillOpenBoughtEbooks(const platform::Notification& notification) {
    onWillOpenBookShelf(notification);
    QPointer<MainTabBarVCForiPhone> self(this);
    platform::DelayedCalls::perform(this, text(kBoughtMenuCall), kBoughtMenuDelayMs, [self] {
        if (self) {
            ShellManagers::shared().onDidSelectMenu(self->rootAt(ShelfTab), text(kBoughtMenu));
        }
    });
}

void MainTabBarVCForiPhone::onWillOpenBookStore(const platform::Notification&) {
    closeBookOrPopToRoot(StoreTab);
    if (selectedIndex() != StoreTab) {
        setSelectedIndex(StoreTab);
    }
}

void MainTabBarVCForiPhone::onWillOpenTimeline(const platform::Notification&) {
    closeBookOrPopToRoot(CommunityTab);
    selectClosingPanel(CommunityTab);
}

void MainTabBarVCForiPhone::onWillOpenUserProfile(const platform::Notification&) {
    popToRootIfNeeded(MeTab);
    if (selectedIndex() != MeTab) {
        setSelectedIndex(MeTab);
    }
}

bool MainTabBarVCForiPhone::tabBarControllerShouldSelectViewController(
    platform::TabBarController*, platform::ViewController* controller) {
    const auto* navigation = dynamic_cast<platform::NavigationController*>(controller);
    if (navigation && !navigation->viewControllers().empty()) {
        platform::ViewController* first = navigation->viewControllers().front();
        ShellManagers& managers = ShellManagers::shared();
        if (first == rootAt(ShelfTab) && managers.needShowGiftBagView()) {
            managers.showGiftBagView();
        }
        if (first == rootAt(CommunityTab) && selectedIndex() == CommunityTab) {
            managers.scrollToTopAndUpdate(first);
        }
    }
    return true;
}
