// The base reading screen's settings sheets and popovers.

#include "controller/bookshelf/read/BaseReadBookVC.h"

platform::PopoverPresenter* BaseReadBookVC::currPopover() const {
    return currPopover_;
}

void BaseReadBookVC::setCurrPopover(platform::PopoverPresenter* popover) {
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
    if (popover == currPopover_) {
        popover->setDelegate(nullptr);
        currPopover_ = nullptr;
    }
}
