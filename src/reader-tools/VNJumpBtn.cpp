/*
 * Maps a jump state to the button's picture and its enabled flag, skipping repeats.
 */
#include "reader-tools/VNJumpBtn.h"

#include "platform/views/ImageView.h"

VNJumpBtn::VNJumpBtn(const QRectF& frame)
    : VNSimpleBtn(frame, platform::Image::named(QString::fromLatin1(kBackImageName))) {
    // The field starts at 0, which is none of the named states, so -1 counts as a change here and
    // the button does get disabled.
    setJumpState(JumpStateNone);
}

void VNJumpBtn::setJumpState(qint32 state) {
    if (state == jumpState_) {
        return;
    }
    jumpState_ = state;
    updateJumpStateImage();
}

void VNJumpBtn::updateJumpStateImage() {
    const char* name = nullptr;
    switch (jumpState_) {
    case JumpStateBack:
        name = kBackImageName;
        break;
    case JumpStateForward:
        name = kForwardImageName;
        break;
    case JumpStateNone:
        setEnabled(false);
        return;
    default:
        return;
    }
    // Enabling comes first because it re-tints the picture held at that moment; the new picture
    // set afterwards therefore stays as drawn.
    setEnabled(true);
    if (imgView()) {
        imgView()->setImage(platform::Image::named(QString::fromLatin1(name)));
    }
}
