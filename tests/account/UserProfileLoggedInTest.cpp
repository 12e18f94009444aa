// The "me" tab of a logged-in user against the store server, on a phone and a tablet: the
// rows, the balance and read-card lines from the server, the customer-service switch, the
// edition switch and colours, and the tablet's selected row.

#include "src/account/AccountNotifications.h"
#include "src/account/EditProfileViewController.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/UserProfileViewController.h"
#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ScreenFactory.h"
#include "src/community/people/ButtonWithComment.h"
#include "src/community/people/UserHeadView.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXUser.h"
#include "src/settings/SwitchAccountCell.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TabBarItem.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/account/MeTestSupport.h"

#include <gtest/gtest.h>

namespace userprofileloggedintest {

using namespace metest;

namespace {

// Expected colours of a row's detail text: the first while the personal edition is on, the second
// once the team edition has been switched on.
const QColor kPersonal(217, 65, 78);
const QColor kTeam(0, 153, 255);

// Runs each test against the account server of the base fixture and puts recording page services
// behind the screen. Tests call prepareAccount() first if they need a balance and a card, then
// logInPlain(), and then loaded() when the values from the server matter.
class MeLoggedIn : public accounttest::AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        UserManager::installIntoApp(); // the app sees the session through its pin provider
        // The fixture keeps its own reference beside the installed one, so a test can read what
        // reached the services (payRules) and set what the screen asks them for (goSeeOrder).
        pages_ = std::make_shared<PageServices>();
        AccountServices::install(pages_);
        // The analytics client is shared by the whole process. Without clearing it, eventLabels()
        // would also return the rows opened by earlier tests.
        platform::AnalyticsClient::eventsAndPages().clearRecords();
        useJointLogin(false);
    }
    // The switches changed by the tests live in shared objects and outlast the fixture, so each is
    // put back here: the customer service on, no team information, the personal edition, no
    // remembered device type.
    void TearDown() override {
        AccountServerTest::TearDown();
        AccountServices::install(nullptr);
        AppManager::sharedManager().setISOpenCustomerService(true);
        AppManager::sharedManager().setTeamInfo(nullptr);
        // The call flips the edition rather than setting it, so it may only run while the team
        // edition is on; unguarded, it would leave the next test in the team edition. The events
        // are processed because the theme change is posted on a later turn.
        if (AppManager::sharedManager().currentIsTeamVesion()) {
            QEBConstants::reverseIsTeamVersion();
            testsupport::processEvents();
        }
        // A test may have run under a tablet override that has ended by now, so the remembered
        // type must go and the next test must ask the device profile again.
        QEBConstants::forgetDeviceType();
    }

    // The plain account with a balance of 30 and a card ending in 9 days.
    void prepareAccount() {
        // Must run before the login, so that the server already holds these values when the screen
        // asks for them. The 30 and the 9 are what loaded() is later given to wait for. A failed
        // ASSERT leaves only this helper, not the test that called it.
        const QString user = QString::fromLatin1(accounttest::kPlainUser);
        ASSERT_EQ(server_
                      .hook("POST", QStringLiteral("/account/balance"),
                            {{QStringLiteral("user_name"), user},
                             {QStringLiteral("balance"), QStringLiteral("30")}})
                      .status,
                  200);
        ASSERT_EQ(server_
                      .hook("POST", QStringLiteral("/account/read-card"),
                            {{QStringLiteral("card_no"), QStringLiteral("C-9")},
                             {QStringLiteral("user_name"), user},
                             {QStringLiteral("amount_type"), QStringLiteral("4")},
                             {QStringLiteral("status"), QStringLiteral("2")},
                             {QStringLiteral("days"), QStringLiteral("9")}})
                      .status,
                  200);
    }

    // The profile request of a login is answered after the outcome, so the last event may be
    // the profile's.
    void logInPlain() {
        // The login is only started here and finishes while waitUntil runs, within 15 seconds. The
        // session state is polled instead of an event. On return the user is logged in, but the
        // profile, balance and cards may still be on their way.
        manager().loginWithUser(account(accounttest::kPlainUser, accounttest::kPlainPassword));
        ASSERT_TRUE(testsupport::waitUntil([] { return manager().isLoggedIn(); }, 15000));
    }

