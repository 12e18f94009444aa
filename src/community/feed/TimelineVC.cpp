/*
 * Hosts the friends list as a child controller and runs the navigation bar around it: search,
 * compose and the compose menu. The list is built when the screen is about to appear and may be
 * dropped on a memory warning, so code that uses mineVC_ tests it first. Login, new posts and
 * ratings all end in refreshFriends. The compose menu is created once and reused, as a popover on
 * a tablet and as a faded view in the window's root view on a phone; its choice comes back to
 * onDidSelectMenu, which opens a composer.
 */
#include "community/feed/TimelineVC.h"

#include "app/AppManager.h"
#include "app/MainTab.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/PortraitNavigationController.h"
#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "app/ShellManagers.h"
#include "community/feed/HomeTimelineViewController.h"
#include "community/search/SearchResultViewController.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "net/ServerReply.h"
#include "ui/NaviBarItem.h"
#include "ui/QEBThemeColor.h"
#include "util/NetworkUtil.h"
#include "util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

namespace {

bool timelineOnPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

TimelineVC::TimelineVC(QObject* parent)
    : TabViewController(parent) {
    // The tab item follows the edition, now and at every theme change.
    QEBThemeColor::qeb_updateColorWithBlock<TimelineVC>(
        this, [](TimelineVC* root) { root->applyTabItem(); });
}

TimelineVC::~TimelineVC() {
    // The login observer's block captures this object, so it must be removed before the object
    // goes.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The menu was released from its unique_ptr, so without a parent nobody else would delete it;
    // with one, the parent does, and deleting it here too would be wrong.
    if (menuVC_ && !menuVC_->parent()) {
        delete menuVC_.data();
    }
}

void TimelineVC::applyTabItem() {
    ScreenFactory::followEditionTabItem(this, MainTabBarVCForiPhone::CommunityTab);
}

void TimelineVC::viewDidLoad() {
    TabViewController::viewDidLoad();
    // The list's title bar lies under the navigation bar, not behind it.
    setEdgesForExtendedLayout(EdgeBottom);
    // Run once now and again from onLogIn, because the phone's buttons depend on the login state.
    setupTopBar();
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification& notification) { onLogIn(notification); }, this);
}

void TimelineVC::viewWillAppear(bool animated) {
    TabViewController::viewWillAppear(animated);
    // True at the first showing and again after didReceiveMemoryWarning dropped the list; on other
    // showings the existing list stays with its scroll position.
    if (!mineVC_) {
        HomeTimelineViewController::Tweets tweets;
        // Cached friends posts are read for a logged-in user alone; otherwise the list starts
        // empty.
        if (UserPinProvider::loggedIn()) {
            tweets = RXDBManager::sharedInstance().cachedFriendTweets();
        }
        const QString path = QString::fromLatin1(HomeTimelineViewController::kEntitiesPath);
        auto* list = new HomeTimelineViewController(std::move(tweets), path, path);
        list->setSlideParentVC(this);
        list->setTweetCellActionDelegate(this);
        const QRectF bounds = view()->bounds();
        list->view()->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
        list->view()->setAutoresizingMask(platform::View::FlexibleWidth |
                                          platform::View::FlexibleHeight);
        // The view goes in first, then the controller is registered as a child, and
        // didMoveToParentViewController closes the sequence. didReceiveMemoryWarning undoes it
        // starting with the view.
        view()->addSubview(list->view());
        addChildViewController(list);
        list->didMoveToParentViewController(this);
        mineVC_ = list;
    }
    // Outside the branch above, so the mark follows the unread count at each showing, not just
    // when the list is built. A count of 0 clears it.
    mineVC_->setHasNew(ShellManagers::shared().unreadTweetsCount() > 0);
}

void TimelineVC::viewDidAppear(bool animated) {
    TabViewController::viewDidAppear(animated);
}

void TimelineVC::didReceiveMemoryWarning() {
    // Another tab shows: the list goes and is built again from the cache at the next showing.
    if (isViewLoaded() && !view()->window() && mineVC_) {
        HomeTimelineViewController* list = mineVC_;
        list->view()->removeFromSuperview();
        list->willMoveToParentViewController(nullptr);
        list->removeFromParentViewController();
        // Cleared before the deferred deletion, so a showing or refresh in between does not use
        // the dying list. The local pointer keeps it reachable for deleteLater.
        mineVC_ = nullptr;
        list->deleteLater();
    }
    TabViewController::didReceiveMemoryWarning();
}

