// The daily sign-in of the points manager against the store server: what a login starts, the
// day's check (once a day however often the shelf appears, asked again after a failure, also
// after a login), the sign button's 180 s, the sign-in and its 55, the result by streak
// result and origin, and the invitation of a visitor.

#include "tests/commerce/points/manager/PointsManagerSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/commerce/points/QVSignGetScoreModel.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/NavigationController.h"

#include "tests/app/RootTestSupport.h"

namespace pointssignintest {

using pointsmanagertest::kDayMs;
using pointsmanagertest::PointsEvents;
using pointsmanagertest::text;

// The logged-in tests start from an account the login itself has already touched: the day's first
// check has gone out and the login's 5 points are in, so their counts begin at 1 and their
// balances at 80. Only the visitor's test begins without a login.
class PointsSignIn : public pointsmanagertest::PointsServerTest {
protected:
    // Called before a request count is compared with the same number as before. Read straight
    // after the call, such a count could look right merely because a request too many had not gone
    // out yet.
    void settleCheck() { settleWork(); }

    // The titles of the dialog's buttons that show.
    static QStringList buttonTitles(QVOptionalToastView* dialog) {
        QStringList titles;
        // The cancel button is read before the done button, and one that is missing, hidden or
        // untitled is skipped. A dialog with a single choice therefore gives a list of one, and
        // expected lists are written in this order.
        for (platform::Button* button : {dialog->cancelButton(), dialog->doneButton()}) {
            if (button && !button->isHidden() && !button->currentTitle().isEmpty()) {
                titles << button->currentTitle();
            }
        }
        return titles;
    }

