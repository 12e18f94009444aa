/*
 * Picks the root page from the current edition and forwards push requests to the page at the
 * bottom of the stack. currentBBookStore() maps the edition to a page for both the constructor and
 * the theme-colour notification, so that notification is what brings another edition's root into
 * the stack. The push methods look the root up on each call and, when it takes no payloads, remove
 * the push cover instead.
 */
#include "src/store/BookStoreNaviController.h"

#include "src/account/AccountServices.h"
#include "src/app/AppManager.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ScreenFactory.h"
#include "src/store/BookStoreSegmentedViewController.h"
#include "src/ui/PopupNavigationBar.h"
#include "src/util/QEBConstants.h"
#include "src/util/QEBUtil.h"

#include "platform/components/ImageCache.h"
#include "platform/core/NotificationCenter.h"

BookStoreNaviController::BookStoreNaviController(QObject* parent)
    : NKNavigationController(barOfClass<PopupNavigationBar>(), parent) {
    setObjectName(QStringLiteral("BookStoreNaviController"));
    setViewControllers({currentBBookStore()}, false);
    // The handler captures a plain this, so the destructor has to remove the observer before the
    // controller is gone.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
        [this](const platform::Notification&) { onAppThemeColorChanged(); }, this);
}

BookStoreNaviController::~BookStoreNaviController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

BookStoreSegmentedViewController* BookStoreNaviController::normalBookStore() {
    if (!normalBookStore_) {
        // A child of this controller, so it outlives its time off the stack.
        normalBookStore_ = new BookStoreSegmentedViewController({}, this);
    }
    normalBookStore_->setHidesBottomBarWhenPushed(
        AppManager::sharedManager().currentIsTeamVesion());
    return normalBookStore_;
}

platform::ViewController* BookStoreNaviController::toBBookStore() {
    if (!toBBookStore_) {
        toBBookStore_ = ScreenFactory::shared().makeToBBookStoreViewController().release();
        // release() gives up the factory's ownership, and the parent takes it over, so the page
        // stays alive while it is off the stack.
        toBBookStore_->setParent(this);
    }
    return toBBookStore_;
}

platform::ViewController* BookStoreNaviController::currentBBookStore() {
    if (AppManager::sharedManager().currentIsTeamVesion()) {
        return toBBookStore();
    }
    return normalBookStore();
}

void BookStoreNaviController::showQVBookStore() {
    pushViewController(normalBookStore(), true);
}

void BookStoreNaviController::onAppThemeColorChanged() {
    std::vector<platform::ViewController*> stack = viewControllers();
    platform::ViewController* root = currentBBookStore();
    if (stack.empty()) {
        stack.push_back(root);
    } else {
        // Replacing the root can repeat a page further up. With the reading room at the root and
        // the public store pushed on it, a switch to the public edition gives store, store, which
        // the de-duplication below cuts to one.
        stack.front() = root;
    }
    setViewControllers(QEBUtil::qeb_uniqueObjects(stack), false);
}

StorePushTarget* BookStoreNaviController::rootTarget() const {
    const auto stack = viewControllers();
    // Gives null for an empty stack and also for a root that does not implement StorePushTarget;
    // callers have to handle both.
    return stack.empty() ? nullptr : dynamic_cast<StorePushTarget*>(stack.front());
}

void BookStoreNaviController::selectSegmentActionWithUserInfo(const QVariantMap& payload) {
    if (StorePushTarget* root = rootTarget()) {
        root->selectSegmentActionWithUserInfo(payload);
        return;
    }
    // No page will take the payload, so nothing else on this path would remove the cover.
    RemoteNotificationsManager::sharedInstance().removeCoverView();
}

std::vector<platform::ViewController*> BookStoreNaviController::rootViewControllers() const {
    if (StorePushTarget* root = rootTarget()) {
        return root->rootViewControllers();
    }
    RemoteNotificationsManager::sharedInstance().removeCoverView();
    return {};
}

unsigned BookStoreNaviController::supportedInterfaceOrientations() const {
    return MaskPortrait;
}

void BookStoreNaviController::viewDidAppear(bool animated) {
    NKNavigationController::viewDidAppear(animated);
    AccountServices::shared().refreshTransactions();
}

void BookStoreNaviController::didReceiveMemoryWarning() {
    NKNavigationController::didReceiveMemoryWarning();
    platform::ImageCache::sharedImageCache().clearMemory();
}