// ---- Refreshing the friends page ----

void TimelineVC::refreshFriends() {
    // Does nothing while no list exists, so the callbacks below may arrive before the first
    // showing or after a memory warning.
    if (mineVC_ && mineVC_->tableViewTwo()) {
        mineVC_->triggerRefresh(mineVC_->tableViewTwo());
    }
}

void TimelineVC::scrollToTopAndUpdate() {
    if (!mineVC_ || !mineVC_->tableViewTwo()) {
        return;
    }
    // The jump to the top happens regardless; the refresh that follows needs both a network and a
    // login.
    mineVC_->tableViewTwo()->setContentOffset(QPointF(0, 0), false);
    if (NetworkUtil::IsEnableNetwork() && UserPinProvider::loggedIn()) {
        refreshFriends();
    }
}

void TimelineVC::onLogIn(const platform::Notification&) {
    // On a phone this brings in the search and compose buttons, which are absent while logged out.
    setupTopBar();
    refreshFriends();
}

void TimelineVC::onDidAddNewTweet() {
    refreshFriends();
}

void TimelineVC::onDidAddNewBooklistTweet() {
    refreshFriends();
}

// The rated book is not looked at; the whole friends page is refreshed, as for a new post or
// booklist.
void TimelineVC::onDidRateBook(const std::shared_ptr<BookModel>&) {
    refreshFriends();
}

// ---- Bar entries ----

void TimelineVC::setupTopBar() {
    platform::NavigationItem* item = navigationItem();
    item->setTitle(QString::fromUtf8(kTitle));
    // The items are made once and reused, since this method runs again at login and the menu code
    // swaps the same objects in and out of the bar.
    if (!leftItem_) {
        leftItem_ = new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { OnTabSearch(); }, QString(),
            QString::fromLatin1(kSearchImage));
        leftItem_->setParent(this);
    }
    if (!rightItem_) {
        rightItem_ = new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { onAddNewTweetPressed(); },
            QString(), QString::fromLatin1(kComposeImage));
        rightItem_->setParent(this);
    }
    if (!rightCloseItem_) {
        rightCloseItem_ = NaviBarItem::closeItemWithTarget(
            this, [this](platform::Control*, platform::Event*) { closeMenu(); });
        rightCloseItem_->setParent(this);
    }
    // A tablet shows both buttons whether or not someone is logged in, which is why
    // onAddNewTweetPressed checks the login itself. A phone shows both or neither.
    if (timelineOnPad()) {
        auto* space = platform::BarButtonItem::fixedSpace(kPadItemSpace);
        item->setRightBarButtonItems({rightItem_, space, leftItem_});
        return;
    }
    const bool loggedIn = UserPinProvider::loggedIn();
    item->setLeftBarButtonItem(loggedIn ? leftItem_.data() : nullptr);
    item->setRightBarButtonItem(loggedIn ? rightItem_.data() : nullptr);
}

void TimelineVC::OnTabSearch() {
    // An open popover is dismissed before the search slides in. On a phone the open menu has
    // already taken the search button off the bar.
    if (timelineOnPad() && menuVC_ && menuVC_->presentingViewController()) {
        menuVC_->dismissViewControllerAnimated(true);
    }
    RXRightSlide::revealSlideVC(*this, new SearchResultViewController());
}

void TimelineVC::onAddNewTweetPressed() {
    if (UserPinProvider::loggedIn()) {
        openMenu();
        return;
    }
    const QString text = QString::fromUtf8(kLoginFirstText);
    platform::ProgressHud::showErrorWithStatus(
        platform::LocalizedStrings::mainTable().localizedString(text));
    // The message is set to go after one second, while the login request is posted right away
    // without waiting for it.
    platform::ProgressHud::dismissWithDelay(1.0);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
}

