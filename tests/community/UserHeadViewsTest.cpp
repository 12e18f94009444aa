// The avatar button's badges, the counter buttons, and the user headers: the bio text and
// height, the follow button's images, the new-fans marker and the own counters request.

#include "src/community/people/ButtonWithComment.h"
#include "src/community/people/DetailedUserHeadView.h"
#include "src/community/people/RoundCornerMask.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserHeadView.h"
#include "src/community/people/UserHeadViewDelegate.h"
#include "src/data/RXUser.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

namespace userheadviewstest {

namespace {

// The literals hold Chinese text as UTF-8, several bytes to a character; a Latin-1 conversion
// would turn each byte into a character of its own.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds the user with plain setters, or from a server dictionary when a role is given. The
// dictionary carries just the two names, so the pin and the summary are copied over from the first
// object.
std::shared_ptr<RXUser> userNamed(const char* pin, const char* summary = "",
                                  const char* role = "") {
    auto user = std::make_shared<RXUser>();
    user->setUserPin(QString::fromLatin1(pin));
    user->setNickName(QStringLiteral("someone"));
    user->setSummary(text(summary));
    QVariantMap dict{{QStringLiteral("name"), QStringLiteral("someone")}};
    if (*role) {
        // The role description only comes from the server's dictionary.
        dict.insert(QStringLiteral("vname"), text(role));
        auto made = RXUser::initWithUserInfoDict(dict);
        made->setUserPin(user->userPin());
        made->setSummary(user->summary());
        return made;
    }
    return user;
}

// Keeps one entry per tap, in order, so a single comparison checks both how often the delegate was
// called and with which flag.
struct TapRecorder : UserHeadViewDelegate {
    std::vector<bool> taps;
    void OnDidClickUserHeadView(bool isVip) override { taps.push_back(isVip); }
};

} // namespace

TEST(UserAvatarBtn, AKnownRoleSetsTheBadgeAndAnUnknownOneKeepsIt) {
    UserAvatarBtn avatar(QRectF(0, 0, 56, 56));
    EXPECT_TRUE(avatar.badgeName().isEmpty());
    // The same avatar goes through all the steps, so their order matters. Role 0 keeps the badge
    // that 1020 set, and 77 keeps the one that 3 set.
    const std::pair<qint64, const char*> steps[] = {{1020, "icon_indicator_xiaoyuan"},
                                                    {0, "icon_indicator_xiaoyuan"},
                                                    {1, "Badge_Profile_VRed"},
                                                    {2, "Badge_Profile_VO"},
                                                    {3, "Icon_v_member"},
                                                    {77, "Icon_v_member"}};
    for (const auto& [role, badge] : steps) {
        avatar.setUserRoleType(role);
        EXPECT_EQ(avatar.badgeName(), QString::fromLatin1(badge)) << role;
    }
    // The picture is inset by half a point on every side: 56 - 2 * 0.5 = 55.
    EXPECT_EQ(avatar.imgView()->frame(), QRectF(0.5, 0.5, 55, 55));
    EXPECT_EQ(avatar.mask()->colorBorder(), QColor(179, 179, 179));
    // With interaction off, the mask takes no touches itself.
    EXPECT_FALSE(avatar.mask()->isUserInteractionEnabled());
}

TEST(ButtonWithComment, OnlyKnownCountsReplaceTheNumber) {
    ButtonWithComment counter(QRectF(0, 0, 80, 30));
    counter.setTopLabelText(QStringLiteral("12"), text("粉丝"));
    EXPECT_EQ(counter.underLabel()->text(), text("粉丝"));
    // One counter runs through the steps. "-1" and the empty string leave the 12 in place, while
    // "0" is a real count and replaces it.
    const std::pair<const char*, const char*> steps[] = {
        {"-1", "12"}, {"", "12"}, {"0", "0"}, {"345", "345"}};
    for (const auto& [given, shown] : steps) {
        counter.updateTopLabelText(QString::fromLatin1(given));
        EXPECT_EQ(counter.topLabel()->text(), QString::fromLatin1(shown)) << given;
    }
    EXPECT_DOUBLE_EQ(counter.topLabel()->center().x(), 40);
}

TEST(UserHeadView, TheMarkerShowsForNewFansAndTheAvatarTellsTheDelegate) {
    UserHeadView header(QRectF(0, 0, 375, 80), userNamed("other"));
    TapRecorder recorder;
    header.setDelegate(&recorder);
    // The avatar is centred: (375 - 56) / 2 = 159.5. The two buttons stand 32 points from its
    // sides, ending at 127.5 and starting at 247.5.
    EXPECT_EQ(header.avatar()->frame(), QRectF(159.5, 12, 56, 56));
    EXPECT_EQ(header.followingBtn()->frame(), QRectF(47.5, 30, 80, 30));
    EXPECT_EQ(header.followerBtn()->frame(), QRectF(247.5, 30, 80, 30));
    header.setNotificationCount(0);
    EXPECT_TRUE(header.indicator()->isHidden());
    header.setNotificationCount(3);
    // The layout has to settle before the frames of the marker and the number are compared.
    header.layoutIfNeeded();
    EXPECT_FALSE(header.indicator()->isHidden());
    const QRectF number = header.followerBtn()->topLabel()->frame();
    // The number's frame is in the button's coordinates, so the button's origin is added to reach
    // the header's. The marker starts 3 points right of and 3 below the number's top right corner.
    EXPECT_EQ(header.indicator()->frame().topLeft(),
              header.followerBtn()->frame().topLeft() + number.topRight() + QPointF(3, 3));
    // The flag set here is the one the tap reports to the delegate. The action is sent straight to
    // the avatar, so no window is needed.
    header.updateUserIsVipIcon(true);
    header.avatar()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(recorder.taps, std::vector<bool>{true});
    // Another user's header asks for no counters.
    EXPECT_EQ(header.requestFollowCount(), nullptr);
}

// A null user and an empty summary both give the bare prefix. Trailing spaces of the summary are
// dropped, and a role stands before it on a line of its own.
TEST(DetailedUserHeadView, TheBioTextAlwaysHasItsPrefix) {
    EXPECT_EQ(DetailedUserHeadView::descriptionForUser(nullptr), text("个人简介:"));
    EXPECT_EQ(DetailedUserHeadView::descriptionForUser(userNamed("a").get()), text("个人简介:"));
    EXPECT_EQ(DetailedUserHeadView::descriptionForUser(userNamed("a", "读书  ").get()),
              text("个人简介:读书"));
    EXPECT_EQ(DetailedUserHeadView::descriptionForUser(userNamed("a", "读书  ", "作者").get()),
              text("个人简介:作者\n读书"));
}

TEST(DetailedUserHeadView, AnotherUserNeedsRoomForTheFollowButton) {
    // Nobody is logged in: the current pin is "", so a user with pin "" is the current one.
    const auto own = userNamed("", "一句话");
    // Both users have the same summary, so the 48 points of difference can come from nothing but
    // the follow button.
    const auto other = userNamed("other", "一句话");
    EXPECT_DOUBLE_EQ(DetailedUserHeadView::heightForUserSummary(other.get()),
                     DetailedUserHeadView::heightForUserSummary(own.get()) + 48);
    EXPECT_GT(DetailedUserHeadView::heightForUserSummary(own.get()), 68);
}

TEST(DetailedUserHeadView, FollowTypesPickTheButtonImageAndUnknownOnesKeepIt) {
    DetailedUserHeadView header(QRectF(0, 0, 375, 200), userNamed("other", "简介"));
    EXPECT_FALSE(header.followBtn()->isHidden());
    EXPECT_EQ(header.nickName()->text(), QStringLiteral("someone"));
    EXPECT_DOUBLE_EQ(header.nickName()->center().x(), 187.5);
    // Disabled by hand first, so the check after the next call proves that setting a follow type
    // enables the button again.
    header.followBtn()->setEnabled(false);
    header.setFollowType(5);
    EXPECT_TRUE(header.followBtn()->isEnabled());
    header.setFollowType(2);
    // Taken as the reference: type 9 has no image of its own, so this one must stay, although
    // followType() does report 9. QImage compares the picture contents.
    const QImage following = header.followBtn()->imageForState(0).qimage();
    header.setFollowType(9);
    EXPECT_EQ(header.followBtn()->imageForState(0).qimage(), following);
    EXPECT_EQ(header.followType(), 9);
    // The own header hides its follow button.
    DetailedUserHeadView own(QRectF(0, 0, 375, 200), userNamed(""));
    EXPECT_TRUE(own.followBtn()->isHidden());
}

TEST(DetailedUserHeadView, TheGenderIconFollowsTheSex) {
    auto user = userNamed("other");
    user->setSex(2);
    DetailedUserHeadView header(QRectF(0, 0, 375, 200), user);
    EXPECT_TRUE(header.sexIndicator()->isHidden());
    // The header holds this same user object, so the update needs no argument and picks up the new
    // value. Sex 2 hid the icon when the header was built.
    user->setSex(1);
    header.updateGenderIndictor();
    EXPECT_FALSE(header.sexIndicator()->isHidden());
    EXPECT_DOUBLE_EQ(header.sexIndicator()->center().x(), header.nickName()->frame().right() + 10);
}

} // namespace userheadviewstest
