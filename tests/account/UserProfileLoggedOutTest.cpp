// The "me" tab of a visitor, on a phone and a tablet: the two rows, the login prompt, the
// wallet balance kept from the wallet's and the payments' posts, and the read-card day count.

#include "src/account/AccountNotifications.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/account/UserProfileViewController.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/data/RXUser.h"
#include "src/net/ServerReply.h"
#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/ZestReadCardModel.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationItem.h"

#include "tests/account/MeTestSupport.h"
#include "tests/support/StoreServer.h"

#include <gtest/gtest.h>

namespace userprofileloggedouttest {

using namespace metest;

namespace {

// Runs the screen with a store server but without any login, so every test sees the visitor's
// rows. The recording services supply the unread counts and the order-list request, and count the
// refreshes.
class MeLoggedOut : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, while TearDown still runs. The start error
        // is printed, so a missing server is not mistaken for a fault of the screen.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        services_ = std::make_shared<PageServices>();
        AccountServices::install(services_);
        platform::AnalyticsClient::eventsAndPages().clearRecords();
    }
    void TearDown() override {
        AccountServices::install(nullptr);
        // The tablet test leaves a remembered device type behind; dropping it lets the next test
        // start from the real profile.
        QEBConstants::forgetDeviceType();
    }

    QStringList eventLabels() const {
        QStringList labels;
        for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
            if (record.kind == platform::AnalyticsClient::Record::Kind::Event &&
                record.name == text("个人中心_子模块")) {
                // Only the labels of this one event name are kept, in the order recorded, so a
                // comparison with a full list also shows an unwanted extra event.
                labels << record.label;
            }
        }
        return labels;
    }

    testsupport::StoreServer server_;
    std::shared_ptr<PageServices> services_;
};

// Sends the amount the way a top-up or a payment does, as a double inside the notification object.
void postBalance(double value) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE),
        platform::NotificationObject::fromValue(value));
}

QVariantMap cardsReply(const QString& endDate, const QString& currentTime) {
    ZestReadCardModel card;
    // The period is one text with the two dates joined by 至, for example "2026-01-01至2026-03-10".
    // The start is fixed because the cases only vary the end date and the server's date.
    card.useDura = QStringLiteral("2026-01-01至") + endDate;
    return {{QStringLiteral("functionId"), QStringLiteral("myReadCard")},
            {QStringLiteral("cards"), QVariantList{QVariant::fromValue(card)}},
            {QStringLiteral("currentTime"), currentTime}};
}

} // namespace

TEST_F(MeLoggedOut, APhoneShowsTheLoginAndWalletRowsAndAsksForALogin) {
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    platform::TableView* table = screen->tableView();
    EXPECT_EQ(rowTags(table), (std::vector<int>{260, 261}));
    EXPECT_EQ(screen->navigationItem()->title(), text("用户昵称"));
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_NE(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(cellOf(table, 260)->textLabel()->text(), text("登录或注册"));
    EXPECT_EQ(cellOf(table, 261)->textLabel()->text(), text("钱包"));
    EXPECT_EQ(cellOf(table, 261)->detailTextLabel()->text(), text("0.00Kora币"));
    // Showing the screen once asks the services for exactly one refresh.
    EXPECT_EQ(services_->refreshes, 1);

    // The counter has to exist before the first tap, as it only counts posts made during its life.
    // Its count runs on through the test: 1 for the row, 2 after the header, 3 after the fans
    // counter.
    Counter needLogin(QVMsgUserNeedLogin);
    screen->didSelectRowAtIndexPath(platform::IndexPath(6, 0), nullptr);
    advance(10);
    EXPECT_EQ(needLogin.count(), 1);
    // On a phone the screen only posts that a login is needed and pushes nothing itself, so the
    // stack still holds the one controller.
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u);
    screen->OnDidClickUserHeadView(false);
    EXPECT_EQ(needLogin.count(), 2);
    screen->onTapFollowerView();
    EXPECT_EQ(needLogin.count(), 3);

    // The wallet needs no login.
    screen->didSelectRowAtIndexPath(platform::IndexPath(6, 1), nullptr);
    advance(600);
    EXPECT_EQ(shown.topName(), QStringLiteral("WalletVC"));
    EXPECT_EQ(eventLabels(), QStringList{text("钱包_PV")});
}

