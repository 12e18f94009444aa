#pragma once
// The root of the community tab: the timeline list (square, friends, discover) filling the
// screen, the tab item of the edition, the search and compose entries of the navigation bar
// and the compose menu; it refreshes the friends page after a new post, a published review or
// a login, and scrolls it to the top when the tab is tapped again. Links tapped in posts go
// the way of every community page (CommunityLinkPolicy). Main thread only.

#include "app/TabViewController.h"
#include "community/feed/HomeTimelineViewController.h"
#include "community/posts/AddNewTweetDelegate.h"
#include "store/ZOZuruRateDelegate.h"
#include "ui/NaviBarItem.h"

#include <QtCore/QPointer>

namespace platform {
struct Notification;
}

class TimelineVC : public TabViewController, public AddNewTweetDelegate, public ZOZuruRateDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "社区";
    static constexpr char kSearchImage[] = "Btn_Bar_Search";
    static constexpr char kComposeImage[] = "Btn_Bar_Compose";
    static constexpr char kLoginFirstText[] = "请先登录Quiva阅读账号";
    static constexpr char kPostMenuTitle[] = "随便说说";
    static constexpr char kReviewMenuTitle[] = "写书评";
    static constexpr qreal kPadItemSpace = 24;
    static constexpr int kMenuAnimationMs = 250;

    explicit TimelineVC(QObject* parent = nullptr);
    ~TimelineVC() override;

    // The child timeline list; null before the first appearance and after a memory warning
    // while another tab showed.
    HomeTimelineViewController* mineVC() const { return mineVC_; }
    platform::ViewController* menuVC() const { return menuVC_; }
    NaviBarItem* leftItem() const { return leftItem_; }
    NaviBarItem* rightItem() const { return rightItem_; }
    NaviBarItem* rightCloseItem() const { return rightCloseItem_; }
    // On a phone: the compose menu lies open over the screen.
    bool isMenuOpen() const { return menuOpen_; }

    // The tab was tapped again (a phone), or selected (a tablet): the friends page goes to the
    // top and, online and logged in, refreshes.
    void scrollToTopAndUpdate();

    // ---- Bar entries and the compose menu ----
    void setupTopBar();
    void OnTabSearch();
    void onAddNewTweetPressed();
    void openMenu();
    void closeMenu();
    // The menu's choice: the composer of that title (any other title: nothing).
    void onDidSelectMenu(const QString& title);

    // ---- What refreshes the friends page ----
    void onDidAddNewTweet() override;
    void onDidAddNewBooklistTweet() override;
    void onDidRateBook(const std::shared_ptr<BookModel>& book) override;
    void onLogIn(const platform::Notification& notification);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

private:
    void applyTabItem();
    void refreshFriends();

    QPointer<HomeTimelineViewController> mineVC_;
    QPointer<platform::ViewController> menuVC_;
    QPointer<NaviBarItem> leftItem_;
    QPointer<NaviBarItem> rightItem_;
    QPointer<NaviBarItem> rightCloseItem_;
    bool menuOpen_ = false;
};
