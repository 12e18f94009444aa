#pragma once
// The tablet's root: four tabs down the left column (store, shelf, community, messages) and two
// at its foot (profile, settings). The messages, profile and settings tabs are split screens;
// detail pages slide in as panels over the selected tab. It reacts to the app-wide
// notifications that switch tabs, open a book, ask for login, show the cart or report unread
// counts, and opens book detail pages for links. Its observers stay for its whole life (the
// process's). Main thread only.

#include "src/app/FSVBottomTabBarViewController.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QEBRootVC.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <utility>

class MsgCountIndicator;
class QVSplitViewController;

namespace platform {
struct Notification;
class NavigationController;
} // namespace platform

class MainTabBarController : public FSVBottomTabBarViewController,
                             public platform::VerticalTabBarControllerDelegate,
                             public QEBRootVC {
    Q_OBJECT

public:
    // Indices in totalViewControllers: the column's tabs, then the foot's.
    enum Tab {
        StoreTab = 0,
        ShelfTab = 1,
        CommunityTab = 2,
        MessagesTab = 3,
        ProfileTab = 4,
        SettingsTab = 5
    };
    static constexpr int kColumnTabCount = 4;

    // The items of the tabs the phone does not have, by edition.
    static constexpr char kMessagesTitle[] = "消息";
    static constexpr char kSettingsTitle[] = "设置";
    static constexpr MainTabBarVCForiPhone::TabItemNames kMessagesItem = {
        kMessagesTitle, "TabBar_Notifiction", kMessagesTitle, "ToB_TabBar_Notifiction"};
    static constexpr MainTabBarVCForiPhone::TabItemNames kSettingsItem = {
        kSettingsTitle, "TabBar_Setting", kSettingsTitle, "ToB_TabBar_Icon_Settings"};
    // The split tabs' titles (the settings tab's is kSettingsTitle).
    static constexpr char kMessagesSplitTitle[] = "@我的";
    static constexpr char kProfileSplitTitle[] = "个人主页";

    // Login screens are not presented again within this time of the last presentation or
    // cancel when the server asks for login (code 3).
    static constexpr double kNeedLoginThrottleSeconds = 4;
    static constexpr double kIndicatorFadeSeconds = 0.5;
    // The unread dot of a tab: its place in the tab's list.
    static constexpr qreal kIndicatorX = 51;
    static constexpr qreal kIndicatorTop = 24;
    static constexpr qreal kIndicatorSide = 5;
    // The tab lists' tints: normal grey 153; selected the theme colour in the enterprise
    // edition, grey 252 in the personal one.
    static constexpr int kNormalTintGrey = 153;
    static constexpr int kPersonalSelectedTintGrey = 252;

    // Builds the tabs (the shelf selected) and registers the observers.
    explicit MainTabBarController(QObject* parent = nullptr);
    ~MainTabBarController() override;

    // Slides the book's detail page in over the selected tab.
    void openBookDetailPage(qint64 bookId) override;

    // The status bar lies over the root's own dark band above every tab, so the root keeps
    // its light content whichever tab shows (a tab's screen would ask for dark content, which
    // vanishes on the band).
    platform::Application::StatusBarStyle preferredStatusBarStyle() const override {
        return platform::Application::StatusBarStyle::LightContent;
    }
    platform::ViewController* childViewControllerForStatusBarStyle() const override {
        return nullptr;
    }

    // Closes `controller`'s slide-in panel without animation.
    void hideSlideView(platform::ViewController* controller);

    // ---- Unread dots ----
    // Shows the tab's dot (made on first use); a count below 1 hides it at once.
    void showIndicatorAtTabBar(int index, int count);
    // Fades an existing dot out over 0.5 s.
    void hideIndicatorAtTabBar(int index);
    bool hasNewNotifications(int index) const;
    MsgCountIndicator* indicatorAt(int index) const;
    const std::map<int, QPointer<MsgCountIndicator>>& indicatorDict() const {
        return indicatorDict_;
    }
    void setIndicatorDict(std::map<int, QPointer<MsgCountIndicator>> dots) {
        indicatorDict_ = std::move(dots);
    }

    // When the login screen was last presented or cancelled (seconds since 1970; 0 at start).
    double loginVCDismissTime() const { return loginVCDismissTime_; }
    // The pin of the user for whom the panels were last reset.
    QString loggedinUser() const { return loggedinUser_; }

    // The tab at `index` as a navigation controller (store, shelf, community); null otherwise.
    platform::NavigationController* navigationAt(int index) const;
    // The root screen of a navigation tab.
    platform::ViewController* rootAt(int index) const;
    // The split container of a split tab (messages, profile, settings); null otherwise.
    QVSplitViewController* splitAt(int index) const;

    // ---- Notification handlers ----
    void onNeedLogin(const platform::Notification& notification);
    void onCancelLogin(const platform::Notification& notification);
    void registerByModalStyle(const platform::Notification& notification);
    void checkUserByModalStyle(const platform::Notification& notification);
    void onWillStartToReadEbook(const platform::Notification& notification);
    void onDidLoggedIn(const platform::Notification& notification);
    void onNewTimelineNotificationArrived(const platform::Notification& notification);
    void onDidAutoOpenSlidePage(const platform::Notification& notification);
    void onTapCartBtn(const platform::Notification& notification);
    void onWillOpenBoughtEbooks(const platform::Notification& notification);
    void onWillOpenBookShelf(const platform::Notification& notification);
    void onWillOpenBookStore(const platform::Notification& notification);
    void onWillOpenTimeline(const platform::Notification& notification);
    // Hides the dots of the community, messages and profile tabs.
    void onLogOut();
    void onDidFinishRegister() {}

    // ---- Tab container delegate ----
    std::optional<bool>
    tabBarControllerShouldSelectViewController(platform::VerticalTabBarController* tabs,
                                               platform::ViewController* controller) override;
    void tabBarControllerDidSelectViewController(platform::VerticalTabBarController* tabs,
                                                 platform::ViewController* controller) override;

    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;

protected:
    void viewDidLayoutSubviews() override;
    void didReceiveMemoryWarning() override;

private:
    void buildTabs();
    void registerObservers();
    void applyThemeColor();
    // Fades the dots of the community, messages and profile tabs.
    void hideNewsIndicators();
    // Presents `screen` in a portrait navigation as a form sheet, as the login screen is.
    void presentModally(std::unique_ptr<platform::ViewController> screen);
    // Pops a navigation tab to its root without animation when a page is on top.
    void popToRootIfNeeded(int index);
    // Closes the selected tab's panel and selects `index` when it is not selected.
    void selectClosingPanel(int index);
    // The store or community tab: closes the book when the tab shows its root, else pops to it;
    // then selects it.
    void openTabClosingBook(int index);

    std::map<int, QPointer<MsgCountIndicator>> indicatorDict_;
    double loginVCDismissTime_ = 0;
    QString loggedinUser_;
};