    // Waits until the screen has the profile, the balance and the cards.
    static bool loaded(UserProfileViewController* screen, double balance, int days) {
        return testsupport::waitUntil(
            [&] {
                // The replies may come in any order, so all the values must hold in the same poll.
                // The null check has to stay first, as there is no user before the profile
                // arrives. Comparing doubles with == works because a value such as 30 is exact.
                return screen->user() && !screen->user()->nickName().isEmpty() &&
                       screen->balance() == balance && screen->days() == days;
            },
            15000);
    }

    QStringList eventLabels() const {
        QStringList labels;
        for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
            // Both the kind and the name must match, which leaves out page records and other
            // events. The labels keep the order in which they were recorded, so tests can compare
            // the whole list and also catch an extra event.
            if (record.kind == platform::AnalyticsClient::Record::Kind::Event &&
                record.name == text("个人中心_子模块")) {
                labels << record.label;
            }
        }
        return labels;
    }

    std::shared_ptr<PageServices> pages_;
};

// A missing row gives a marker text instead of a null dereference, so the comparison fails with a
// readable message and the test goes on.
QString detailOf(platform::TableView* table, int tag) {
    platform::TableViewCell* cell = cellOf(table, tag);
    return cell ? cell->detailTextLabel()->text() : QStringLiteral("<no cell>");
}

QString titleOf(platform::TableView* table, int tag) {
    platform::TableViewCell* cell = cellOf(table, tag);
    if (!cell) {
        return QStringLiteral("<no cell>");
    }
    platform::Label* label = cell->textLabel();
    // A row's title can be set as attributed or as plain text. The attributed one is taken when
    // there is one, so callers need not know which kind a row uses.
    return label->hasAttributedText() ? label->attributedText().text : label->text();
}

} // namespace

TEST_F(MeLoggedIn, APhoneShowsTheUsersRowsWithBalanceAndCardDays) {
    prepareAccount();
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    // The screen is built before the login on purpose: it starts with the visitor's two rows and
    // has to change to the user's rows while it is on show.
    EXPECT_EQ(rowTags(screen->tableView()), (std::vector<int>{260, 261}));
    logInPlain();
    ASSERT_TRUE(loaded(screen, 30, 9));
    platform::TableView* table = screen->tableView();
    // A tag reads as 200 + 10 * section + row: the row at IndexPath(3, 2) has 230 + 2 = 232. The
    // same rule links the index paths selected in these tests to the tags they check.
    EXPECT_EQ(rowTags(table),
              (std::vector<int>{220, 221, 222, 230, 231, 232, 233, 234, 240, 241, 242}));
    EXPECT_EQ(screen->navigationItem()->title(), text("普通读者"));
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->noticeItem());
    // The 9 days given to the server by prepareAccount() appear in the text, and the balance of 30
    // appears below with two decimals.
    EXPECT_EQ(detailOf(table, 232), text("还有 9 天到期"));
    EXPECT_EQ(cellOf(table, 232)->detailTextLabel()->textColor(), kPersonal);
    EXPECT_EQ(detailOf(table, 234), text("30.00Kora币"));
    EXPECT_EQ(detailOf(table, 221), text("签到领积分"));
    EXPECT_EQ(detailOf(table, 240), QStringLiteral("0"));
    EXPECT_TRUE(screen->headView()->isVip());
    // The following and fans counters stand on either side of the avatar, inside the header.
    const QRectF header = screen->headView()->bounds();
    const QRectF avatar = screen->headView()->avatar()->frame();
    for (ButtonWithComment* counter :
         {screen->headView()->followingBtn(), screen->headView()->followerBtn()}) {
        // The counters' frames are compared with the header's bounds and the avatar's frame, all
        // in the header's coordinates. Rectangles that merely share an edge do not intersect, so a
        // counter may touch the avatar but not overlap it.
        const QRectF frame = counter->frame();
        EXPECT_TRUE(header.contains(frame)) << frame.x() << " " << frame.width();
        EXPECT_FALSE(frame.intersects(avatar))
            << frame.x() << " " << avatar.x() << " " << avatar.width() << " " << header.width();
    }
    EXPECT_EQ(pages_->payRules.value(QStringLiteral("balance")).toDouble(), 30);

    // A negative amount is a payment and is added to the balance held by the screen: 30 - 12.5 =
    // 17.50. The row is read straight after the post, so it has to change without another request
    // to the server.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE),
        platform::NotificationObject::fromValue(-12.5));
    EXPECT_EQ(detailOf(table, 234), text("17.50Kora币"));

    // Rows open their screens and send their labels; the selection goes on the next turn.
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 0), nullptr);
    advance(600);
    EXPECT_EQ(shown.topName(), QStringLiteral("BoughtEbooksVC"));
    EXPECT_EQ(eventLabels(), QStringList{text("个人中心_我的已购_PV")});
}

