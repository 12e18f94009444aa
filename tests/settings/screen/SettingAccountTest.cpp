// The settings screen of a logged-in reader against the store server: the lending switch read
// and written through the server's answers, the stored switch after a login, the rows' events,
// and the tablet's selected row and detail column as the login state changes.

#include "src/account/LoginScreenNotifications.h"
#include "src/settings/BorrowBookSwitchCell.h"
#include "src/settings/SettingVC.h"
#include "src/subscription/BuyBorrowStatusDao.h"
#include "src/ui/SelectedViewCell.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Switch.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/account/MeTestSupport.h"

#include <gtest/gtest.h>

namespace settingaccounttest {

using namespace metest;

namespace {

const QString kReader = QString::fromLatin1(accounttest::kPlainUser);

class SettingAccount : public accounttest::AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        UserManager::installIntoApp();
        useJointLogin(false);
        platform::Application::shared().setExternalURLOpener([](const QUrl&) { return true; });
    }
    void TearDown() override {
        platform::Application::shared().setExternalURLOpener({});
        AccountServerTest::TearDown();
        QEBConstants::forgetDeviceType();
    }

    void logInPlain() { logIn(accounttest::kPlainUser, accounttest::kPlainPassword); }

    void setLendSwitch(bool offered, bool lending) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/lend-switch"),
                              {{QStringLiteral("user_name"), kReader},
                               {QStringLiteral("offered"), QString::number(int(offered))},
                               {QStringLiteral("lending"), QString::number(int(lending))}})
                        .ok());
    }
    // The next answer of `function` is the JSON `body`.
    void answerOnce(const char* function, const QString& body) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("body")},
                                        {QStringLiteral("body"), body}}));
    }
    // The "lendStatus" values of the writes the server received.
    QStringList writes() {
        QStringList asked;
        for (const QVariantMap& entry : logged(QStringLiteral("updateLendStatus"))) {
            asked << entry.value(QStringLiteral("body"))
                         .toMap()
                         .value(QStringLiteral("lendStatus"))
                         .toString();
        }
        return asked;
    }
    static QString storedSwitch() {
        return platform::UserDefaults::standard().stringForKey(
            BorrowBookSwitchCell::switchStateKey(kReader));
    }
    static BorrowBookSwitchCell* lending(SettingVC* screen) {
        return qobject_cast<BorrowBookSwitchCell*>(
            cellOf(screen->tableView(), SettingVC::TagLending));
    }
    // Waits for the screen's next read of the switch to be answered and shown.
    bool readAnswered(SettingVC* screen, bool shown) {
        return testsupport::waitUntil([&] { return screen->isShowBorrowBookSwitchCell() == shown; },
                                      15000);
    }
};

} // namespace

