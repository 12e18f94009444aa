/*
 * Decides how a root tab controller reacts to app-wide events. The functions keep no state here,
 * so the caller holds the time of the last login and passes it in. The login check goes from the
 * screens presented over the root to the cookie handling and last to the event's code; the rest
 * turn an event into a book, open one, or answer for the root's orientations and page stack.
 */
#include "src/app/RootTabEvents.h"

#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/app/TabViewController.h"
#include "src/data/BookModel.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/ZOZuruScheme.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/views/AlertController.h"
#include "platform/views/NavigationController.h"

using platform::ViewController;

namespace {

constexpr char kCodeKey[] = "code";
constexpr char kUrlKey[] = "url";

// Whether a login screen of the kind in use is the first child of the top-most controller
// presented over `root`.
bool loginScreenShown(ViewController& root) {
    // Follows the presentation chain to its end. With nothing presented, highest stays null and
    // the empty child list gives false. Only the first child is tested, not the top controller
    // itself, so the login screen has to sit in a container.
    ViewController* highest = nullptr;
    for (ViewController* next = root.presentedViewController(); next;
         next = next->presentedViewController()) {
        highest = next;
    }
    const auto children =
        highest ? highest->childViewControllers() : std::vector<ViewController*>{};
    if (children.empty()) {
        return false;
    }
    const ScreenFactory& factory = ScreenFactory::shared();
    return AppManager::sharedManager().iSOpenJointLogin()
               ? factory.isJointLoginViewController(*children.front())
               : factory.isLoginViewController(*children.front());
}

} // namespace

bool RootTabEvents::needLoginHeldBack(ViewController& root,
                                      const platform::Notification& notification,
                                      double lastLoginTime, double throttleSeconds) {
    // The screen test comes first: with a login screen already up, the cookie handling is not run
    // at all.
    if (loginScreenShown(root) || ShellManagers::shared().checkAndHandleLocalCookieError()) {
        return true;
    }
    const QVariant object = notification.object.value();
    if (object.typeId() != QMetaType::QVariantMap) {
        return false;
    }
    const QVariant code =
        ObjectForKeyReturnNil::objectForKeyNotNull(object.toMap(), QString::fromLatin1(kCodeKey));
    const double now = platform::Clock::current().timeIntervalSince1970();
    // With a throttle of 10 seconds and a last login at 100, a matching event at 105 is held back
    // (5 < 10) and one at 110 goes through. Other codes are not throttled.
    if (code.isValid() && code.toLongLong() == MainTabBarVCForiPhone::kNeedLoginCode &&
        now - lastLoginTime < throttleSeconds) {
        platform::ProgressHud::showErrorWithStatus(
            QString::fromUtf8(MainTabBarVCForiPhone::kNeedLoginRetryMessage));
        return true;
    }
    return false;
}

void RootTabEvents::openBookLink(ViewController* target,
                                 const platform::Notification& notification) {
    const QVariant link = ObjectForKeyReturnNil::objectForKeyNotNull(notification.userInfo,
                                                                     QString::fromLatin1(kUrlKey));
    auto* opener = dynamic_cast<TabViewController*>(target);
    if (!link.isValid() || !opener) {
        return;
    }
    const QUrl url = link.typeId() == QMetaType::QUrl ? link.toUrl() : QUrl(link.toString());
    if (!ZOZuruScheme::urlTypeForAppLauch(url)) {
        return;
    }
    bool isNumber = false;
    // The id is the last path segment, so a path ending in /123 gives 123. A trailing slash leaves
    // an empty segment, which fails the conversion like any other non-number.
    const qint64 bookId = url.fileName().toLongLong(&isNumber);
    if (!isNumber || bookId == 0) {
        return;
    }
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookId);
    opener->onBookBtnPressed(nullptr, book);
}

std::shared_ptr<BookModel> RootTabEvents::bookToRead(const platform::Notification& notification) {
    if (std::shared_ptr<BookModel> book = notification.object.shared<BookModel>()) {
        return book;
    }
    return notification.userInfo.value(QString::fromUtf8(kWillOpenToReadEbookKey))
        .value<std::shared_ptr<BookModel>>();
}

unsigned RootTabEvents::supportedInterfaceOrientations(const ViewController& root,
                                                       const ViewController* selected,
                                                       unsigned fallback) {
    const ViewController* presented = root.presentedViewController();
    // A controller on its way out no longer decides, so the selected tab's orientations apply
    // while the dismissal still runs.
    if (presented && !presented->isBeingDismissed()) {
        if (dynamic_cast<const platform::AlertController*>(presented)) {
            return ViewController::MaskAll;
        }
        return presented->supportedInterfaceOrientations();
    }
    return selected ? selected->supportedInterfaceOrientations() : fallback;
}

void RootTabEvents::popToRoot(platform::NavigationController* navigation) {
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popToRootViewControllerAnimated(false);
    }
}
