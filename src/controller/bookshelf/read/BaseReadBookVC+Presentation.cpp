// The base reading screen's settings sheets and popovers.

#include "controller/bookshelf/read/BaseReadBookVC.h"

#include "app/RXRightSlide.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "ui/RXLayout.h"
#include "ui/Screenshot.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"
#include "ui/ZMActionSheetTriangle.h"

// ---- Settings sheets ----

bool BaseReadBookVC::showsSheetsFromBottom() {
    using Orientation = platform::Application::Orientation;
    // Both halves must hold: a tablet in portrait and a phone held sideways give false, and so
    // does any orientation value other than the two upright ones. The answer is read afresh on
    // each call, so it can change while a sheet is up.
    const Orientation orientation = platform::Application::shared().statusBarOrientation();
    return !platform::DeviceProfile::current().isPad() &&
           (orientation == Orientation::Portrait || orientation == Orientation::PortraitUpsideDown);
}

qreal BaseReadBookVC::actionSheetWidth() {
    return showsSheetsFromBottom() ? view()->bounds().width() : kNarrowSheetWidth;
}

ZMActionSheet* BaseReadBookVC::currentActionSheet() const {
    return currentActionSheet_;
}

void BaseReadBookVC::showActionSheet(ZMActionSheet* sheet, platform::View* fromBtn) {
    if (!sheet) {
        return;
    }
    // The width is fixed before anything is shown, so that each section already has its final
    // width when the sheet is laid out. Sections without a content view are passed over.
    const qreal width = actionSheetWidth();
    currentActionSheet_ = sheet;
    for (ZMActionSheetSection* section : sheet->sections()) {
        if (platform::View* content = section->contentView()) {
            RXLayout::resetSizeWidth(*content, width);
        }
    }
    // A button outside any view hierarchy counts as no button: its centre is expressed in its
    // superview's coordinates, and without one there is nothing to convert from.
    if (showsSheetsFromBottom() || !fromBtn || !fromBtn->superview()) {
        sheet->showInView(view(), true);
        // Asked again because a tablet or a sideways phone also gets here when it has no usable
        // button, and there the bars stay.
        if (showsSheetsFromBottom()) {
            hideBars();
        }
        return;
    }
    const QPointF centre = fromBtn->superview()->convertPointToView(fromBtn->center(), view());
    // The y axis grows downwards, so subtracting lifts the tip: a centre at (300, 700) in the view
    // gives the point (300, 680).
    sheet->showFromPoint(QPointF(centre.x(), centre.y() - kSheetAnchorRise), view(),
                         ZMActionSheetTriangle::Down, true);
}

// ---- Rotation ----

void BaseReadBookVC::willRotateToInterfaceOrientation(
    platform::Application::Orientation orientation, double duration) {
    WithRXRequestViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The turn itself is not animated here: what goes before it goes at once.
    RXRightSlide::hideSlideVCAnimated(*this, false);
    if (currentActionSheet_ && currentActionSheet_->isVisible()) {
        currentActionSheet_->dismissAnimated(false);
    }
    // Framed here and again after the turn, since the status bar and the view's size may differ
    // between the two calls.
    resetBarsframe();
}

void BaseReadBookVC::didRotateFromInterfaceOrientation(platform::Application::Orientation from) {
    WithRXRequestViewController::didRotateFromInterfaceOrientation(from);
    resetBarsframe();
}

void BaseReadBookVC::viewDidLayoutSubviews() {
    WithRXRequestViewController::viewDidLayoutSubviews();
    ZMActionSheet* sheet = currentActionSheet_;
    // Equal bounds mean the sheet already matches the view, so repeated layout passes do not move
    // it again.
    if (!sheet || !sheet->isVisible() || sheet->bounds() == view()->bounds()) {
        return;
    }
    // A sheet from the bottom lays itself out again when the status bar turns; one that
    // points at a button is placed again at its point.
    if (sheet->anchoredAtPoint()) {
        sheet->moveToPoint(sheet->anchorPoint(), sheet->anchoredArrowDirection(), false);
    }
}

// ---- Popovers ----

platform::PopoverPresenter* BaseReadBookVC::currPopover() const {
    return currPopover_;
}

void BaseReadBookVC::setCurrPopover(platform::PopoverPresenter* popover) {
    // Setting the current popover again must stop here; otherwise it would be dismissed and
    // scheduled for deletion while still in use.
    if (popover == currPopover_) {
        return;
    }
    if (currPopover_) {
        currPopover_->dismissPopoverAnimated(false);
        currPopover_->deleteLater();
    }
    currPopover_ = popover;
    if (popover) {
        popover->setParent(this);
    }
}

void BaseReadBookVC::popoverControllerDidDismissPopover(platform::PopoverPresenter* popover) {
    // A late dismissal of a popover that has since been replaced leaves the newer one in place.
    // The pointer is dropped without deleting the object, which stays a child of its parent.
    if (popover == currPopover_) {
        popover->setDelegate(nullptr);
        currPopover_ = nullptr;
    }
}

platform::Image BaseReadBookVC::screenshotImg() {
    if (!isViewLoaded()) {
        return {};
    }
    return Screenshot::screenshot(*view());
}
