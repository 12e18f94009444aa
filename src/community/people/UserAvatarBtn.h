#pragma once
// The round user avatar: a web-image button whose picture is clipped to a circle under a thin
// border, with a role badge in the lower right corner.

#include "src/community/people/RoundCornerMask.h"
#include "src/ui/WebImageButton.h"

#include <QtCore/QPointer>

class UserAvatarBtn : public WebImageButton {
    Q_OBJECT

public:
    static constexpr char kBadgeVRed[] = "Badge_Profile_VRed";
    static constexpr char kBadgeVO[] = "Badge_Profile_VO";
    static constexpr char kBadgeVMember[] = "Icon_v_member";
    static constexpr char kBadgeCampus[] = "icon_indicator_xiaoyuan";

    explicit UserAvatarBtn(const QRectF& frame = QRectF());

    // Sets the badge of a known role; any other code keeps the badge shown.
    void setUserRoleType(qint64 roleType);
    // The badge's image name now ("" for none).
    const QString& badgeName() const { return badgeName_; }
    RoundCornerMask* mask() const { return mask_; }

protected:
    void boundsDidChange() override;

private:
    QPointer<RoundCornerMask> mask_;
    QString badgeName_;
};