// Each row, the settings gear and the message item open their screen with its title; a screen
// not built yet is the shell's empty page titled as the screen, made by the screen factory.
TEST_F(MeLoggedIn, RowsOpenTheirScreensOrTheShellsTitledPage) {
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    logInPlain();
    AccountServices::install(nullptr); // the app's own services, without a subsystem's screens
    // Each case holds the action, the object name and title expected of the opened page, and
    // whether it is a screen of its own. Together the cases cover the user's rows on a phone
    // except IndexPath(3, 0), which the test above opens.
    const struct {
        const char* name;
        std::function<void()> open;
        const char* place;
        const char* title;
        bool built = false; // the row's own screen, not the shell's titled page
    } cases[] = {
        {"阅历", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(2, 0), nullptr); },
         "ReadExperienceVC", "我的阅历", true},
        {"积分", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(2, 1), nullptr); },
         "AcountScoreVC", "积分", true},
        {"个人主页", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(2, 2), nullptr); },
         "UserProfileSlideVC", "个人主页", true},
        {"Zest", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(3, 1), nullptr); },
         "ZestReadBooksVC", "Zest", true},
        {"Zest卡", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(3, 2), nullptr); },
         "ReadCardVCV2", "Zest卡", true},
        {"订单", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(3, 3), nullptr); },
         "OrderVC", "订单"},
        {"钱包", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(3, 4), nullptr); },
         "WalletVC", "钱包"},
        {"草稿箱", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(4, 0), nullptr); },
         "TweetDraftsVC", "草稿箱", true},
        {"客服", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(4, 1), nullptr); },
         "KKOdersViewController", "在线Tamtam客服"},
        {"意见反馈", [&] { screen->didSelectRowAtIndexPath(platform::IndexPath(4, 2), nullptr); },
         "FeedBackVC", "意见反馈", true},
        {"设置", [&] { screen->onTapSettingBtn(); }, "SettingVC", "设置", true},
        {"消息", [&] { screen->openMessageCenter(); }, "MessageCenterVC", "消息"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        advance(600);
        platform::ViewController* top = shown.navigation->topViewController();
        // If nothing was pushed, the top is still the screen itself. The ASSERT then ends the
        // test, and the trace names the row that failed.
        ASSERT_NE(top, screen.data()) << "the row opens a page";
        EXPECT_EQ(top->objectName(), QString::fromLatin1(c.place));
        // A property that was never set reads as an invalid variant, which converts to false. A
        // built screen therefore needs no marker of its own to pass.
        EXPECT_EQ(top->property(ScreenFactory::kDefaultMarker).toBool(), !c.built);
        EXPECT_EQ(top->title(), text(c.title));
        // Going back to the root lets each case start from the "me" tab; otherwise the next page
        // would be stacked on this one.
        shown.navigation->popToRootViewControllerAnimated(false);
        advance(600);
    }
}

