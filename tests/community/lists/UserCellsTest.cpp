// The user rows and small user cells, built offscreen: the follow button's faces and the arrow
// of one's own row, the row's layout on a phone and a tablet, the name cut at its width, the
// avatar cells with and without a user, the follow face of the attention cell, the like-button
// row, and the like record.

#include "tests/community/lists/ListsTestSupport.h"

#include "src/community/people/RXRecommendInfo.h"
#include "src/community/people/RXUserCell.h"
#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/community/people/UserButtonAttentionCell.h"
#include "src/community/people/UserButtonCell.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/ui/Tint.h"

#include "platform/views/ImageView.h"

namespace usercellstest {

namespace {

using liststest::Device;
using liststest::utf8;

// platform::Image values are compared with == in the cases below, so two lookups of one name have
// to compare equal for an expected face to match the one a button holds.
platform::Image named(const char* name) {
    return platform::Image::named(QString::fromLatin1(name));
}

// The expected picture is tinted at run time with the app's own Tint and theme colour, so a new
// theme colour moves the expectation with it and needs no edit here.
platform::Image tinted(const char* name) {
    return Tint::imageWithTintColor(named(name), QEBConstants::themeMainColor());
}

// The nick name is the pin plus a suffix ("other" becomes "other的昵称"), so a label that showed the
// pin where the nick name belongs would fail its comparison. No summary is set; a case that needs
// one adds it afterwards.
std::shared_ptr<RXUser> user(qint64 id, const QString& pin, bool following, bool followed) {
    std::shared_ptr<RXUser> made = RXUser::initWithUserID(id);
    made->setUserPin(pin);
    made->setNickName(pin + QStringLiteral("的昵称"));
    made->setIsFollowing(following);
    made->setIsFollowed(followed);
    return made;
}

// Only the pin identifies this reader: currentUserID() is not overridden, and the follow-button
// cases use id 7 for every row. What separates one's own row from another's there is therefore the
// pin "me" alone.
struct Me : UserPinProvider {
    QString currentUserPin() const override { return QStringLiteral("me"); }
    bool isLoggedIn() const override { return true; }
};

// One recorder serves both delegate interfaces, so the avatar cells and the like row can report to
// the same kind of object. `liked` holds a bare pointer and is meant for comparison while its cell
// still lives.
struct CellDelegate : UserButtonCellActionDelegate, TweetCellActionDelegate {
    int moreUsers = 0;
    std::vector<std::shared_ptr<RXUser>> focused;
    DuoStateButton* liked = nullptr;
    void userButtonCellClickFindMoreUsers() override { ++moreUsers; }
    void userButtonCellClickFocusButton(platform::Button*,
                                        const std::shared_ptr<RXUser>& who) override {
        focused.push_back(who);
    }
    void onRecommendBtnPressed(DuoStateButton* button) override { liked = button; }
};

class UserCells : public ::testing::Test {
protected:
    // The provider is installed for the whole process, so it has to be in place before a cell is
    // filled and decides whose row it shows.
    void SetUp() override { UserPinProvider::install(std::make_shared<Me>()); }
    // Taking the provider out again keeps the reader "me" from leaking into suites that run later
    // in the same program.
    void TearDown() override { UserPinProvider::install(nullptr); }
};

} // namespace

// Each case builds a fresh cell, so no face or selection can be carried over from the case before
// it.
TEST_F(UserCells, TheFollowButtonShowsTheRelationAndOnesOwnRowTheArrow) {
    struct Case {
        const char* what;
        QString pin;
        bool showFollowBtn;
        bool following;
        bool followed;
        bool buttonShown;
        bool selected;
        platform::Image image;
    };
    // The own row has both relations set, which for "other" gives the mutual face, so the pin has
    // to win over the relation. "not followed" has followed = true as well: being followed by
    // someone does not select the button, only following them does.
    const Case cases[] = {
        {"one's own row", QStringLiteral("me"), true, true, true, false, false, {}},
        {"buttons off", QStringLiteral("other"), false, false, false, false, false, {}},
        {"not followed", QStringLiteral("other"), true, false, true, true, false,
         tinted(RXUserCell::kFollowImage)},
        {"followed", QStringLiteral("other"), true, true, false, true, true,
         named(RXUserCell::kFollowingImage)},
        {"mutual", QStringLiteral("other"), true, true, true, true, true,
         named(RXUserCell::kMutualImage)},
    };
    for (const Case& c : cases) {
        RXUserCell cell(375, QStringLiteral("userOneRowCell"));
        // The switch is set before the user, so the table describes a row whose setting is already
        // known when resetUser() picks between button and arrow.
        cell.setShowFollowBtn(c.showFollowBtn);
        cell.resetUser(user(7, c.pin, c.following, c.followed));
        EXPECT_EQ(!cell.followBtn()->isHidden(), c.buttonShown) << c.what;
        // Button and arrow exclude each other: whichever way the button goes, the arrow must go
        // the opposite way.
        EXPECT_EQ(cell.showIndicatorView(), !c.buttonShown) << c.what;
        // With the button hidden its selection and picture carry no meaning, so the first two
        // cases leave those columns at placeholder values and skip the checks.
        if (c.buttonShown) {
            EXPECT_EQ(cell.followBtn()->isSelected(), c.selected) << c.what;
            EXPECT_TRUE(cell.followBtn()->imageForState(platform::Control::StateNormal) == c.image)
                << c.what;
        }
    }
}

TEST_F(UserCells, TheRowIsLaidOutForPhoneAndTablet) {
    struct Case {
        const char* device;
        qreal height;
        qreal avatar;
        qreal nameTopWithSummary;
    };
    // T = floor((row − 28 / 32 − 2 × interval) / 2).
    const Case cases[] = {{"phone", 72, 40, 16}, {"tablet", 90, 50, 21}};
    for (const Case& c : cases) {
        // The override must exist before the static sizes are read and the cell is built. Being
        // declared first in the loop body, it is also destroyed after the cell, and its destructor
        // drops the cached device type so that the tablet pass does not reuse the phone's.
        Device device(c.device);
        EXPECT_EQ(RXUserCell::cellHeight(), c.height);
        EXPECT_EQ(RXUserCell::avatarWidth(), c.avatar);
        RXUserCell cell(375, QStringLiteral("userOneRowCell"));
        // No table sizes this row, so the test gives it the height a table would take from
        // cellHeight(); the vertical positions below are worked out from it.
        cell.setFrame(QRectF(0, 0, 375, c.height));
        std::shared_ptr<RXUser> shown = user(7, QStringLiteral("other"), false, false);
        shown->setSummary(QStringLiteral("summary"));
        cell.resetUser(shown);
        cell.layoutIfNeeded();
        EXPECT_EQ(cell.summaryLbl()->text(), QStringLiteral("summary"));
        EXPECT_EQ(cell.nameLbl()->frame().y(), c.nameTopWithSummary) << c.device;
        EXPECT_EQ(cell.followBtn()->frame().size(), QSizeF(70, 28));
        // The button is centred in the row: (72 − 28) / 2 = 22 on the phone and (90 − 28) / 2 = 31
        // on the tablet.
        EXPECT_EQ(cell.followBtn()->frame().y(), std::floor((c.height - 28) / 2));
        EXPECT_EQ(cell.avatar()->frame().size(), QSizeF(c.avatar, c.avatar));

        // Without a summary the name is centred.
        shown->setSummary(QString());
        // The cell is filled again with the same object after its summary was cleared, so
        // resetUser() must read the user anew instead of skipping one it already shows.
        cell.resetUser(shown);
        cell.layoutIfNeeded();
        const qreal nameFont = c.height == 72 ? 14 : 16;
        // With the name's font size as its height this gives (72 − 14) / 2 = 29 on the phone and
        // (90 − 16) / 2 = 37 on the tablet, against 16 and 21 with a summary.
        EXPECT_EQ(cell.nameLbl()->frame().y(), std::floor((c.height - nameFont) / 2));
    }
    // The role description wins over the summary.
    RXUserCell cell(375, QStringLiteral("userOneRowCell"));
    std::shared_ptr<RXUser> verified =
        RXUser::initWithUserInfoDict({{QStringLiteral("id"), 9},
                                      {QStringLiteral("vname"), utf8("认证作家")},
                                      {QStringLiteral("summary"), QStringLiteral("bio")}});
    cell.resetUser(verified);
    EXPECT_EQ(cell.summaryLbl()->text(), utf8("认证作家"));
}

TEST_F(UserCells, TheNameIsCutAtItsWidth) {
    Device device("phone");
    const QString longName = QString(40, u'长');
    UserNameLinkBtn cut;
    // No width was set on this label, so the 180 checked below is its default limit.
    cut.setNameAndRole(longName, 1);
    EXPECT_EQ(cut.maxWidth(), 180);
    EXPECT_EQ(cut.frame().width(), 180);
    EXPECT_NE(cut.nameLbl()->visibleText(), longName) << "the tail is cut";

    UserNameLinkBtn narrow;
    // The limit is set before the name because the frame is expected to be right straight after
    // setNameAndRole(), with no layout pass in between.
    narrow.setMaxWidth(100);
    narrow.setNameAndRole(longName, 0);
    EXPECT_EQ(narrow.frame().width(), 100);

    UserNameLinkBtn fitting;
    fitting.setNameAndRole(QStringLiteral("Li"), 0);
    // The limit is a cap and not a fixed width: a short name takes just its natural width.
    EXPECT_EQ(fitting.frame().width(), fitting.nameLbl()->sizeThatFits(QSizeF()).width());
    EXPECT_LT(fitting.frame().width(), 180);
}

TEST_F(UserCells, AvatarCellsWithAndWithoutAUser) {
    Device device("phone");
    // Declared ahead of the avatar cells that keep a pointer to it, so it is destroyed after them.
    CellDelegate listener;
    UserButtonCell more;
    more.setDelegate(&listener);
    EXPECT_EQ(more.titleLabel()->text(), utf8("全部"));
    EXPECT_EQ(UserButtonCell::defaultCellWidth(), 60);
    // The sum is 96 on a phone; the attention cell further down adds 25 for its follow button and
    // comes to 121.
    EXPECT_EQ(UserButtonCell::defaultCellHeight(), 60 + 12 + 12 + 12);
    more.tapHeadButton(more.headButton());
    EXPECT_EQ(listener.moreUsers, 1) << "a cell without a user asks for more users";

    // A user shows its name; the same user again changes nothing.
    std::shared_ptr<RXUser> shown = user(5, QStringLiteral("other"), false, false);
    more.setUser(shown);
    EXPECT_EQ(more.titleLabel()->text(), shown->nickName());
    // A hand-written title works as a marker: if setUser() filled the cell again for the same
    // user, "kept" would be overwritten by the nick name.
    more.titleLabel()->setText(QStringLiteral("kept"));
    more.setUser(shown);
    EXPECT_EQ(more.titleLabel()->text(), QStringLiteral("kept"));

    UserButtonAttentionCell attention;
    attention.setDelegate(&listener);
    EXPECT_TRUE(attention.focusButton()->isHidden());
    EXPECT_EQ(UserButtonAttentionCell::defaultCellHeight(), 60 + 12 + 12 + 12 + 25);
    attention.setUser(shown);
    EXPECT_FALSE(attention.focusButton()->isHidden());
    EXPECT_FALSE(attention.focusButton()->isSelected());
    EXPECT_TRUE(attention.focusButton()->imageForState(platform::Control::StateNormal) ==
                tinted(UserButtonAttentionCell::kFollowImage));
    std::shared_ptr<RXUser> followed = user(6, QStringLiteral("friend"), true, false);
    // The cell is reused with another user, so the tinted follow face set for the first one must
    // give way to the plain following picture.
    attention.setUser(followed);
    EXPECT_TRUE(attention.focusButton()->isSelected());
    EXPECT_TRUE(attention.focusButton()->imageForState(platform::Control::StateNormal) ==
                named(UserButtonAttentionCell::kFollowingImage));
    attention.tapFocusButton(attention.focusButton());
    // The size is asserted first because front() on an empty vector is undefined. The user handed
    // over must be the one shown now, not the earlier one.
    ASSERT_EQ(listener.focused.size(), 1u);
    EXPECT_EQ(listener.focused.front(), followed);
}

TEST_F(UserCells, TheLikeRowCentresItsButtonAndPassesTheTap) {
    struct Case {
        const char* device;
        qreal gap;
        qreal side;
    };
    // The tablet values are the phone's times 1.25: 9 becomes 11.25 and 54 becomes 67.5.
    const Case cases[] = {{"phone", 9, 54}, {"tablet", 11.25, 67.5}};
    for (const Case& c : cases) {
        Device device(c.device);
        TimeLineDynamicLikeBtnCell cell(300, QStringLiteral("LikeBtnCell"));
        // In a 300 wide row the left edge is (300 − 54) / 2 = 123 on the phone and (300 − 67.5) /
        // 2 = 116.25 on the tablet. No layout is requested first, so the frame has to be set by
        // construction.
        EXPECT_EQ(cell.recommendBtn()->frame(), QRectF((300 - c.side) / 2, c.gap, c.side, c.side))
            << c.device;
        CellDelegate listener;
        cell.setDelegate(&listener);
        cell.onRecommendBtnPressed(cell.recommendBtn());
        EXPECT_EQ(listener.liked, cell.recommendBtn());
    }
}

TEST_F(UserCells, ALikeRecordReadsItsDictionary) {
    const RXRecommendInfo like(
        {{QStringLiteral("id"), 42},
         {QStringLiteral("created_at_timestamp"), 1500000000.5},
         {QStringLiteral("user"),
          QVariantMap{{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("Ann")}}}},
        QStringLiteral("g-1"));
    EXPECT_EQ(like.recommendID(), 42);
    EXPECT_EQ(like.guid(), QStringLiteral("g-1"));
    // The timestamp comes in seconds with a fraction: 1500000000.5 s is 1500000000500 ms, so
    // cutting it to whole seconds would lose the last 500.
    EXPECT_EQ(like.creatDt().toMSecsSinceEpoch(), 1500000000500);
    ASSERT_NE(like.user(), nullptr);
    EXPECT_EQ(like.user()->userID(), 3);
    EXPECT_EQ(like.user()->nickName(), QStringLiteral("Ann"));

    // A null id reads as 0, and a dictionary without a "user" entry still yields a user object, so
    // callers of user() get no null pointer in this case.
    const RXRecommendInfo empty({{QStringLiteral("id"), QVariant()}}, QString());
    EXPECT_EQ(empty.recommendID(), 0);
    ASSERT_NE(empty.user(), nullptr);
}

} // namespace usercellstest
