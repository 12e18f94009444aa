#pragma once
// The jump button beside the page slider: it takes the reader back to the place it jumped
// from (state 1, the back picture) or forward again (state 2, the forward picture), and is
// disabled while there is nowhere to jump (state -1). The owner sets the state and connects it.

#include "reader-tools/VNSimpleBtn.h"

class VNJumpBtn : public VNSimpleBtn {
    Q_OBJECT

public:
    static constexpr char kBackImageName[] = "Reader_Icon_Progress_Back";
    static constexpr char kForwardImageName[] = "Reader_Icon_Progress_Forward";
    enum JumpState : qint32 { JumpStateNone = -1, JumpStateBack = 1, JumpStateForward = 2 };

    // Starts with the back picture, disabled (state -1).
    explicit VNJumpBtn(const QRectF& frame = QRectF());

    qint32 jumpState() const { return jumpState_; }
    // Stores the state and updates the picture only when it changes.
    void setJumpState(qint32 state);
    // States 1 and 2 enable the button and show their picture as drawn (the owner's binding
    // tints it next); -1 disables it, keeping the picture in the inactive colour; any other
    // value changes nothing.
    void updateJumpStateImage();

private:
    qint32 jumpState_ = 0;
};