TEST_F(MeLoggedIn, TheCustomerServiceSwitchAddsAndRemovesItsRow) {
    // Set before the screen exists, so this half checks how the rows are first built; the second
    // half checks a change while the screen is showing.
    AppManager::sharedManager().setISOpenCustomerService(false);
    logInPlain();
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    platform::TableView* table = screen->tableView();
    EXPECT_EQ(table->numberOfRows(4), 2);
    EXPECT_EQ(titleOf(table, 241), text("意见反馈"));
    // With the customer-service row gone, feedback moves up from row 2 to row 1. The same index
    // path must now open another screen, so the selection has to follow the rows on show and not
    // fixed positions.
    screen->didSelectRowAtIndexPath(platform::IndexPath(4, 1), nullptr);
    advance(600);
    EXPECT_EQ(shown.topName(), QStringLiteral("FeedBackVC"));
    shown.navigation->popViewControllerAnimated(false);
    advance(600);

    AppManager::sharedManager().setISOpenCustomerService(true);
    // The post is what tells the screen about the new value. The row count and titles are checked
    // right after it, so the table has to be updated by the time the post returns.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgCustomerServiceTypeChange));
    EXPECT_EQ(table->numberOfRows(4), 3);
    EXPECT_EQ(titleOf(table, 241), text("在线Tamtam客服(服务时间 9:00 - 18:00)"));
    EXPECT_EQ(titleOf(table, 242), text("意见反馈"));
    screen->didSelectRowAtIndexPath(platform::IndexPath(4, 1), nullptr);
    advance(600);
    EXPECT_EQ(shown.topName(), QStringLiteral("KKOdersViewController"));
    // One label for each opened row, in the order of the taps: feedback while the service was off,
    // then customer service at the same position.
    EXPECT_EQ(eventLabels(), (QStringList{text("意见反馈_PV"), text("Tamtam客服_PV")}));
}

TEST_F(MeLoggedIn, TheTeamEditionSwitchesTheThemeAndTheTabItem) {
    auto team = std::make_shared<QVTeamInfoModel>();
    team->setIsCompanyVersion(true);
    team->setEndTime(QStringLiteral("2027-01-01"));
    // The information belongs to the account it was fetched for: given after the login.
    logInPlain();
    AppManager::sharedManager().setTeamInfo(team);
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    platform::TableView* table = screen->tableView();
    // The team information adds section 5 with two rows, tags 250 and 251: the edition switch and
    // a second row.
    EXPECT_EQ(table->numberOfRows(5), 2);
    auto* switchCell = qobject_cast<SwitchAccountCell*>(cellOf(table, 250));
    ASSERT_NE(switchCell, nullptr);
    // The button names the edition it leads to, not the current one. It offers the team edition
    // now and the personal one after the switch.
    EXPECT_EQ(switchCell->btnTitle(), text("切换到团队版"));
    ASSERT_NE(cellOf(table, 251), nullptr);
    ASSERT_NE(screen->endTimeLbl(), nullptr);
    EXPECT_EQ(screen->endTimeLbl()->text(), QStringLiteral("2027-01-01"));
    EXPECT_EQ(screen->tabBarItem()->title(), text("我"));
    EXPECT_EQ(cellOf(table, 221)->detailTextLabel()->textColor(), kPersonal);

    // Sends the button's own touch event, so the test goes through the action wired to the cell
    // instead of calling the switch directly.
    switchCell->btnLogout()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    advance(10); // the theme change is posted on a later turn
    EXPECT_TRUE(AppManager::sharedManager().currentIsTeamVesion());
    // The cell is looked up again after the theme change, because a table that rebuilds its rows
    // may no longer use the earlier pointer.
    switchCell = qobject_cast<SwitchAccountCell*>(cellOf(table, 250));
    EXPECT_EQ(switchCell->btnTitle(), text("切换到个人版"));
    EXPECT_EQ(screen->tabBarItem()->title(), text("我的"));
    EXPECT_EQ(cellOf(table, 221)->detailTextLabel()->textColor(), kTeam);
}