// The profile of the account that logged out stays stored; the visitor's title never shows its
// name, whether the screen is new, reads the profile again or hears of a changed one.
TEST_F(MeLoggedOut, TheTitleNeverShowsTheLastAccountsName) {
    auto previous = std::make_shared<RXUser>();
    previous->setNickName(text("上一位读者"));
    // Stored before the screen is created, so that the old name is already there when the first
    // title is made.
    UserManager::sharedUserManager().setRxUserInfo(previous);
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    // The steps run one after another on the same screen, so each adds to the state left by those
    // before it. The first does nothing and checks the title as first shown.
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"shown", [] {}},
        {"profile read again", [] { advance(400); }},
        {"profile posted",
         [] {
             platform::NotificationCenter::defaultCenter().post(
                 QString::fromLatin1(QVMsgUserChangeUserInfoLogined));
         }},
        {"profile edited", [&] { screen->profileDidChanged(QString(), {}, 0, QString()); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run();
        EXPECT_EQ(screen->navigationItem()->title(), text("用户昵称"));
        EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), nullptr);
    }
    // The manager is shared between tests, so the stored profile has to be removed. The checks
    // above are EXPECTs, which do not end the test, so this line is reached even when one fails.
    UserManager::sharedUserManager().setRxUserInfo(nullptr);
}

TEST_F(MeLoggedOut, TheBalanceTakesTopUpsAndPaymentsFromTheirPosts) {
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    struct Step {
        double posted;
        const char* shows;
    };
    // A positive amount replaces the balance, a negative one is added to it, and zero changes
    // nothing. From 30, -12.5 gives 17.50 and 0 keeps it; 50 then sets 50.00, not 67.50, and -50
    // brings it to 0.00.
    const Step steps[] = {{30, "30.00Kora币"},
                          {-12.5, "17.50Kora币"},
                          {0, "17.50Kora币"},
                          {50, "50.00Kora币"},
                          {-50, "0.00Kora币"}};
    for (const Step& step : steps) {
        postBalance(step.posted);
        EXPECT_EQ(cellOf(screen->tableView(), 261)->detailTextLabel()->text(), text(step.shows))
            << step.posted;
    }
}

TEST_F(MeLoggedOut, ATabletSelectsNothingAndOpensTheLoginInTheDetailColumn) {
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    QEBConstants::forgetDeviceType();
    services_->goSeeOrder = true; // a visitor has no order list to be shown
    RecordingSplit split;
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    screen->setDelegate(&split);
    NavigationWindow shown(screen);
    EXPECT_EQ(rowTags(screen->tableView()), (std::vector<int>{260, 261}));
    EXPECT_EQ(screen->needSelectCellTag(), UserProfileViewController::kNoSelectionTag);
    // The request is used up although nothing is selected for a visitor; left standing, it would
    // still be waiting after a later login.
    EXPECT_FALSE(services_->goSeeOrder);
    EXPECT_TRUE(split.shown.empty());
    // A tablet builds a different header view, and the phone's one stays null.
    EXPECT_NE(screen->detailHeadView(), nullptr);
    EXPECT_EQ(screen->headView(), nullptr);

    Counter needLogin(QVMsgUserNeedLogin);
    screen->didSelectRowAtIndexPath(platform::IndexPath(6, 0), nullptr);
    // On a tablet the login goes to the split delegate as a page for the detail column, so the
    // post used on a phone must not be sent as well.
    EXPECT_EQ(needLogin.count(), 0);
    ASSERT_EQ(split.shown.size(), 1u);
    EXPECT_EQ(split.shown.back().mustChange, QStringLiteral("NO"));
    EXPECT_EQ(screen->selectedView()->superview(), cellOf(screen->tableView(), 260));
    EXPECT_EQ(screen->selectedView()->textLabel()->text(), text("登录或注册"));
    EXPECT_EQ(screen->needSelectCellTag(), 260);

    // A reload selects the row again: the detail column is asked once more.
    screen->tableView()->reloadData();
    screen->tableView()->layoutIfNeeded();
    // One request from the tap and one from the reload make two.
    EXPECT_EQ(split.shown.size(), 2u);
}

