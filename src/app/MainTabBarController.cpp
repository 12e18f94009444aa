#include "src/app/MainTabBarController.h"

#include "src/account/LoginScreenNotifications.h"
#include "src/app/AppManager.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/QVSplitViewController.h"
#include "src/app/RXADDCorners.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/RootTabEvents.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/app/TabIndicators.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/ui/FlatUI.h"
#include "src/ui/MsgCountIndicator.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/components/VerticalTabBar.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"

#include <utility>

using platform::NavigationController;
using platform::ViewController;

namespace {

// The tabs whose dots news and logins clear.
constexpr int kNewsTabs[] = {MainTabBarController::CommunityTab, MainTabBarController::MessagesTab,
                             MainTabBarController::ProfileTab};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

double now() {
    return platform::Clock::current().timeIntervalSince1970();
}

std::unique_ptr<PortraitNavigationController> tabNavigation(std::unique_ptr<ViewController> root) {
    ViewController* const shown = root.get();
    auto navigation = std::make_unique<PortraitNavigationController>(root.release());
    navigation->setTabBarItem(shown->tabBarItem());
    return navigation;
}

// A split tab over the menu screen `menu`, which shows its pages in the split's detail column.
std::unique_ptr<QVSplitViewController> splitTab(std::unique_ptr<ViewController> menu,
                                                const char* title) {
    ViewController* const shown = menu.get();
    auto split = std::make_unique<QVSplitViewController>(
        new PortraitNavigationController(menu.release()), text(title));
    ScreenFactory::shared().setSplitDelegate(*shown, split.get());
    split->setTabBarItem(shown->tabBarItem());
    return split;
}

// The first screen of a split tab's menu.
ViewController* menuScreenOf(const QVSplitViewController* split) {
    const NavigationController* menu = split ? split->menuViewController() : nullptr;
    const auto stack = menu ? menu->viewControllers() : std::vector<ViewController*>{};
    return stack.empty() ? nullptr : stack.front();
}

} // namespace

MainTabBarController::MainTabBarController(QObject* parent)
    : FSVBottomTabBarViewController(parent)
    , loggedinUser_(UserPinProvider::current()) {
    buildTabs();
    QEBThemeColor::qeb_updateColorWithBlock(this, [this](QObject*) { applyThemeColor(); });
    setSelectedIndex(ShelfTab);
    setBackGroundImage(FlatUI::resizableImageWithColor(QColor(0, 0, 0)));
    setDelegate(this);
    registerObservers();
}

MainTabBarController::~MainTabBarController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    setDelegate(nullptr);
}

void MainTabBarController::buildTabs() {
    ScreenFactory& factory = ScreenFactory::shared();
    std::unique_ptr<NavigationController> store = factory.makeBookStoreNaviController();
    auto shelf = tabNavigation(factory.makeBookShelfVC2());
    auto community = tabNavigation(factory.makeTimelineVC());
    auto messages = splitTab(factory.makeMessageCenterVC(), kMessagesSplitTitle);
    auto profile = splitTab(factory.makeUserProfileViewController(), kProfileSplitTitle);
    auto settings = splitTab(factory.makeSettingVC(), kSettingsTitle);
    setViewControllers({store.release(), shelf.release(), community.release(), messages.release()});
    setBottomViewControllers({profile.release(), settings.release()});
}

void MainTabBarController::applyThemeColor() {
    const QColor selected = AppManager::sharedManager().currentIsTeamVesion()
                                ? QEBConstants::themeMainColor()
                                : QColor(kPersonalSelectedTintGrey, kPersonalSelectedTintGrey,
                                         kPersonalSelectedTintGrey);
    const QColor normal(kNormalTintGrey, kNormalTintGrey, kNormalTintGrey);
    for (platform::VerticalTabBar* list : {tabBar(), bottomTabBar()}) {
        list->setNormalTintColor(normal);
        list->setSelectedTintColor(selected);
    }
    for (const int index : {MessagesTab, ProfileTab, SettingsTab}) {
        QVSplitViewController* split = splitAt(index);
        if (ViewController* menu = menuScreenOf(split)) {
            split->setTabBarItem(menu->tabBarItem());
        }
    }
    reloadTabbarItems();
}

