#pragma once
// The phone's root: four tabs (store, shelf, community, "me") under one tab bar. It reacts to
// the app-wide notifications that switch tabs, ask for login, open a book, show the cart or
// update the unread badges, and opens book detail pages for links. Its observers stay for its
// whole life (the process's). Main thread only.

#include "src/app/QEBRootVC.h"

#include "platform/views/TabBarController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>

class MsgCountIndicator;

// The app-wide notifications the phone root observes (besides QVMsgUserNeedLogin of the API
// layer).
inline constexpr char QVMSGCANCELLOGINFORiPhone[] = "QVMSGCANCELLOGINFORiPhone";
inline constexpr char kAutoOpenSlideViewForUrlNotification[] =
    "Auto open slide view for url notification";
inline constexpr char kNeedShowCartVCNotification[] = "kNeedShowCartVCNotification_";
inline constexpr char kWillOpenToReadNotification[] = "REVevav will open to read notification";
// The user-information key of the book to open, when the notification has no object.
inline constexpr char kWillOpenToReadEbookKey[] = "REVevav will open to read useinfo ebook key";
inline constexpr char RXWillOpenTimelineNotification[] = "RXWillOpenTimelineNotification_";
inline constexpr char RXWillOpenBookShelfNotification[] = "RXWillOpenBookShelfNotification_";
inline constexpr char RXWillOpenBookStoreNotification[] = "RXWillOpenBookStoreNotification_";
inline constexpr char RXWillOpenBoughtEbooksNotification[] = "RXWillOpenBoughtEbooksNotification_";
inline constexpr char RXWillOpenMineNotification[] = "RXWillOpenMineNotification_";

namespace platform {
struct Notification;
class NavigationController;
} // namespace platform

class MainTabBarVCForiPhone : public platform::TabBarController,
                              public platform::TabBarControllerDelegate,
                              public QEBRootVC {
    Q_OBJECT

public:
    enum Tab { StoreTab = 0, ShelfTab = 1, CommunityTab = 2, MeTab = 3 };

    // Login screens are not presented again within this time of the last presentation or
    // cancel when the server asks for login (code 3).
    static constexpr double kNeedLoginThrottleSeconds = 5;
    static constexpr char kNeedLoginRetryMessage[] = "需要登录，请稍候重试哈～";
    static constexpr int kNeedLoginCode = 3;
    static constexpr char kBoughtMenu[] = "已购";
    static constexpr qint64 kBoughtMenuDelayMs = 300;
    static constexpr double kBadgeFadeSeconds = 0.5;
    static constexpr char kTabBarBackgroundImage[] = "BG_Bar_Bottom";

    // What each tab root shows in the tab bar, by edition.
    struct TabItemNames {
        const char* personalTitle;
        const char* personalImage;
        const char* teamTitle;
        const char* teamImage;
    };
    static constexpr TabItemNames kTabItems[] = {
        {"书城", "TabBar_Bookstore", "阅览室", "ToB_TabBar_Icon_Readingroom"},
        {"书架", "TabBar_Bookshelft", "书架", "ToB_TabBar_Icon_Shelf"},
        {"社区", "TabBar_Community", "圈子", "ToB_TabBar_Icon_Circle"},
        {"我", "TabBar_Me", "我的", "ToB_TabBar_Icon_User"},
    };
    static constexpr int kTabCount = 4;
    // Gives `controller` the tab bar item of tab `index` for the current edition.
    static void applyTabItem(platform::ViewController* controller, int index);
    // Gives `controller` the tab bar item `names` gives for the current edition.
    static void applyTabItem(platform::ViewController* controller, const TabItemNames& names);

    // Builds the tabs (the shelf selected) and registers the observers.
    explicit MainTabBarVCForiPhone(QObject* parent = nullptr);
    ~MainTabBarVCForiPhone() override;

    void openBookDetailPage(qint64 bookId) override;

    // ---- Badges ----
    // A count above 0 shows the tab's badge; no number is drawn.
    void showIndicatorAtTabBar(int index, int count);
    // Fades an existing badge out.
    void hideIndicatorAtTabBar(int index);
    bool hasNewNotifications(int index) const;
    MsgCountIndicator* indicatorAt(int index) const;

    // The highest presented controller that is not being dismissed, from this one on.
    platform::ViewController* topPresentedViewController();
    // Closes `controller`'s slide-in panel without animation.
    void hideSlideView(platform::ViewController* controller);

    // When the login screen was last presented or cancelled (seconds since 1970; 0 at start).
    double loginVCDismissTime() const { return loginVCDismissTime_; }

    // The tab containers.
    platform::NavigationController* navigationAt(int index) const;
    // The root screen of a tab (the first controller of its navigation).
    platform::ViewController* rootAt(int index) const;

    // ---- Notification handlers ----
    void onDidLogin(const platform::Notification& notification);
    void onNeedLogin(const platform::Notification& notification);
    void onCancelLogin(const platform::Notification& notification);
    void onNewTimelineNotificationArrived(const platform::Notification& notification);
    void onDidAutoOpenSlidePage(const platform::Notification& notification);
    void onTapCartBtn(const platform::Notification& notification);
    void onWillStartToReadEbook(const platform::Notification& notification);
    void onWillOpenTimeline(const platform::Notification& notification);
    void onWillOpenBookShelf(const platform::Notification& notification);
    void onWillOpenBookStore(const platform::Notification& notification);
    void onWillOpenBoughtEbooks(const platform::Notification& notification);
    void onWillOpenUserProfile(const platform::Notification& notification);

    // ---- Tab bar delegate ----
    bool tabBarControllerShouldSelectViewController(platform::TabBarController* tabs,
                                                    platform::ViewController* controller) override;

    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;

private:
    void buildTabs();
    void registerObservers();
    void applyThemeColor();
    // Pops a tab's navigation to its root without animation when a page is on top.
    void popToRootIfNeeded(int index);
    // Closes the selected tab's panel and selects `index` when it is not selected.
    void selectClosingPanel(int index);
    // The store or community tab: closes the book when the tab shows its root, else pops to it.
    void closeBookOrPopToRoot(int index);

    std::map<int, QPointer<MsgCountIndicator>> indicatorDict_;
    double loginVCDismissTime_ = 0;
};
