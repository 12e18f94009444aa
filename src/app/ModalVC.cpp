/*
 * Sets up a modal screen's left item and background once its view has loaded, and closes the
 * screen when that item is used. The item's callback ends in dismiss(), which works out from the
 * current navigation and presentation how the screen is shown, so no record of it is kept.
 */
#include "app/ModalVC.h"

#include "ui/ModalPopup.h"
#include "ui/RXHelper.h"

#include "platform/components/SemiModalPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/View.h"

using platform::SemiModalPresenter;

ModalVC::ModalVC(QObject* parent)
    : WithRXRequestViewController(parent) {
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
    setHidesBottomBarWhenPushed(true);
}

ModalVC::~ModalVC() {
    // The handler registered in viewDidLoad captures a bare `this`, so the registration must not
    // outlive the object.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ModalVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    if (!platform::DeviceProfile::current().isPad()) {
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(SemiModalPresenter::kSemiModalDidShowNotification), nullptr,
            [this](const platform::Notification& notification) {
                onDidShowModalView(notification);
            },
            this);
    }
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    navigation->view()->setBackgroundColor(
        QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    // The guarded pointer turns the callback into a no-op once the screen is gone; the call is
    // virtual, so a subclass's own dismiss() runs.
    QPointer<ModalVC> self(this);
    const auto close = [self](auto*, auto*) {
        if (self) {
            self->dismiss();
        }
    };
    if (RXHelper::rootViewController(*navigation) == this) {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this, close);
    } else {
        ModalPopup::setupLeftBackItem(*navigationItem(), this, close);
    }
}

void ModalVC::dismiss() {
    platform::NavigationController* navigation = navigationController();
    if (navigation && navigation->viewControllers().size() != 1) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    platform::ViewController* presenting = presentingViewController();
    platform::ViewController* presented =
        presenting ? presenting->presentedViewController() : nullptr;
    // If the presenter shows exactly this navigation, the screen was presented as an ordinary
    // modal, and the sheet is not considered.
    if (presented != navigation && SemiModalPresenter::semiModalHost(this)) {
        SemiModalPresenter::dismissSemiModalView(this);
        return;
    }
    // A second request while the dismissal is under way is ignored.
    if (!isBeingDismissed()) {
        dismissViewControllerAnimated(true);
    }
}

void ModalVC::onDidShowModalView(const platform::Notification&) {}
