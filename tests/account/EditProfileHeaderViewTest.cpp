// The profile editor's header: the avatar and its button laid out at a width of 320, and the
// button following the edition's theme colour.

#include "src/account/EditProfileHeaderView.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Button.h"

#include "tests/account/MeTestSupport.h"

#include <gtest/gtest.h>

namespace editprofileheaderviewtest {

TEST(EditProfileHeaderView, At320TheAvatarAndItsButtonAreCentredUnderEachOther) {
    EditProfileHeaderView header(QRectF(0, 0, 320, 126));
    header.setNeedsLayout();
    header.layoutIfNeeded();
    const QRectF avatar = header.avatar()->frame();
    EXPECT_EQ(avatar, QRectF(125, 24, 70, 70));
    const QRectF button = header.editBtn()->frame();
    EXPECT_DOUBLE_EQ(button.center().x(), 160);
    EXPECT_DOUBLE_EQ(button.center().y(), avatar.bottom() + 15);
    EXPECT_GT(button.width(), 0);
    EXPECT_EQ(header.editBtn()->titleForState(platform::Control::StateNormal),
              metest::text("更换头像"));
    // Both sit in the content view, the button first.
    const auto subviews = header.contentView()->subviews();
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[0], header.editBtn());
    EXPECT_EQ(subviews[1], header.avatar());
}

TEST(EditProfileHeaderView, TheButtonFollowsTheEditionColour) {
    EditProfileHeaderView header(QRectF(0, 0, 320, 126));
    EXPECT_EQ(header.editBtn()->tintColor(), QColor(217, 65, 78));
    QEBConstants::reverseIsTeamVersion();
    testsupport::processEvents();
    EXPECT_EQ(header.editBtn()->tintColor(), QColor(0, 153, 255));
    QEBConstants::reverseIsTeamVersion();
    testsupport::processEvents();
    EXPECT_EQ(header.editBtn()->tintColor(), QColor(217, 65, 78));
}

} // namespace editprofileheaderviewtest