void MainTabBarController::registerObservers() {
    RootTabEvents::observe<MainTabBarController>(
        this,
        {
            {QVMsgUserNeedLogin, &MainTabBarController::onNeedLogin},
            {QVMSGCANCELLOGINFORIPAD, &MainTabBarController::onCancelLogin},
            {QVMSGUserModal_Register, &MainTabBarController::registerByModalStyle},
            {QVMSGUserModal_checkUser, &MainTabBarController::checkUserByModalStyle},
            {kWillOpenToReadNotification, &MainTabBarController::onWillStartToReadEbook},
            {QVMsgUserLoginSuccess, &MainTabBarController::onDidLoggedIn},
            {RemoteNotificationsManager::kDidUpdateTimelineNotification,
             &MainTabBarController::onNewTimelineNotificationArrived},
            {kAutoOpenSlideViewForUrlNotification, &MainTabBarController::onDidAutoOpenSlidePage},
            {kNeedShowCartVCNotification, &MainTabBarController::onTapCartBtn},
            {RXWillOpenBoughtEbooksNotification, &MainTabBarController::onWillOpenBoughtEbooks},
            {RXWillOpenBookShelfNotification, &MainTabBarController::onWillOpenBookShelf},
            {RXWillOpenBookStoreNotification, &MainTabBarController::onWillOpenBookStore},
            {RXWillOpenTimelineNotification, &MainTabBarController::onWillOpenTimeline},
        });
}

// ---- Tabs ----

NavigationController* MainTabBarController::navigationAt(int index) const {
    const auto tabs = totalViewControllers();
    if (index < 0 || index >= static_cast<int>(tabs.size())) {
        return nullptr;
    }
    return qobject_cast<NavigationController*>(tabs[static_cast<size_t>(index)]);
}

ViewController* MainTabBarController::rootAt(int index) const {
    const NavigationController* navigation = navigationAt(index);
    const auto stack = navigation ? navigation->viewControllers() : std::vector<ViewController*>{};
    return stack.empty() ? nullptr : stack.front();
}

QVSplitViewController* MainTabBarController::splitAt(int index) const {
    const auto tabs = totalViewControllers();
    if (index < 0 || index >= static_cast<int>(tabs.size())) {
        return nullptr;
    }
    return qobject_cast<QVSplitViewController*>(tabs[static_cast<size_t>(index)]);
}

void MainTabBarController::hideSlideView(ViewController* controller) {
    if (controller) {
        RXRightSlide::hideSlideVCAnimated(*controller, false);
    }
}

void MainTabBarController::openBookDetailPage(qint64 bookId) {
    if (ViewController* selected = selectedViewController()) {
        RXRightSlide::revealSlideVC(*selected,
                                    ScreenFactory::shared().makeBookSlideVC2(bookId).release());
    }
}

unsigned MainTabBarController::supportedInterfaceOrientations() const {
    return RootTabEvents::supportedInterfaceOrientations(
        *this, selectedViewController(),
        FSVBottomTabBarViewController::supportedInterfaceOrientations());
}

void MainTabBarController::viewDidLayoutSubviews() {
    FSVBottomTabBarViewController::viewDidLayoutSubviews();
    ViewController* selected = selectedViewController();
    if (selected && selected->isViewLoaded()) {
        RXADDCorners::addMaskTo(*selected->view(),
                                platform::View::TopLeftCorner | platform::View::TopRightCorner);
    }
}

void MainTabBarController::didReceiveMemoryWarning() {
    FSVBottomTabBarViewController::didReceiveMemoryWarning();
    for (const int index : {MessagesTab, CommunityTab, ProfileTab}) {
        hideIndicatorAtTabBar(index);
    }
}

// ---- Unread dots ----

MsgCountIndicator* MainTabBarController::indicatorAt(int index) const {
    const auto found = indicatorDict_.find(index);
    return found == indicatorDict_.end() ? nullptr : found->second.data();
}