TEST_F(MeLoggedOut, TheCardDaysCountFromTheServerDateOrFromToday) {
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    // Today is taken from the platform clock as a local date, so that the expected days do not
    // depend on the date on which the test runs.
    const QDate today = platform::Clock::current().now().toLocalTime().date();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    struct Case {
        QString end;
        QString currentTime;
        qint32 days;
    };
    // The days are the end date minus the reference date: 10 March minus 1 March is 9, and 20
    // February 2026 to 1 March is -9, not cut off at 0. A server date with a time of day is not
    // accepted as a date either, so in the last case today counts and the result is 0.
    const Case cases[] = {
        {QStringLiteral("2026-03-10"), QStringLiteral("2026-03-01"), 9},
        {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"), 0},
        {QStringLiteral("2026-02-20"), QStringLiteral("2026-03-01"), -9},
        // No date from the server: today is the reference.
        {today.addDays(9).toString(QStringLiteral("yyyy-MM-dd")), QString(), 9},
        {today.addDays(3).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("soon"), 3},
        {todayText, QStringLiteral("2026-03-01 10:00:00"), 0},
    };
    for (const Case& c : cases) {
        // The reply is handed straight to the screen's callback, with the screen's own DAO as the
        // sender, so no request is needed and each case controls the server date.
        screen->didFinishDAO(screen->zestReadDAO(), cardsReply(c.end, c.currentTime));
        EXPECT_EQ(screen->days(), c.days)
            << c.end.toStdString() << " " << c.currentTime.toStdString();
        // The mark needs at least one day left: a card that ends on the reference date has 0 days
        // and no longer counts.
        EXPECT_EQ(screen->headView()->isVip(), c.days > 0);
    }
    // Without any card there is no end date to count to, and the result is 0 days.
    screen->didFinishDAO(screen->zestReadDAO(),
                         QVariantMap{{QStringLiteral("cards"), QVariantList()},
                                     {QStringLiteral("currentTime"), QString()}});
    EXPECT_EQ(screen->days(), 0);
}

TEST_F(MeLoggedOut, TheMessageDotShowsForAnyUnreadCountAndTheFansMarkerForNewFans) {
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    NavigationWindow shown(screen);
    ASSERT_NE(screen->noticeIndicator(), nullptr);
    EXPECT_TRUE(screen->noticeIndicator()->isHidden());
    services_->remote = 1; // a single unread push notification
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RemoteNotificationsManager::kDidUpdateTimelineNotification));
    EXPECT_FALSE(screen->noticeIndicator()->isHidden());
    // The push count goes back to 0 first, so only the atMe count can keep the dot visible. This
    // time the refresh is called directly instead of through the post.
    services_->remote = 0;
    services_->atMe = 2;
    screen->noticeRefresh();
    EXPECT_FALSE(screen->noticeIndicator()->isHidden());
    services_->atMe = 0;
    services_->followers = 3;
    screen->noticeRefresh();
    // New fans alone do not light the message dot. Their number goes to the header, which shows
    // its own marker.
    EXPECT_TRUE(screen->noticeIndicator()->isHidden());
    EXPECT_EQ(screen->headView()->notificationCount(), 3);
    EXPECT_FALSE(screen->headView()->indicator()->isHidden());
}

} // namespace userprofileloggedouttest
