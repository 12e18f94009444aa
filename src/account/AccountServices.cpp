/*
 * Supplies the default answers for what the account asks of the rest of the app, until a derived
 * class is installed that overrides them. Counts and unread flags are read from ShellManagers and
 * the push count from RemoteNotificationsManager, at each call and with nothing cached here. Most
 * screens are requested from ScreenFactory::shared(), while a few are built directly. Callers go
 * through shared(), so installing another object changes the answers without changing the callers.
 */
#include "src/account/AccountServices.h"

#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/settings/FeedBackVC.h"
#include "src/community/people/RXFansUserListVC.h"
#include "src/community/people/RXFollowingUsersListVC.h"
#include "src/community/experience/ReadExperienceVC.h"

#include "platform/views/ViewController.h"

#include <utility>

namespace {

// Returned by reference so that shared() can fill the slot and install() can replace it.
std::shared_ptr<AccountServices>& installed() {
    static std::shared_ptr<AccountServices> services;
    return services;
}

} // namespace

// The default object is made only when the slot is empty, and is then kept. The reference should
// not be held across an install(), which releases the slot's share in the object.
AccountServices& AccountServices::shared() {
    auto& services = installed();
    if (!services) {
        services = std::make_shared<AccountServices>();
    }
    return *services;
}

// Takes over the caller's shared ownership. The previous services are destroyed here unless
// someone else still holds them, and null makes the next shared() create the defaults again.
void AccountServices::install(std::shared_ptr<AccountServices> services) {
    installed() = std::move(services);
}

int AccountServices::followerNotifCount() const {
    // The shell's managers are looked up at each call, so a replacement there is seen at the next
    // read; the counts and flags below work the same way.
    return ShellManagers::shared().followerNotifCount();
}

int AccountServices::atMeNotifCount() const {
    return ShellManagers::shared().atMeNotifCount();
}

int AccountServices::commentNotifCount() const {
    return ShellManagers::shared().commentNotifCount();
}

int AccountServices::msgNotifCount() const {
    return ShellManagers::shared().msgNotifCount();
}

int AccountServices::generalNotifCount() const {
    return ShellManagers::shared().generalNotifCount();
}

bool AccountServices::hasScoreUnreadMessage() const {
    return ShellManagers::shared().hasScoreUnreadMessage();
}

bool AccountServices::hasReadCardUnreadMessage() const {
    return ShellManagers::shared().hasReadCardUnreadMessage();
}

bool AccountServices::hasUserBuyBorrowUnreadMessage() const {
    return ShellManagers::shared().hasUserBuyBorrowUnreadMessage();
}

bool AccountServices::hasSendBookUnreadMessage() const {
    return ShellManagers::shared().hasSendBookUnreadMessage();
}

int AccountServices::notReadRemoteCount() const {
    return RemoteNotificationsManager::sharedInstance().notReadRemoteCount();
}

std::unique_ptr<platform::ViewController>
AccountServices::makeRXFollowingUsersListVC(bool isMyFollowing) {
    auto list = std::make_unique<RXFollowingUsersListVC>();
    // Set before the list is returned, because the caller receives it as a plain ViewController,
    // which hides this setter.
    list->setIsMyFollowing(isMyFollowing);
    return list;
}

std::unique_ptr<platform::ViewController> AccountServices::makeRXFansUserListVC(bool isMyFans) {
    auto list = std::make_unique<RXFansUserListVC>();
    // As with the followings list, the flag has to be set while the concrete type is still known.
    list->setIsMyFans(isMyFans);
    return list;
}

std::unique_ptr<platform::ViewController> AccountServices::makeReadExperienceVC() {
    return std::make_unique<ReadExperienceVC>();
}

std::unique_ptr<platform::ViewController> AccountServices::makeAcountScoreVC() {
    // The shell already knows where the points screen comes from.
    return ScreenFactory::shared().makeAcountScoreVC();
}

// Passes the shared pointer on, so the RXUser itself is not copied here.
std::unique_ptr<platform::ViewController>
AccountServices::makeUserProfileSlideVC(const std::shared_ptr<RXUser>& user) {
    return ScreenFactory::shared().makeUserProfileSlideVC(user);
}

std::unique_ptr<platform::ViewController> AccountServices::makeBoughtEbooksVC() {
    // The shell's factory knows where the bought books come from.
    return ScreenFactory::shared().makeBoughtEbooksVC();
}

std::unique_ptr<platform::ViewController> AccountServices::makeZestReadBooksVC() {
    // The books read on the reader's card (or the device's), as the library menu opens them; a
    // factory without the list gives the shell's page.
    auto list = ScreenFactory::shared().makeZestReadBooksVC(0);
    // The list is tested before it is moved, so a null one selects the empty page. The std::move
    // is needed because a unique_ptr cannot be copied into the result of the conditional.
    return list ? std::move(list)
                : ScreenFactory::makeEmptyPage("ZestReadBooksVC", QStringLiteral("Zest"));
}

std::unique_ptr<platform::ViewController> AccountServices::makeReadCardVCV2() {
    return ScreenFactory::shared().makeReadCardVCV2();
}

// Asks the shell's factory, whereas AccountRequestServices overrides this maker to build the
// screen itself; the tablet order list, the wallet and the KKOdersViewController makers follow the
// same pattern.
std::unique_ptr<platform::ViewController> AccountServices::makeOrderVC() {
    return ScreenFactory::shared().makeOrderVC();
}

std::unique_ptr<platform::ViewController> AccountServices::makeOrderVCForIpad() {
    return ScreenFactory::shared().makeOrderVCForIpad();
}

std::unique_ptr<platform::ViewController> AccountServices::makeWalletVC() {
    return ScreenFactory::shared().makeWalletVC();
}

std::unique_ptr<platform::ViewController> AccountServices::makeTweetDraftsVC() {
    return ScreenFactory::shared().makeTweetDraftsVC();
}

std::unique_ptr<platform::ViewController> AccountServices::makeKKOdersViewController() {
    return ScreenFactory::shared().makeKKOdersViewController();
}

std::unique_ptr<platform::ViewController> AccountServices::makeFeedBackVC() {
    // Built directly, not through the screen factory, so an installed ScreenFactory has no
    // influence on this screen.
    return std::make_unique<FeedBackVC>(platform::TableView::Style::Plain);
}

std::unique_ptr<platform::ViewController> AccountServices::makeSettingVC() {
    return ScreenFactory::shared().makeSettingVC();
}

std::unique_ptr<platform::ViewController> AccountServices::makeMessageCenterVC() {
    return ScreenFactory::shared().makeMessageCenterVC();
}