void MainTabBarController::showIndicatorAtTabBar(int index, int count) {
    MsgCountIndicator* indicator = indicatorAt(index);
    if (!indicator) {
        const bool inColumn = index < static_cast<int>(viewControllers().size());
        const int row = inColumn ? index : index - static_cast<int>(viewControllers().size());
        indicator = new MsgCountIndicator(
            QRectF(kIndicatorX, row * platform::VerticalTabBar::kDefaultRowHeight + kIndicatorTop,
                   kIndicatorSide, kIndicatorSide));
        indicator->setUserInteractionEnabled(false);
        (inColumn ? tabBar() : bottomTabBar())->addSubview(indicator);
        indicatorDict_[index] = indicator;
    }
    TabIndicators::show(*indicator);
    if (count < 1) {
        indicator->setHidden(true);
    }
}

void MainTabBarController::hideIndicatorAtTabBar(int index) {
    TabIndicators::fadeOut(indicatorAt(index), kIndicatorFadeSeconds);
}

bool MainTabBarController::hasNewNotifications(int index) const {
    const MsgCountIndicator* indicator = indicatorAt(index);
    return indicator && !indicator->isHidden();
}

void MainTabBarController::hideNewsIndicators() {
    for (const int index : kNewsTabs) {
        hideIndicatorAtTabBar(index);
    }
}

void MainTabBarController::onLogOut() {
    hideNewsIndicators();
}

void MainTabBarController::onNewTimelineNotificationArrived(const platform::Notification&) {
    const ShellManagers& managers = ShellManagers::shared();
    const auto flag = [](bool set) { return set ? 1 : 0; };
    const int tweets = managers.unreadTweetsCount();
    const int messages = managers.atMeNotifCount() + managers.commentNotifCount() +
                         managers.generalNotifCount() + managers.msgNotifCount() +
                         RemoteNotificationsManager::sharedInstance().notReadRemoteCount() +
                         flag(managers.hasUserBuyBorrowUnreadMessage()) +
                         flag(managers.hasSendBookUnreadMessage());
    const int profile = managers.followerNotifCount() + flag(managers.hasReadCardUnreadMessage()) +
                        flag(managers.hasScoreUnreadMessage());
    const std::pair<int, int> counts[] = {
        {CommunityTab, tweets}, {MessagesTab, messages}, {ProfileTab, profile}};
    for (const auto& [index, count] : counts) {
        if (count > 0) {
            showIndicatorAtTabBar(index, count);
        } else {
            hideIndicatorAtTabBar(index);
        }
    }
}

// ---- Login, registration and the account check ----

void MainTabBarController::onCancelLogin(const platform::Notification&) {
    loginVCDismissTime_ = now();
}

void MainTabBarController::presentModally(std::unique_ptr<ViewController> screen) {
    auto navigation = std::make_unique<PortraitNavigationController>(screen.release());
    navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    MainTab::presentViewController(navigation.release(), false);
}

void MainTabBarController::onNeedLogin(const platform::Notification& notification) {
    if (RootTabEvents::needLoginHeldBack(*this, notification, loginVCDismissTime_,
                                         kNeedLoginThrottleSeconds)) {
        return;
    }
    const bool joint = AppManager::sharedManager().iSOpenJointLogin();
    ScreenFactory& factory = ScreenFactory::shared();
    loginVCDismissTime_ = now();
    hideNewsIndicators();
    presentModally(joint ? factory.makeJointLoginViewController()
                         : factory.makeLoginViewController());
}

void MainTabBarController::registerByModalStyle(const platform::Notification&) {
    hideNewsIndicators();
    presentModally(ScreenFactory::shared().makeRegisterVerifyPhoneViewController());
}

void MainTabBarController::checkUserByModalStyle(const platform::Notification& notification) {
    hideNewsIndicators();
    const QVariantMap& details = notification.userInfo;
    const bool joint = AppManager::sharedManager().iSOpenJointLogin();
    presentModally(ScreenFactory::shared().makeCheckUserScreen(
        joint, details.value(text(kCheckUserLoginUserKey)),
        details.value(text(kCheckUserBaseLoadUrlKey)).toString(),
        details.value(text(kCheckUserCheckTypeKey)).toInt()));
}