TEST_F(SettingAccount, TheLendingSwitchFollowsOnlyTheServersAnswers) {
    logInPlain();
    setLendSwitch(false, false);
    QPointer<SettingVC> screen = new SettingVC();
    NavigationWindow shown(screen);
    platform::TableView* table = screen->tableView();

    // Not offered: the row takes no height and the push row is drawn alone.
    ASSERT_TRUE(readAnswered(screen, false));
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRow(platform::IndexPath(2, 1)).height(), 0);
    EXPECT_EQ(
        qobject_cast<CustomSeperatorLineCell*>(cellOf(table, SettingVC::TagPush))->cellPosition(),
        5);

    // Offered and lending: shown, on, and kept for the account.
    setLendSwitch(true, true);
    screen->buyBorrowStatusDao().getBuyBorrowStateRequest();
    ASSERT_TRUE(readAnswered(screen, true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedSwitch() == u"ON"; }, 15000));
    EXPECT_EQ(
        qobject_cast<CustomSeperatorLineCell*>(cellOf(table, SettingVC::TagPush))->cellPosition(),
        1);
    BorrowBookSwitchCell* cell = lending(screen);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->swBtn()->isOn());

    // A tap asks for "0" while on and flips nothing until the answer; a second tap while it
    // waits is ignored.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("function"), QString::fromLatin1(BuyBorrowStatusDao::kUpdateFunctionId)},
         {QStringLiteral("kind"), QStringLiteral("hold")}}));
    platform::EventInjector taps(shown.window.get());
    taps.tapView(cell->button());
    EXPECT_FALSE(cell->button()->isEnabled());
    taps.tapView(cell->swBtn());
    advance(500);
    EXPECT_TRUE(cell->swBtn()->isOn());
    EXPECT_EQ(storedSwitch(), QStringLiteral("ON"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.releaseHeld() > 0; }, 15000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cell->button()->isEnabled(); }, 15000));
    EXPECT_EQ(writes(), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(cell->swBtn()->isOn());
    EXPECT_EQ(storedSwitch(), QStringLiteral("OFF"));

    // Off, a tap asks for "1", and the server lends.
    taps.tapView(cell->button());
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedSwitch() == u"ON"; }, 15000));
    EXPECT_EQ(writes(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_TRUE(cell->swBtn()->isOn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return cell->button()->isEnabled(); }, 15000));

    // 23 takes the server's status instead of the one asked for.
    answerOnce(BuyBorrowStatusDao::kUpdateFunctionId,
               QStringLiteral(R"({"code":"23","lendStatus":"0","message":"x"})"));
    taps.tapView(cell->button());
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedSwitch() == u"OFF"; }, 15000));
    EXPECT_FALSE(cell->swBtn()->isOn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return cell->button()->isEnabled(); }, 15000));

    // Another code keeps the switch and says the change failed.
    answerOnce(BuyBorrowStatusDao::kUpdateFunctionId,
               QStringLiteral(R"({"code":"99","message":"x"})"));
    taps.tapView(cell->button());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return hudText() == text("更改用户借阅状态失败"); }, 15000));
    EXPECT_TRUE(cell->button()->isEnabled());
    EXPECT_FALSE(cell->swBtn()->isOn());
    EXPECT_EQ(storedSwitch(), QStringLiteral("OFF"));

    // 24: the service withdrew it, the row goes.
    setLendSwitch(false, true);
    taps.tapView(cell->button());
    ASSERT_TRUE(readAnswered(screen, false));
    EXPECT_TRUE(cell->isHidden() || !lending(screen) || lending(screen)->isHidden());

    // A failed read with "-1" shows the row exactly when "status" is true.
    answerOnce(BuyBorrowStatusDao::kGetFunctionId,
               QStringLiteral(R"({"code":"-1","status":true,"message":"x"})"));
    screen->buyBorrowStatusDao().getBuyBorrowStateRequest();
    ASSERT_TRUE(readAnswered(screen, true));
    answerOnce(BuyBorrowStatusDao::kGetFunctionId,
               QStringLiteral(R"({"code":"-1","status":false,"message":"x"})"));
    screen->buyBorrowStatusDao().getBuyBorrowStateRequest();
    ASSERT_TRUE(readAnswered(screen, false));
}