void TimelineVC::openMenu() {
    if (!menuVC_) {
        // The handler lives in the menu controller, so it holds a weak pointer in case a choice
        // arrives after this screen is gone.
        QPointer<TimelineVC> weak(this);
        menuVC_ = ScreenFactory::shared()
                      .makeTimelineMenuVC([weak](const QString& title) {
                          if (weak) {
                              weak->onDidSelectMenu(title);
                          }
                      })
                      .release();
    }
    platform::ViewController* menu = menuVC_;
    if (timelineOnPad()) {
        const QVariant height = menu->property(ScreenFactory::kPopoverHeightProperty);
        menu->setPreferredContentSize(
            QSizeF(menu->view()->frame().width(),
                   height.isValid() ? height.toDouble() : menu->view()->frame().height()));
        menu->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::Popover);
        if (auto* popover = menu->popoverPresentationController()) {
            popover->setBarButtonItem(rightItem_);
            popover->setPermittedArrowDirections(platform::PopoverPresentationController::ArrowUp);
        }
        // A menu that is already up is not presented a second time.
        if (!menu->presentingViewController()) {
            presentViewController(menu, true);
        }
        return;
    }
    platform::View* menuView = menu->view();
    platform::ViewController* root = nullptr;
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        root = window->rootViewController();
    }
    // The menu's view joins the root view at the first opening, hidden and transparent so that the
    // fade starts from nothing. Later openings find it there, at the zero alpha closeMenu left,
    // and skip this step.
    if (root && menuView->superview() != root->view()) {
        menuView->setHidden(true);
        menuView->setAlpha(0);
        root->view()->addSubview(menuView);
    }
    menuView->setHidden(false);
    if (menuView->superview()) {
        // closeMenu sends the view to the back when its fade ends, so a reopened menu has to be
        // raised again.
        menuView->superview()->bringSubviewToFront(menuView);
    }
    menuOpen_ = true;
    // The constant is in milliseconds and animate takes seconds, hence the division; the floating
    // 1000.0 keeps the fraction.
    platform::View::animate(kMenuAnimationMs / 1000.0, 0,
                            platform::AnimationOptions::TransitionCrossDissolve,
                            [menuView] { menuView->setAlpha(1); });
    // While the menu covers the screen, the close button is the one entry left in the bar.
    navigationItem()->setLeftBarButtonItem(nullptr);
    navigationItem()->setRightBarButtonItem(rightCloseItem_);
}

void TimelineVC::closeMenu() {
    if (!menuVC_) {
        return;
    }
    if (timelineOnPad()) {
        // A popover can already be gone by the time this runs, so it is dismissed only while still
        // presented. The tablet's bar was never changed and needs no restoring.
        if (menuVC_->presentingViewController()) {
            menuVC_->dismissViewControllerAnimated(true);
        }
        return;
    }
    navigationItem()->setLeftBarButtonItem(leftItem_);
    navigationItem()->setRightBarButtonItem(rightItem_);
    menuOpen_ = false;
    QPointer<platform::View> menuView = menuVC_->view();
    platform::View::animate(
        kMenuAnimationMs / 1000.0, [menuView] { menuView->setAlpha(0); },
        [menuView](bool) {
            // The completion runs after the fade, when the view may have been destroyed, so the
            // guarded pointer is tested before hiding it.
            if (menuView) {
                menuView->setHidden(true);
                if (menuView->superview()) {
                    menuView->superview()->sendSubviewToBack(menuView);
                }
            }
        });
}

void TimelineVC::onDidSelectMenu(const QString& title) {
    // Closed before a composer is made, so the menu goes away and the phone's bar is restored even
    // for a title that matches neither entry.
    closeMenu();
    std::unique_ptr<platform::ViewController> composer;
    if (title == QString::fromUtf8(kPostMenuTitle)) {
        composer = ScreenFactory::shared().makeAddNewTweetVC(this);
    } else if (title == QString::fromUtf8(kReviewMenuTitle)) {
        composer = ScreenFactory::shared().makeAddBookReviewVC(nullptr, 0, this, QString());
    }
    // An unknown title leaves the composer null and ends here; so does a factory that returns
    // nothing.
    if (!composer) {
        return;
    }
    auto* navigation = new PortraitNavigationController(composer.release());
    if (timelineOnPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        // The tablet's form sheet appears without animation, while the phone's composer is
        // animated.
        MainTab::presentViewController(navigation, false, [] {});
    } else {
        MainTab::presentViewController(navigation, true);
    }
}