    void closeDialog() {
        // Without a dialog nothing happens, so a test may call this when it does not know whether
        // one is up. The view is also taken out of its superview and the events are run, so that
        // the next wait for a dialog cannot be met by the old one.
        if (QVOptionalToastView* dialog = shownDialog()) {
            dialog->dismiss(false);
            dialog->removeFromSuperview();
            testsupport::processEvents();
        }
    }
};

// Follows one login through its answers: the HUD for the points, the open sign-in with its button,
// and the requests it starts. The balance of 80 includes the login's 5 points, and the second
// login must leave it at 80, not 85.
TEST_F(PointsSignIn, ALoginClaimsItsPointsOpensTheSignInAndFetchesTheFlags) {
    PointsEvents events;
    logInReader();
    // The points are granted by a server answer that comes after the login call returns, so
    // everything below waits for its message.
    ASSERT_TRUE(waitFor([&] { return huds.contains(text("恭喜您，登录Quiva账户获得5积分")); }));
    EXPECT_TRUE(points().canSign());
    EXPECT_EQ(events.count(AcountScoreManager::kAddSignViewNotification), 1);
    ASSERT_NE(points().existingSignBtn(), nullptr);
    EXPECT_EQ(points().existingSignBtn()->alpha(), 1);
    EXPECT_EQ(points().existingSignBtn()->currentTitle(), text("签到"));
    // The reading time comes with a request of its own and may arrive after the HUD; the counts
    // below are taken once both are in.
    EXPECT_TRUE(waitFor([] { return points().needReadTime() == 30; }));
    for (const char* function :
         {"checkAndSaveLoginScore", "checkSignScore", "readGetTime", "getUnread"}) {
        EXPECT_EQ(calls(function), 1) << function;
    }
    EXPECT_EQ(scoreEvents(), QStringList{text("获取积分_登陆获取")});
    EXPECT_EQ(readerPoints().value(QStringLiteral("points")).toLongLong(), 80);

    // A second login the same day: the server grants no second login points, and the day's
    // check is asked again (a login does not read the stored day).
    dismissHud();
    logInReader();
    EXPECT_EQ(calls("checkSignScore"), 2);
    EXPECT_EQ(calls("checkAndSaveLoginScore"), 2);
    // The claim itself is sent again, as the count of 2 shows; the missing message and the
    // unchanged balance are what tell that nothing was granted.
    EXPECT_FALSE(huds.contains(text("恭喜您，登录Quiva账户获得5积分")));
    EXPECT_EQ(readerPoints().value(QStringLiteral("points")).toLongLong(), 80);
}

// Walks through three days by moving the test clock. The login makes the first day's check, so the
// count goes from 1 to 2 on the second day; on the third, a failing check must be followed by
// exactly one more.
TEST_F(PointsSignIn, TheDaysCheckGoesOncePerDayAndIsAskedAgainAfterAFailure) {
    logInReader();
    ASSERT_EQ(calls("checkSignScore"), 1);
    // The shelf appearing again the same day asks nothing.
    for (int i = 0; i < 3; ++i) {
        points().checkTodayCanSignIfNeeded();
    }
    settleCheck();
    EXPECT_EQ(calls("checkSignScore"), 1);

    // The next day: however often the shelf appears, one check.
    testsupport::testClock().advance(kDayMs);
    // Nothing is settled between these three calls, so the later ones must hold back although the
    // first check's answer has not been waited for.
    for (int i = 0; i < 3; ++i) {
        points().checkTodayCanSignIfNeeded();
    }
    settleCheck();
    EXPECT_EQ(calls("checkSignScore"), 2);
    // These calls come after the answer has been settled, so here it is the finished check of the
    // day that must keep them from asking.
    for (int i = 0; i < 2; ++i) {
        points().checkTodayCanSignIfNeeded();
    }
    settleCheck();
    EXPECT_EQ(calls("checkSignScore"), 2);

    // A day whose check fails for another reason than 55 stores nothing: asked again.
    testsupport::testClock().advance(kDayMs);
    // The fault has to be queued before the call whose answer it replaces.
    queueFault("checkSignScore", "code", {{QStringLiteral("code"), QStringLiteral("-1")}});
    points().checkTodayCanSignIfNeeded();
    settleCheck();
    // The count is read after the failing check instead of being written as a number, so the
    // expectation below speaks only of the increase by one.
    const int failed = calls("checkSignScore");
    points().checkTodayCanSignIfNeeded();
    settleCheck();
    EXPECT_EQ(calls("checkSignScore"), failed + 1);
    EXPECT_TRUE(points().canSign());
}

// The failing check is here the one the login starts, so the fault is queued before the login.
// Until a check succeeds the sign-in stays closed and there is no button at all; the next
// appearance on the same day must mend both.
TEST_F(PointsSignIn, AFailedCheckAfterALoginIsAskedAgainAtTheNextAppearance) {
    queueFault("checkSignScore", "code", {{QStringLiteral("code"), QStringLiteral("-1")}});
    logInReader();
    settleCheck();
    EXPECT_FALSE(points().canSign());
    EXPECT_EQ(points().existingSignBtn(), nullptr);
    const int failed = calls("checkSignScore");
    points().checkTodayCanSignIfNeeded();
    settleCheck();
    EXPECT_EQ(calls("checkSignScore"), failed + 1);
    EXPECT_TRUE(points().canSign());
}

// The first sign-in goes through the button, the second straight through the manager, because the
// button is gone by then. The two ends are told apart by the event's info: empty after a success,
// signGetScoreFail = 1 after a refusal.
TEST_F(PointsSignIn, TheButtonSignsInAndASecondSignInTheSameDayIsRefusedWith55) {
    PointsEvents events;
    logInReader();
    platform::Button* button = points().existingSignBtn();
    ASSERT_NE(button, nullptr);
    // The manager makes the button but a screen places it. This view plays that screen, so the
    // test can see the button leave its parent when the sign-in closes.
    auto* shelf = new platform::View(QRectF(0, 0, 375, 667));
    window_->addSubview(shelf);
    shelf->addSubview(button);
    // The login has already posted events and fetched the unread count, so the record is emptied
    // and the present number kept; what follows counts the sign-in alone.
    events.clear();
    const int unread = calls("getUnread");

    // The tap only starts the request. The disabled state is read before any waiting, while the
    // answer is still outstanding.
    tap(button);
    EXPECT_FALSE(button->isEnabled()) << "disabled while the sign-in runs";
    ASSERT_TRUE(waitFor([&] { return shownDialog() != nullptr; }));
    QVOptionalToastView* dialog = shownDialog();
    EXPECT_EQ(dialog->title(), text("签到成功！"));
    EXPECT_EQ(dialog->subTitle(), text("恭喜您，签到获得5积分"));
    EXPECT_EQ(buttonTitles(dialog), (QStringList{text("取消"), text("去看看")}));
    EXPECT_FALSE(points().canSign());
    EXPECT_EQ(points().existingSignBtn(), nullptr) << "dropped as the sign-in closes";
    EXPECT_EQ(shelf->subviews().size(), 0u);
    ASSERT_EQ(events.count(QVMsgListNeedRefershScore), 1);
    // Names and infos are parallel lists: the position of the event's name gives the place of its
    // info.
    EXPECT_TRUE(events.infos[events.names.indexOf(text(QVMsgListNeedRefershScore))].isEmpty());
    // This is the number of points just granted, not the account's balance, which is 80 + 5 = 85
    // below.
    EXPECT_EQ(points().getScore(), 5);
    EXPECT_TRUE(waitFor([&] { return calls("getUnread") == unread + 2; }))
        << "once for the points granted, once after the result";
    const QVariantMap server = readerPoints();
    EXPECT_TRUE(server.value(QStringLiteral("signed")).toBool());
    EXPECT_EQ(server.value(QStringLiteral("points")).toLongLong(), 85);
    closeDialog();

    // The community entry tries again: the server closes the day, the points page hears it.
    events.clear();
    // Called although canSign() is already false: the manager still asks the server, and the
    // refusal must neither open a dialog nor add points, so the balance stays at 85 and does not
    // become 90.
    points().signGetScoreWith(AcountScoreManager::kCommunityOrigin);
    ASSERT_TRUE(waitFor([&] { return events.count(QVMsgListNeedRefershScore) == 1; }));
    EXPECT_EQ(events.infos.last(), (QVariantMap{{text("signGetScoreFail"), 1}}));
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_FALSE(points().canSign());
    EXPECT_EQ(readerPoints().value(QStringLiteral("points")).toLongLong(), 85);
}

// A failure other than 55 must leave the day open. The same button object stays, enabled again, so
// the reader can retry without the shelf having to place a new one.
TEST_F(PointsSignIn, AFailedSignInEnablesTheButtonAgainAndTellsThePointsPage) {
    PointsEvents events;
    logInReader();
    platform::Button* button = points().existingSignBtn();
    ASSERT_NE(button, nullptr);
    queueFault("signGetScore", "code", {{QStringLiteral("code"), QStringLiteral("-1")}});
    events.clear();
    tap(button);
    ASSERT_TRUE(waitFor([&] { return events.count(QVMsgListNeedRefershScore) == 1; }));
    EXPECT_EQ(events.infos.last(), (QVariantMap{{text("signGetScoreFail"), 1}}));
    EXPECT_TRUE(points().canSign());
    ASSERT_EQ(points().existingSignBtn(), button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(readerPoints().value(QStringLiteral("signed")).toBool());
}

// The clock goes to 178 s, where the button must be untouched, then to 180 s, where its time is
// up, and 2.1 s further so that the fade can end. Only the button goes; the right to sign in does
// not.
TEST_F(PointsSignIn, TheButtonFadesOut180sLaterWhileTheSignInStaysOpen) {
    logInReader();
    platform::Button* button = points().existingSignBtn();
    ASSERT_NE(button, nullptr);
    auto* shelf = new platform::View(QRectF(0, 0, 375, 667));
    window_->addSubview(shelf);
    shelf->addSubview(button);
    advance(178'000);
    EXPECT_EQ(button->alpha(), 1);
    EXPECT_EQ(button->superview(), shelf);
    advance(2'000);
    // A separate step from the one that reaches 180 s: the fade starts there and needs time of its
    // own before the button is at alpha 0 and out of its parent.
    advance(2'100);
    ASSERT_EQ(points().existingSignBtn(), button) << "kept for the next day's appearance";
    EXPECT_EQ(button->alpha(), 0);
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_TRUE(points().canSign());

    // The community entry still signs in.
    points().signGetScoreWith(AcountScoreManager::kCommunityOrigin);
    ASSERT_TRUE(waitFor([&] { return shownDialog() != nullptr; }));
    EXPECT_TRUE(readerPoints().value(QStringLiteral("signed")).toBool());
}

// The message depends on the signs before today and on the gifts left. With 2 past signs today is
// the third and brings just the 5 points; with 6 it is the seventh and adds 50, unless the stock
// is 0, when the reader is told that the gifts have run out.
TEST_F(PointsSignIn, TheMessageFollowsTheConsecutiveSignInResult) {
    logInReader();
    const struct {
        const char* day;
        int pastSigns;
        int giftStock;
        const char* message;
    } cases[] = {
        {"2031-01-15", 0, -1, "恭喜您，签到获得5积分"},
        {"2031-03-15", 2, -1, "恭喜您，签到获得5积分"},
        {"2031-05-15", 6, -1,
         "签到获得5积分，连续签到奖励50积分(Quiva豆、优惠券可去Quiva主站查询)"},
        {"2031-07-15", 6, 0, "签到获得5积分，抱歉连续签到奖励已发完"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        // Each row has a day of its own, since a day already signed would be refused. The days lie
        // two months apart, so the streak comes from past_signs and not from the row before.
        setServerDay(text(c.day));
        setReader({{QStringLiteral("past_signs"), QString::number(c.pastSigns)}});
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/points/streak-gifts"),
                              {{QStringLiteral("stock"), QString::number(c.giftStock)}})
                        .ok());
        points().signGetScoreWith(AcountScoreManager::kShelfOrigin);
        ASSERT_TRUE(waitFor([&] { return shownDialog() != nullptr; }));
        EXPECT_EQ(shownDialog()->subTitle(), text(c.message));
        EXPECT_EQ(buttonTitles(shownDialog()), (QStringList{text("取消"), text("去看看")}));
        // Left open, this dialog would at once satisfy the next row's wait, and the old message
        // would be compared.
        closeDialog();
    }
}

// Origin 4 shows a HUD with the plain result even if the server names a target, and fetches the
// unread count once. Origins 2 and 3 show a dialog and fetch it twice. A target's message and
// button text replace the usual ones, but origin 3 with a target of type 2 offers only the confirm
// button.
TEST_F(PointsSignIn, TheResultShowsAsTheOriginAsks) {
    logInReader();
    const QVariantMap storeTarget{{QStringLiteral("targetVCType"), 1},
                                  {QStringLiteral("targetSubType"), 4},
                                  {QStringLiteral("msg"), text("好书特价，快去书城看看")},
                                  {QStringLiteral("buttonText"), text("去书城")}};
    QVariantMap communityTarget = storeTarget;
    communityTarget.insert(QStringLiteral("targetVCType"), 2);
    const struct {
        const char* day;
        qint64 origin;
        QVariantMap target;
        const char* hud;     // the HUD the result shows instead of a dialog
        const char* message; // the dialog's message
        QStringList buttons; // the dialog's buttons
        int unreadFetches;   // getUnread requests after the result
    } cases[] = {
        {"2032-01-10", 4, {}, "恭喜您，签到获得5积分", nullptr, {}, 1},
        {"2032-02-10", 4, storeTarget, "恭喜您，签到获得5积分", nullptr, {}, 1},
        {"2032-03-10", 3, communityTarget, nullptr, "好书特价，快去书城看看", {text("确定")}, 2},
        {"2032-04-10",
         3,
         storeTarget,
         nullptr,
         "好书特价，快去书城看看",
         {text("取消"), text("去书城")},
         2},
        {"2032-05-10",
         2,
         storeTarget,
         nullptr,
         "好书特价，快去书城看看",
         {text("取消"), text("去书城")},
         2},
        {"2032-06-10", 2, {}, nullptr, "恭喜您，签到获得5积分", {text("取消"), text("去看看")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        setServerDay(text(c.day));
        setRewardTarget(c.target);
        // The first two rows expect the same text, so a HUD left from the first would let the
        // second pass without showing anything.
        huds.clear();
        const int unread = calls("getUnread");
        points().signGetScoreWith(c.origin);
        if (c.hud) {
            ASSERT_TRUE(waitFor([&] { return huds.contains(text(c.hud)); }));
            EXPECT_EQ(shownDialog(), nullptr);
        } else {
            ASSERT_TRUE(waitFor([&] { return shownDialog() != nullptr; }));
            EXPECT_EQ(shownDialog()->title(), text("签到成功！"));
            EXPECT_EQ(shownDialog()->subTitle(), text(c.message));
            EXPECT_EQ(buttonTitles(shownDialog()), c.buttons);
        }
        // Waits for the expected number first, then settles and asks for exactly that number, so
        // that a fetch too many arriving late is caught as well.
        ASSERT_TRUE(waitFor([&] { return calls("getUnread") >= unread + c.unreadFetches; }));
        settleCheck();
        EXPECT_EQ(calls("getUnread"), unread + c.unreadFetches);
        closeDialog();
    }
}

TEST_F(PointsSignIn, AVisitorIsInvitedOneSecondLaterAndSeesTheSignButton) {
    PointsEvents events;
    points().showLoginGetScore();
    // One step short of the second nothing may show; the last millisecond brings the dialog. This
    // pins the delay from both sides.
    advance(999);
    EXPECT_EQ(shownDialog(), nullptr);
    advance(1);
    QVOptionalToastView* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), text("感谢您下载Quiva阅读，新用户登录领取积分,可兑换Zest卡"));
    EXPECT_EQ(buttonTitles(dialog), (QStringList{text("以后再说"), text("注册登录")}));
    EXPECT_TRUE(points().canSign());
    EXPECT_EQ(events.count(AcountScoreManager::kAddSignViewNotification), 1);
    tap(dialog->doneButton());
    EXPECT_EQ(events.count("QVMsgUserNeedLogin"), 1);
    closeDialog();

    // A logged-in user is not invited.
    logInReader();
    // The login may have put up a dialog of its own; it is closed so that the last expectation
    // speaks only of the invitation.
    closeDialog();
    points().showLoginGetScore();
    advance(1000);
    EXPECT_EQ(shownDialog(), nullptr);
}

// Whether `page` is the screen `name`: the screen itself, or the shell's empty page standing
// in for it.
bool isScreen(const platform::ViewController* page, const char* name) {
    // A null page is no screen. inherits() compares class names along the chain of base classes,
    // so the name is enough and the screens' headers are not needed.
    return page && (page->inherits(name) || page->objectName() == QLatin1String(name));
}

// Each row opens one target from tab 1 and checks both possible effects: which tab is selected and
// which tab's stack grew. A page goes to tab 1 for origin 2 and to tab 2 for origin 3, as the two
// rows of 1/0 show. Types 0 and 5 end at the points page, while 3/9 and a module without a name do
// nothing.
TEST(PointsRewardTargets, EachTargetOpensItsPageOrTab) {
    roottest::ShellFixture shell;
    ShellManagers::install(std::make_shared<PointsShellManagers>());
    MainTabBarVCForiPhone* root = shell.showRoot();
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    // A store module header as the store sends one; without "isShow" it has no name.
    const QVariantMap module{
        {QStringLiteral("id"), 42},
        {QStringLiteral("isShow"), true},
        {QStringLiteral("showName"), text("签到好书")},
        {QStringLiteral("relateLink"), QStringLiteral("https://example.org/a")}};
    QVariantMap unnamed = module;
    unnamed.remove(QStringLiteral("isShow"));
    const struct {
        qint64 type;
        qint64 subType;
        qint64 origin;
        QVariantMap params;
        int tab;          // the tab selected after, -1: unchanged
        int pageTab;      // the tab whose stack gets the page, -1: none
        const char* page; // the page's screen
    } cases[] = {
        {1, 4, 2, {}, 0, -1, nullptr},
        {1, 0, 2, module, -1, 1, "BSMoreBooksVC"},
        {1, 0, 3, module, -1, 2, "BSMoreBooksVC"},
        {1, 0, 2, unnamed, -1, -1, nullptr},
        {2, 7, 2, {}, 2, -1, nullptr},
        {3, 3, 2, {}, 3, -1, nullptr},
        {3, 1, 2, {}, -1, 1, "AcountScoreVC"},
        {3, 1, 3, {}, -1, 2, "AcountScoreVC"},
        {3, 2, 2, {}, -1, 1, "ReadExperienceVC"},
        {3, 9, 2, {}, -1, -1, nullptr},
        {4, 0, 2, {}, -1, 1, "QEBWebViewController"},
        {0, 0, 2, {}, -1, 1, "AcountScoreVC"},
        {5, 0, 3, {}, -1, 2, "AcountScoreVC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1/%2 from %3").arg(c.type).arg(c.subType).arg(c.origin).toStdString());
        // Every row starts from tab 1, which is why "unchanged" can be compared with 1 below.
        root->setSelectedIndex(1);
        roottest::settle();
        std::vector<qsizetype> depths;
        for (platform::ViewController* tab : root->viewControllers()) {
            auto* navigation = qobject_cast<platform::NavigationController*>(tab);
            // A tab that is no navigation controller still gets an entry, so that the positions in
            // depths match those of the tabs.
            depths.push_back(navigation ? qsizetype(navigation->viewControllers().size()) : 0);
        }
        QVSignGetScoreModel target;
        target.setTargetVCType(c.type);
        target.setTargetSubType(c.subType);
        target.setTargetSubParams(c.params);
        target.setUrl(QStringLiteral("about:blank"));
        points.openRewardTarget(target, c.origin);
        roottest::settle();
        EXPECT_EQ(root->selectedIndex(), c.tab < 0 ? 1 : c.tab);
        const auto tabs = root->viewControllers();
        for (std::size_t index = 0; index < tabs.size(); ++index) {
            auto* navigation = qobject_cast<platform::NavigationController*>(tabs[index]);
            if (!navigation) {
                continue;
            }
            const bool grew = qsizetype(navigation->viewControllers().size()) > depths[index];
            // All navigation stacks are compared, not just the expected one. With pageTab -1 no
            // index matches, so none may have grown.
            EXPECT_EQ(grew, int(index) == c.pageTab) << index;
            if (grew) {
                EXPECT_TRUE(isScreen(navigation->topViewController(), c.page))
                    << navigation->topViewController()->metaObject()->className();
                // Takes the page off again, so the next row measures its depths from clean stacks.
                navigation->popToRootViewControllerAnimated(false);
            }
        }
        roottest::settle();
    }
    // The shared manager outlives the test and would carry its state into the next one.
    AcountScoreManager::resetSharedInstance();
}

} // namespace pointssignintest