TEST_F(SettingAccount, ALoginShowsTheAccountsStoredSwitchAndTheRowsReportTheirEvents) {
    setLendSwitch(true, false);
    platform::UserDefaults::standard().setString(QStringLiteral("ON"),
                                                 BorrowBookSwitchCell::switchStateKey(kReader));
    QPointer<SettingVC> screen = new SettingVC();
    NavigationWindow shown(screen);
    EXPECT_TRUE(logged(QStringLiteral("buyBorrowStatus")).isEmpty()) << "a visitor asks nothing";
    // The login's read waits: until it is answered the account's stored "ON" shows.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("function"), QString::fromLatin1(BuyBorrowStatusDao::kGetFunctionId)},
         {QStringLiteral("kind"), QStringLiteral("hold")}}));
    logInPlain();
    BorrowBookSwitchCell* cell = lending(screen);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->swBtn()->isOn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.releaseHeld() > 0; }, 15000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedSwitch() == u"OFF"; }, 15000));
    EXPECT_FALSE(lending(screen)->swBtn()->isOn());

    platform::AnalyticsClient::eventsAndPages().clearRecords();
    screen->didSelectRowAtIndexPath(platform::IndexPath(1, 0), nullptr);
    advance(600);
    EXPECT_STREQ(shown.navigation->topViewController()->metaObject()->className(),
                 "EditProfileViewController");
    shown.navigation->popViewControllerAnimated(false);
    advance(600);
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 1), nullptr);
    QStringList labels;
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        if (record.kind == platform::AnalyticsClient::Record::Kind::Event &&
            record.name == text("个人中心_子模块")) {
            labels << record.label;
        }
    }
    EXPECT_EQ(labels, (QStringList{text("设置_修改个人资料_PV"), text("设置_给应用打分_PV")}));
}

TEST_F(SettingAccount, ATabletKeepsTheSelectedRowsPageInTheDetailColumn) {
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    QEBConstants::forgetDeviceType();
    RecordingSplit split;
    QPointer<SettingVC> screen = new SettingVC();
    screen->setDelegate(&split);
    NavigationWindow shown(screen);
    platform::TableView* table = screen->tableView();

    // Logged out: the login in the detail column, the account row selected.
    EXPECT_EQ(screen->needSelectSettingCellTag(), SettingVC::TagAccount);
    ASSERT_FALSE(split.shown.empty());
    EXPECT_EQ(split.last(), QStringLiteral("LoginViewController"));
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("NO"));
    EXPECT_EQ(cellOf(table, SettingVC::TagAccount)->textLabel()->text(), text("登录或注册"));
    EXPECT_EQ(screen->selectedView()->superview(), cellOf(table, SettingVC::TagAccount));
    EXPECT_EQ(screen->selectedView()->textLabel()->text(), text("登录或注册"));
    // Cancelling the login shows it again; with the joint login on, the joint screen.
    useJointLogin(true);
    const size_t before = split.shown.size();
    platform::NotificationCenter::defaultCenter().post(text(QVMSGCANCELLOGINFORIPAD));
    EXPECT_GT(split.shown.size(), before);
    EXPECT_EQ(split.last(), QStringLiteral("JointLoginViewController"));
    useJointLogin(false);

    // A login moves the selection to the profile editor, made anew on each reload.
    logInPlain();
    ASSERT_TRUE(testsupport::waitUntil([&] { return split.last() == u"EditProfileViewController"; },
                                       15000));
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("YES"));
    EXPECT_EQ(screen->needSelectSettingCellTag(), SettingVC::TagProfile);
    EXPECT_EQ(cellOf(table, SettingVC::TagAccount)->textLabel()->text(), text("切换账号"));
    split.shown.clear();
    table->reloadData();
    table->layoutIfNeeded();
    ASSERT_EQ(split.shown.size(), 1u);
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("YES"));

    // The contact list stays as it is on a reload.
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 2), nullptr);
    EXPECT_EQ(screen->needSelectSettingCellTag(), SettingVC::TagContact);
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("NO"));
    split.shown.clear();
    table->reloadData();
    table->layoutIfNeeded();
    ASSERT_EQ(split.shown.size(), 1u);
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("NO"));
    const QString contactPage = split.last();

    // Rows without a selection style run their action and leave the overlay where it is.
    screen->didSelectRowAtIndexPath(platform::IndexPath(2, 0), nullptr);
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 1), nullptr);
    EXPECT_EQ(screen->needSelectSettingCellTag(), SettingVC::TagContact);
    EXPECT_EQ(screen->selectedView()->superview(), cellOf(table, SettingVC::TagContact));
    EXPECT_EQ(split.last(), contactPage);
}

} // namespace settingaccounttest
