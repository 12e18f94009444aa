#pragma once
// The table header of the profile editor: the round avatar with a "更换头像" button under it.
// The editor fills the avatar and attaches the actions.

#include "src/community/people/UserAvatarBtn.h"
#include "src/ui/FixedTableHeaderView.h"

#include "platform/views/Button.h"

#include <QtCore/QPointer>

class EditProfileHeaderView : public FixedTableHeaderView {
    Q_OBJECT

public:
    static constexpr char kEditTitle[] = "更换头像";
    static constexpr qreal kAvatarSide = 70;
    static constexpr qreal kAvatarCenterY = 59;
    static constexpr qreal kButtonGap = 15;

    explicit EditProfileHeaderView(const QRectF& frame = QRectF());

    platform::Button* editBtn() const { return editBtn_; }
    UserAvatarBtn* avatar() const { return avatar_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> editBtn_;
    QPointer<UserAvatarBtn> avatar_;
};