void MainTabBarController::onDidLoggedIn(const platform::Notification&) {
    const QString pin = UserPinProvider::current();
    if (loggedinUser_ == pin) {
        return;
    }
    loggedinUser_ = pin;
    for (ViewController* tab : totalViewControllers()) {
        hideSlideView(tab);
    }
}

// ---- Cart, links and books ----

void MainTabBarController::onTapCartBtn(const platform::Notification&) {
    if (ViewController* selected = selectedViewController()) {
        RXRightSlide::revealSlideVC(*selected,
                                    ScreenFactory::shared().makeBookStoreCartVC().release());
    }
}

void MainTabBarController::onDidAutoOpenSlidePage(const platform::Notification& notification) {
    ViewController* selected = selectedViewController();
    // A navigation tab's root screen, or the tab itself when it is a tab screen.
    ViewController* target = selected;
    if (const auto* navigation = qobject_cast<NavigationController*>(selected)) {
        const auto stack = navigation->viewControllers();
        target = stack.empty() ? nullptr : stack.front();
    }
    RootTabEvents::openBookLink(target, notification);
}

void MainTabBarController::onWillStartToReadEbook(const platform::Notification& notification) {
    popToRootIfNeeded(ShelfTab);
    const std::shared_ptr<BookModel> book = RootTabEvents::bookToRead(notification);
    QPointer<MainTabBarController> self(this);
    ShellManagers::shared().closeCurrentReadingWithCompletionBlock(rootAt(ShelfTab), [self, book] {
        if (!self) {
            return;
        }
        MainTab::dismissViewController();
        self->selectClosingPanel(ShelfTab);
        // Without a book in the event the shelf is asked to open none.
        if (book) {
            ShellManagers::shared().openBookToRead(self->rootAt(ShelfTab), book);
        }
    });
}

// ---- Tab switches ----

void MainTabBarController::popToRootIfNeeded(int index) {
    RootTabEvents::popToRoot(navigationAt(index));
}

void MainTabBarController::selectClosingPanel(int index) {
    if (selectedIndex() != index) {
        hideSlideView(selectedViewController());
        setSelectedIndex(index);
    }
}

void MainTabBarController::openTabClosingBook(int index) {
    const NavigationController* navigation = navigationAt(index);
    if (navigation && navigation->viewControllers().size() <= 1) {
        ShellManagers::shared().closeCurrentReadingWithCompletionBlock(rootAt(ShelfTab), {});
    } else {
        popToRootIfNeeded(index);
    }
    selectClosingPanel(index);
}

void MainTabBarController::onWillOpenBookShelf(const platform::Notification&) {
    popToRootIfNeeded(ShelfTab);
    selectClosingPanel(ShelfTab);
}

void MainTabBarController::onWillOpenBoughtEbooks(const platform::Notification& notification) {
    onWillOpenBookShelf(notification);
    ShellManagers::shared().onDidSelectMenu(rootAt(ShelfTab),
                                            text(MainTabBarVCForiPhone::kBoughtMenu));
}

void MainTabBarController::onWillOpenBookStore(const platform::Notification&) {
    openTabClosingBook(StoreTab);
}

void MainTabBarController::onWillOpenTimeline(const platform::Notification&) {
    openTabClosingBook(CommunityTab);
}

// ---- Tab container delegate ----

std::optional<bool> MainTabBarController::tabBarControllerShouldSelectViewController(
    platform::VerticalTabBarController*, ViewController* controller) {
    const auto* navigation = qobject_cast<NavigationController*>(controller);
    ViewController* top = navigation ? navigation->topViewController() : nullptr;
    ShellManagers& managers = ShellManagers::shared();
    if (top && top == rootAt(ShelfTab) && managers.needShowGiftBagView()) {
        managers.showGiftBagView();
    }
    if (top && top == rootAt(CommunityTab)) {
        managers.scrollToTopAndUpdate(top);
    }
    return true;
}

void MainTabBarController::tabBarControllerDidSelectViewController(
    platform::VerticalTabBarController*, ViewController* controller) {
    setSelectedViewController(controller);
}
