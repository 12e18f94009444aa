/*
 * Tracks the image inside a row's edit control so that subclasses can restyle it. Entering the
 * edit state schedules findEditControl(), which looks two levels down the view tree and stores
 * what it finds. Each find and each selection change then runs updateEditControlIcon().
 */
#include "ui/CustomDeleteConfirmCell.h"

#include "platform/core/DelayedCalls.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"

namespace {
const QString kFindEditControlKey = QStringLiteral("findEditControl");
}

void CustomDeleteConfirmCell::willTransitionToState(unsigned state) {
    CustomSeperatorLineCell::willTransitionToState(state);
    if (state & StateShowingEditControl) {
        // The control is added after this call returns.
        platform::DelayedCalls::perform(this, kFindEditControlKey, 0,
                                        [this] { findEditControl(); });
        return;
    }
    // The indicator is kept while the delete confirmation shows; it is dropped only when neither
    // state bit is set.
    if (state & StateShowingDeleteConfirmation) {
        return;
    }
    editIndicator_ = nullptr;
}

void CustomDeleteConfirmCell::findEditControl() {
    for (platform::View* child : subviews()) {
        if (!qobject_cast<platform::Control*>(child)) {
            continue;
        }
        for (platform::View* grandChild : child->subviews()) {
            if (auto* image = qobject_cast<platform::ImageView*>(grandChild)) {
                editIndicator_ = image;
                updateEditControlIcon();
            }
        }
    }
}

void CustomDeleteConfirmCell::setSelected(bool selected, bool animated) {
    CustomSeperatorLineCell::setSelected(selected, animated);
    // This can run before the control is found, so overrides must expect a null editIndicator().
    updateEditControlIcon();
}

void CustomDeleteConfirmCell::updateEditControlIcon() {}
