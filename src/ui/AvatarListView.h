#pragma once
// A plain row view: an avatar on the left, a title and a sub-title after it, an arrow at the
// right end.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class AvatarListView : public platform::View {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";

    // The row height: the avatar and 24 (32 on a tablet) points, 64 / 92.
    static qreal height();
    // Where the texts start: 72 / 108.
    static qreal textLeftSpace();
    // The avatar's side: 40 / 60.
    static qreal avatarSize();

    explicit AvatarListView(const QRectF& frame = QRectF());

    platform::ImageView* avatarView() const { return avatarView_; }
    platform::ImageView* arrow() const { return arrow_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Label* subLabel() const { return subLabel_; }
    bool avatarRounded() const { return avatarRounded_; }
    // On: a hairline border in line grey and round corners.
    void setAvatarRounded(bool rounded);

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> arrow_;
    QPointer<platform::ImageView> avatarView_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Label> subLabel_;
    bool avatarRounded_ = false;
};