TEST_F(MeLoggedIn, ATabletSelectsTheHomePageAfterTheLoginAndTheAskedPageLater) {
    // The override lasts until the end of the test. It must be in place before the remembered type
    // is dropped, and both must come before the screen is created, so that the screen is laid out
    // for a tablet.
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    QEBConstants::forgetDeviceType();
    RecordingSplit split;
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    // The delegate is set before the screen is shown, so that even a page requested on first
    // appearance would be recorded. The check below relies on this to prove that a visitor gets
    // none.
    screen->setDelegate(&split);
    NavigationWindow shown(screen);
    EXPECT_TRUE(split.shown.empty());
    logInPlain();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !split.shown.empty(); }, 15000));
    // The page chosen by the screen itself after the login comes with "YES"; the later requests
    // checked in this test come with "NO".
    EXPECT_EQ(split.shown.front().name, QStringLiteral("UserProfileSlideVC"));
    EXPECT_EQ(split.shown.front().mustChange, QStringLiteral("YES"));
    platform::TableView* table = screen->tableView();
    // A tablet has section 1 in addition to the phone's rows. Its tags 210 and 211 carry the
    // follow counts, which a phone shows as counters in the header.
    EXPECT_EQ(rowTags(table),
              (std::vector<int>{210, 211, 220, 221, 222, 230, 231, 232, 233, 234, 240, 241, 242}));
    // The selection is a separate view laid over the chosen cell, so its superview tells which row
    // is selected. Tag 222 is section 2, row 2, the home page.
    EXPECT_EQ(screen->selectedView()->superview(), cellOf(table, 222));
    EXPECT_EQ(screen->selectedView()->textLabel()->text(), text("个人主页"));
    EXPECT_EQ(screen->needSelectCellTag(), 222);
    // The follow counts come from the community server for the own profile.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The user is checked for null first. A count of 0 alone would not show that the row has
        // been filled, so its text must be non-empty as well.
        return !screen->user() ? false
                               : screen->user()->followingCount() == 0 &&
                                     !cellOf(table, 210)->detailTextLabel()->text().isEmpty();
    }));
    EXPECT_EQ(cellOf(table, 210)->detailTextLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(cellOf(table, 211)->detailTextLabel()->text(), QStringLiteral("0"));

    // Another screen asks for the order list: the next appearance selects it once.
    pages_->goSeeOrder = true;
    // Pushing a page and popping it again makes the screen appear a second time, which is when it
    // looks at goSeeOrder. The flag is cleared once it has been used.
    shown.navigation->pushViewController(page("Other").release(), false);
    advance(600);
    shown.navigation->popViewControllerAnimated(false);
    advance(600);
    EXPECT_FALSE(pages_->goSeeOrder);
    EXPECT_EQ(screen->needSelectCellTag(), 233);
    // The reload and the forced layout put the cells in place at once, so the overlay and the page
    // request for tag 233 can be checked without waiting.
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(split.last(), QStringLiteral("OrderVCForIpad"));
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("NO"));
    EXPECT_EQ(screen->selectedView()->superview(), cellOf(table, 233));

    // The customer-service row shows its own icon on the overlay.
    screen->didSelectRowAtIndexPath(platform::IndexPath(4, 1), nullptr);
    EXPECT_EQ(split.last(), QStringLiteral("KKOdersViewController"));
    // The overlay uses a shorter wording of the service hours than the row itself, and leaves the
    // detail text empty.
    EXPECT_EQ(screen->selectedView()->textLabel()->attributedText().text,
              text("在线Tamtam客服(时间9:00-18:00)"));
    EXPECT_TRUE(screen->selectedView()->detailTextLabel()->text().isEmpty());

    // The header opens the editor and clears the selection.
    screen->OnDidClickUserHeadView(false);
    EXPECT_EQ(split.last(), QStringLiteral("EditProfileViewController"));
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("NO"));
    EXPECT_EQ(screen->needSelectCellTag(), 0);
    // With no row selected, the overlay is moved out of the cell to the table itself, and the
    // wanted tag drops to 0.
    EXPECT_EQ(screen->selectedView()->superview(), table);
}

} // namespace userprofileloggedintest
