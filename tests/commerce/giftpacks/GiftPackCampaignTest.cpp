// The launch gift-pack campaign against the store server: the version check and its reading of
// "isLatest", the check after each login and the choice of the first pack this user has not
// received, refused three times or been turned away from today, the popup shown on the shelf
// tab or when asked, the claim outcomes and the panels and records they make, the close count,
// tap-to-close after a claim, the three-line label, and the server deciding claims whatever
// the device remembers.

#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/commerce/gifts/GiftBagReceiveDAO.h"
#include "src/commerce/gifts/GiftBagView.h"
#include "src/commerce/gifts/GiftManager.h"
#include "src/commerce/gifts/ThreeLinesLable.h"
#include "src/settings/VersionCheckDAO.h"
#include "src/store/BannerActivityDAO.h"
#include "src/util/DeviceIdentifierHelper.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/commerce/giftpacks/GiftPackTestSupport.h"

#include <gtest/gtest.h>

namespace giftpackcampaigntest {

using giftpacktest::text;

// An upper limit for one wait, in milliseconds. A wait ends as soon as its condition holds, so a
// passing case does not spend this time.
constexpr int kWaitMs = 20000;
// Both names are matched against "functionId" in the server's request log and in the replies, and
// this one also names the call a queued fault applies to.
constexpr char kReceiveFunction[] = "receiveGiftPacks";
constexpr char kCheckFunction[] = "checkGiftPacks";

// Records the reports of a DAO.
struct Reports : DAODelegate {
    struct Report {
        bool success = false;
        QVariantMap userInfo;
    };
    // Kept in order of arrival. Cases check the exact size, so a report that comes twice or not at
    // all fails them.
    std::vector<Report> reports;
    // A success that carries no details is stored with an empty map, so it looks the same as one
    // whose details are empty.
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        reports.push_back({true, userInfo.value_or(QVariantMap())});
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        reports.push_back({false, userInfo});
    }
};

// ---- The three-line label ----

struct LineCase {
    int length;
    // The expected length of the first line, or -1 when the first line must keep the text it had
    // before.
    int line1;
    int line2;
    int line3;
};

class ThreeLines : public ::testing::TestWithParam<LineCase> {};

// The label is filled twice. The first text is short and leaves something in line one, which shows
// that a message of 0 or 43 characters keeps the old first line while lines two and three end up
// empty.
TEST_P(ThreeLines, SplitsIntoLinesOfFourteenAndShowsNothingPastFortyTwo) {
    ThreeLinesLable label(QRectF(0, 0, 300, 45), Qt::white, 1);
    label.setLableText(QStringLiteral("旧的第一行"));
    QString message;
    for (int i = 0; i < GetParam().length; ++i) {
        // Consecutive characters make every position different, so a split that is off by one
        // changes the compared text and not just its length.
        message += QChar(u'甲' + i);
    }
    label.setLableText(message);
    const LineCase expected = GetParam();
    if (expected.line1 < 0) {
        EXPECT_EQ(label.label1()->text(), QStringLiteral("旧的第一行")) << "left as it was";
    } else {
        EXPECT_EQ(label.label1()->text(), message.left(expected.line1));
    }
    // With an expected length of 0 this asks for an empty text, also when the message is shorter
    // than 14. For 43 characters it means that line two stays empty although the message has text
    // there.
    EXPECT_EQ(label.label2()->text(), message.mid(14, expected.line2));
    EXPECT_EQ(label.label3()->text().size(), expected.line3);
    // The height of 45 is shared by three lines of 15, so the third starts at 30.
    EXPECT_EQ(label.label1()->frame(), QRectF(0, 0, 300, 15));
    EXPECT_EQ(label.label3()->frame(), QRectF(0, 30, 300, 15));
}

// The lengths sit on and just past each limit: 14 fills one line, 15 puts one character on the
// second, 30 gives 14, 14 and 2, 42 fills all three, and 43 is too long to be shown.
INSTANTIATE_TEST_SUITE_P(Lengths, ThreeLines,
                         ::testing::Values(LineCase{0, -1, 0, 0}, LineCase{14, 14, 0, 0},
                                           LineCase{15, 14, 1, 0}, LineCase{20, 14, 6, 0},
                                           LineCase{28, 14, 14, 0}, LineCase{30, 14, 14, 2},
                                           LineCase{42, 14, 14, 14}, LineCase{43, -1, 0, 0}));

TEST(GiftBagViewLayout, OnANarrowScreenTheClaimButtonIsSixtyWideAtX132) {
    // The override has to be in place before the popup is built, because both the screen bounds
    // passed in and the button's position depend on it. The assertion below confirms that the
    // narrow width took effect.
    platform::DeviceProfile::Override small(QStringLiteral("phone-small"));
    ASSERT_EQ(platform::DeviceProfile::current().screenBounds().width(), 320);
    GiftBagView popup(platform::DeviceProfile::current().screenBounds());
    EXPECT_EQ(popup.receiveBtn()->frame().size(), QSizeF(60, 60));
    EXPECT_EQ(popup.receiveBtn()->frame().x(), 132);
    ASSERT_EQ(popup.giftViewArray().size(), 4u);
    EXPECT_EQ(popup.shownPanel(), 0) << "only the waiting panel at first";
    // The close button is a direct child of the popup and not of one of the four panels, so
    // switching panels does not take it away.
    EXPECT_EQ(popup.closeBtn()->superview(), &popup);
    // The gesture that closes on a tap does not exist until a claim has its outcome.
    EXPECT_EQ(popup.tapGesture(), nullptr);
}

// ---- The version check ----

struct FlagCase {
    QVariant value;
    bool expected;
};

// The flag may arrive as a boolean, a number or a text. " 007" is true in spite of its leading
// space and zeros, while an empty text or a value that is neither number nor text, such as a map,
// is false.
TEST(VersionFlag, ReadsNumbersAndTextsAsThePlatformDoes) {
    const std::vector<FlagCase> cases{{true, true},
                                      {false, false},
                                      {1, true},
                                      {0, false},
                                      {QStringLiteral("1"), true},
                                      {QStringLiteral("true"), true},
                                      {QStringLiteral("YES"), true},
                                      {QStringLiteral("0"), false},
                                      {QStringLiteral("false"), false},
                                      {QStringLiteral(""), false},
                                      {QStringLiteral(" 007"), true},
                                      {QVariantMap(), false}};
    for (const FlagCase& flag : cases) {
        EXPECT_EQ(VersionCheckDAO::boolValue(flag.value), flag.expected)
            << flag.value.toString().toStdString();
    }
}

class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }
    // Sets the version the server calls the latest. Strategy and info are always set with it, so
    // when a reply lacks them that is the server's decision and not missing data.
    void configure(const char* version) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/version"),
                              {{QStringLiteral("version"), QString::fromLatin1(version)},
                               {QStringLiteral("strategy"), QStringLiteral("2")},
                               {QStringLiteral("info"), text("修复了问题")}})
                        .ok());
    }
    // Runs one check to its end and returns what was reported. The delegate is declared before the
    // DAO that points to it, so the DAO is destroyed first. Loading must be on as soon as
    // fetchData returns, or the wait would end at once and prove nothing.
    Reports fetch() {
        Reports owner;
        VersionCheckDAO dao;
        dao.setDelegate(&owner);
        dao.fetchData();
        EXPECT_TRUE(dao.loadingData());
        EXPECT_TRUE(testsupport::waitUntil([&] { return !dao.loadingData(); }, kWaitMs));
        return owner;
    }
    testsupport::StoreServer server_;
};

TEST_F(VersionCheck, TheLatestGetsOnlyTheFlagAnOlderAppTheStrategyAndInfo) {
    // The app's own version is the latest the server knows: only the flag, though the server
    // has a strategy.
    configure("0.1.0");
    Reports latest = fetch();
    ASSERT_EQ(latest.reports.size(), 1u);
    // The maps are compared whole, so an extra key such as "strategy" would fail the case.
    EXPECT_EQ(latest.reports[0].userInfo, (QVariantMap{{QStringLiteral("isLatest"), true}}));
    // 0.2.1 is newer than the app's 0.1.0, which makes this same app outdated without changing
    // anything in it.
    configure("0.2.1");
    Reports older = fetch();
    ASSERT_EQ(older.reports.size(), 1u);
    EXPECT_TRUE(older.reports[0].success);
    EXPECT_EQ(older.reports[0].userInfo,
              (QVariantMap{{QStringLiteral("isLatest"), false},
                           {QStringLiteral("strategy"), QStringLiteral("2")},
                           {QStringLiteral("info"), text("修复了问题")}}));
}

TEST_F(VersionCheck, ARepliesWithoutTheFlagIsNoAnswerAndAFailureHasNoDetails) {
    struct ReplyCase {
        const char* kind;
        // Null for the "code" kind, which sends an error code in place of a given body.
        const char* body;
        std::optional<bool> success; // nothing: no report
        QVariantMap userInfo;
    };
    const std::vector<ReplyCase> cases{
        {"body", "{\"code\":\"0\",\"result\":{\"info\":\"x\"}}", std::nullopt, {}},
        {"body",
         "{\"code\":\"0\",\"isLatest\":\"0\"}",
         true,
         {{QStringLiteral("isLatest"), false}}},
        {"body",
         "{\"code\":\"0\",\"isLatest\":false}",
         true,
         {{QStringLiteral("isLatest"), false}}},
        {"code", nullptr, false, {}},
    };
    // Each round queues one fault and then runs one check, so a reply is matched to its row by
    // order alone.
    for (const ReplyCase& reply : cases) {
        testsupport::StoreServer::Fields fault{
            {QStringLiteral("function"), QStringLiteral("version")},
            {QStringLiteral("kind"), QString::fromLatin1(reply.kind)}};
        if (reply.body) {
            fault.append({QStringLiteral("body"), QString::fromLatin1(reply.body)});
        } else {
            fault.append({QStringLiteral("code"), QStringLiteral("5")});
        }
        ASSERT_TRUE(server_.queueFault(fault));
        Reports owner = fetch();
        // fetch has already waited for loading to end, so an empty list here means that the DAO
        // finished without reporting either success or failure, not that the reply is still on its
        // way.
        if (!reply.success) {
            EXPECT_TRUE(owner.reports.empty()) << reply.body;
            continue;
        }
        ASSERT_EQ(owner.reports.size(), 1u);
        EXPECT_EQ(owner.reports[0].success, *reply.success);
        EXPECT_EQ(owner.reports[0].userInfo, reply.userInfo);
    }
}

// ---- The campaign ----

// A pack to offer: its id, place in the offer, the claim outcome the server is to answer
// ("" none), its start and its stock.
struct Pack {
    QString id;
    // Decides the order in which packs are considered: the campaign takes the first suitable one.
    int position = 1;
    QString code;
    // Lies before the wall time that SetUp fixes, so a pack has already begun unless a case says
    // otherwise.
    QString beginTime = QStringLiteral("2020-01-01 00:00:00");
    int stock = 100;
};

// Fills in just the id and the place; the other fields keep defaults that make the pack claimable.
Pack pack(const QString& id, int position = 1) {
    Pack made;
    made.id = id;
    made.position = position;
    return made;
}

class GiftPackCampaign : public accounttest::AccountServerTest {
protected:
    // The order matters. The launch is marked as finished, old packs are removed and the wall time
    // is fixed before the manager is first asked for, because creating it starts the launch
    // checks. Waiting for the version answer keeps that traffic from mixing with what a case does
    // next.
    void SetUp() override {
        accounttest::AccountServerTest::SetUp();
        AppManager::sharedManager().setIsAppStartFinish(true);
        useJointLogin(false);
        // Only the packs a case offers.
        ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/gift-packs")).ok());
        testsupport::testClock().setWallTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
        GiftManager& made = manager();
        // The launch checks answer before a case goes on.
        ASSERT_TRUE(testsupport::waitUntil([&] { return made.versionType() != 0; }, kWaitMs));
    }
    // The manager is dropped before the base class cleans up, so the next case creates a new one
    // with no pack or popup left over.
    void TearDown() override {
        GiftManager::resetSharedInstance();
        accounttest::AccountServerTest::TearDown();
    }

    // Looks the instance up on every call, so helpers find the new manager after a reset instead
    // of holding on to the old one.
    static GiftManager& manager() { return GiftManager::sharedInstance(); }
    static QString pin() { return UserManager::currentUserPin(); }

    // Puts a pack on the server, where it stays until it is deleted, so later calls in a case add
    // to the list. The device learns of it at its next check. The outcome code is sent only when
    // there is one; without it the server decides the claim itself.
    void offer(const Pack& pack) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("id"), pack.id},
            {QStringLiteral("adv_desc"), text("新书礼包，登录就送")},
            {QStringLiteral("user_get_desc"), text("可在我的积分中查看")},
            {QStringLiteral("begin_time"), pack.beginTime},
            {QStringLiteral("end_time"), QStringLiteral("2099-12-31 23:59:59")},
            {QStringLiteral("stock"), QString::number(pack.stock)},
            {QStringLiteral("position"), QString::number(pack.position)}};
        if (!pack.code.isEmpty()) {
            fields.append({QStringLiteral("code"), pack.code});
        }
        ASSERT_TRUE(server_.hook("POST", QStringLiteral("/gift-packs"), fields).ok());
    }

    // Counts over the whole log, including calls made by SetUp or earlier steps. Callers therefore
    // compare with a count taken beforehand instead of expecting a fixed number.
    int callsOf(const char* function) {
        int count = 0;
        for (const QVariant& entry : server_.requestLog()) {
            count += entry.toMap().value(QStringLiteral("functionId")).toString() ==
                     QString::fromLatin1(function);
        }
        return count;
    }
    // Waits until the server has answered one more call of `function` than `before` and the
    // app has taken every answer in.
    bool answered(const char* function, int before) {
        // An entry in the log only shows that the server got the request. The client must also
        // have nothing running or queued, or the caller could look at the manager before the reply
        // has reached it. The count in "before" must be read ahead of the action that sends the
        // call.
        return testsupport::waitUntil(
            [&] {
                const platform::HttpClient& client = platform::HttpClient::shared();
                return callsOf(function) > before && client.runningCount() == 0 &&
                       client.queuedCount() == 0;
            },
            kWaitMs);
    }
    // The login's own check, answered.
    void logInAndCheck(const char* name = accounttest::kPlainUser,
                       const char* password = accounttest::kPlainPassword) {
        // Read before the login, because the login itself starts the check. Read afterwards, it
        // could already include that call and the wait would run out.
        const int before = callsOf(kCheckFunction);
        logIn(name, password);
        ASSERT_TRUE(answered(kCheckFunction, before));
        testsupport::processEvents();
    }
    void checkAgain() {
        const int before = callsOf(kCheckFunction);
        // Records written straight to the device, or packs added on the server, change the choice
        // only through a new check like this one.
        manager().checkGiftBag();
        ASSERT_TRUE(answered(kCheckFunction, before));
        testsupport::processEvents();
    }
    // An empty text stands for no pack chosen, so cases can compare without looking at the pointer
    // first.
    QString chosen() const {
        return manager().giftModel() ? manager().giftModel()->giftId() : QString();
    }
    // Shows the chosen pack, taps the claim button and waits for the outcome.
    void showAndClaim() {
        // A failed assertion in this helper ends the helper only, not the case that called it.
        ASSERT_TRUE(manager().needShowGiftBagView());
        manager().showGiftBagView();
        GiftBagView* popup = manager().giftView();
        ASSERT_NE(popup, nullptr);
        const int before = callsOf(kReceiveFunction);
        popup->receiveGiftBag();
        // The manager lets go of the pack once the claim is settled, whether it succeeded or
        // failed, so the missing pack is the sign that the panel and the records can be checked.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !manager().giftModel(); }, kWaitMs));
        EXPECT_GT(callsOf(kReceiveFunction), before);
    }

    // Reads the item, changes one entry and writes it back whole, since one item holds the entries
    // of several users. Saving just the new entry would wipe the others. An item that does not
    // exist yet reads as an empty map.
    static void writeEntry(const QString& item, const QString& entry, const QString& value) {
        QVariantMap entries = DeviceIdentifierHelper::getKeychainQuery(item).toMap();
        entries.insert(entry, value);
        DeviceIdentifierHelper::save(item, entries);
    }
    // The item is named after the pack and the entry after user and pack: for user "a" and pack
    // "once" the item is "isAlreadyReceive:once" and the entry "isAlreadyReceive:a_once".
    static void markReceived(const QString& user, const QString& id) {
        writeEntry(QStringLiteral("isAlreadyReceive:") + id,
                   QStringLiteral("isAlreadyReceive:%1_%2").arg(user, id), QStringLiteral("YES"));
    }
    // The count is stored as text, so three closes are kept as "3".
    static void setCloses(const QString& user, const QString& id, int count) {
        writeEntry(QStringLiteral("closeCount:") + id,
                   QStringLiteral("closeCount:%1_%2").arg(user, id), QString::number(count));
    }
    static QVariantMap item(const char* kind, const QString& id) {
        return DeviceIdentifierHelper::getKeychainQuery(QString::fromLatin1(kind) + id).toMap();
    }

    // As a member it is built before SetUp runs, so the window and the recording shell are there
    // when the manager is created.
    giftpacktest::ShellStage stage_;
};

TEST_F(GiftPackCampaign, TheLaunchChecksAnswerTheShellsQuestions) {
    EXPECT_EQ(manager().versionType(), GiftManager::kVersionLatest);
    ASSERT_NE(manager().bannerActivityDAO(), nullptr);
    // The review check is asked beside the version check and may answer after it.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return manager().bannerActivityDAO()->isNeedShowSendBooks(); }, kWaitMs));
    // No pack check before a login.
    EXPECT_EQ(callsOf(kCheckFunction), 0);
    // Without a login no check has been sent, so there is no pack to show.
    EXPECT_FALSE(manager().needShowGiftBagView());
}

TEST_F(GiftPackCampaign, AFailedVersionCheckLeavesTheStateUnanswered) {
    // SetUp's manager already has its answer. A new one is needed to run the version check again,
    // and the fault must be queued before that manager is created, because creating it sends the
    // check.
    GiftManager::resetSharedInstance();
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("version")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    const int before = callsOf("version");
    GiftManager& fresh = manager();
    // Waits for the call and not for the version type, since the type is expected to stay unknown
    // and a wait on it would never end.
    ASSERT_TRUE(answered("version", before));
    testsupport::processEvents();
    EXPECT_EQ(fresh.versionType(), GiftManager::kVersionUnknown);
}

TEST_F(GiftPackCampaign, TheFirstPackNotReceivedRefusedOrTurnedAwayIsChosen) {
    logInAndCheck();
    const QString user = pin();
    const QString today = GiftManager::dayText(QDate(2024, 3, 5));
    ASSERT_EQ(today, text("2024年 3月 5日"));
    markReceived(user, QStringLiteral("received"));
    // Three closes are the limit, so this pack is out, while "twice" with two closes can still be
    // chosen.
    setCloses(user, QStringLiteral("refused"), 3);
    // Being turned away is remembered as the day's text under a key for user and pack. It lives in
    // the user defaults, apart from the received and close records.
    platform::UserDefaults::standard().setObject(
        today, QStringLiteral("giftReceiveTime:%1_turnedaway").arg(user));
    setCloses(user, QStringLiteral("twice"), 2);
    // Another user's records in the same items count for that user only.
    markReceived(QStringLiteral("someoneelse"), QStringLiteral("twice"));
    // The packs take places 1 to 5 in the order of the list. The first three each fail for a
    // different reason, so the fourth has to be chosen, although the fifth has no records at all.
    int position = 1;
    for (const char* id : {"received", "refused", "turnedaway", "twice", "last"}) {
        offer(pack(QString::fromLatin1(id), position++));
    }
    checkAgain();
    EXPECT_EQ(chosen(), QStringLiteral("twice"));
    EXPECT_TRUE(manager().needShowGiftBagView());

    // With that one received too the next is chosen; with none left the choice goes.
    markReceived(user, QStringLiteral("twice"));
    checkAgain();
    EXPECT_EQ(chosen(), QStringLiteral("last"));
    markReceived(user, QStringLiteral("last"));
    // The server still offers five packs here, but this user has received or been refused each of
    // them, and that clears the choice.
    checkAgain();
    EXPECT_EQ(chosen(), QString());
    EXPECT_FALSE(manager().needShowGiftBagView());

    // A list with nothing on offer keeps an earlier choice.
    offer(pack(QStringLiteral("fresh"), 9));
    checkAgain();
    EXPECT_EQ(chosen(), QStringLiteral("fresh"));
    // Here the list itself comes back empty, which is treated differently from a list with no
    // suitable pack: the earlier choice stays.
    ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/gift-packs")).ok());
    checkAgain();
    EXPECT_EQ(chosen(), QStringLiteral("fresh"));
}

TEST_F(GiftPackCampaign, TheShelfTabShowsThePopupAtOnceAndOnlyWhenTheHandOverIsOver) {
    offer(pack(QStringLiteral("shelf")));
    // Undoes what SetUp did, so that the check can choose a pack while the launch is still going
    // on.
    AppManager::sharedManager().setIsAppStartFinish(false);
    logInAndCheck();
    EXPECT_EQ(chosen(), QStringLiteral("shelf"));
    EXPECT_FALSE(manager().needShowGiftBagView()) << "not before the launch hand-over ended";
    AppManager::sharedManager().setIsAppStartFinish(true);
    // No new check is made in between: the answer is worked out at each call from the current
    // launch state and the pack already chosen.
    EXPECT_TRUE(manager().needShowGiftBagView());
    EXPECT_FALSE(manager().giftViewIsShowing()) << "no shelf tab: it waits to be asked";

    // With the phone root on the shelf tab the next check shows it.
    auto* root = qobject_cast<MainTabBarVCForiPhone*>(stage_.roots->rootTabBarController());
    ASSERT_NE(root, nullptr);
    root->setSelectedIndex(MainTabBarVCForiPhone::ShelfTab);
    checkAgain();
    // The check alone brought up the popup; the case did not call showGiftBagView.
    ASSERT_TRUE(manager().giftViewIsShowing());
    GiftBagView* popup = manager().giftView();
    ASSERT_NE(popup, nullptr);
    // The popup is added to the window itself and fills it, so it lies over the tab bar as well as
    // the shelf.
    EXPECT_EQ(popup->superview(), stage_.roots->window());
    EXPECT_EQ(popup->frame(), stage_.roots->window()->bounds());
    EXPECT_EQ(popup->channelLable()->text(), text("新书礼包，登录就送"));
    EXPECT_EQ(popup->toViewMeLable()->text(), text("可在我的积分中查看"));
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelWaiting);
    EXPECT_FALSE(manager().needShowGiftBagView()) << "not twice";
}

TEST_F(GiftPackCampaign, ALoginWhileThePopupShowsRemovesItUncounted) {
    offer(pack(QStringLiteral("relogin")));
    logInAndCheck();
    manager().showGiftBagView();
    // The login may delete the popup, and a QPointer turns null when that happens. The check
    // further down accepts either result, deleted or just taken off the window.
    QPointer<GiftBagView> shown = manager().giftView();
    ASSERT_TRUE(shown && shown->superview());
    logInAndCheck(accounttest::kPhoneUser, accounttest::kPhonePassword);
    testsupport::processEvents();
    EXPECT_TRUE(!shown || !shown->superview());
    EXPECT_FALSE(manager().giftViewIsShowing());
    // The login removed the popup, not the user, so no close may be counted against the pack.
    EXPECT_EQ(item("closeCount:", QStringLiteral("relogin")), QVariantMap());
    // The new user is offered the pack with a popup of their own.
    EXPECT_EQ(chosen(), QStringLiteral("relogin"));
    EXPECT_TRUE(manager().needShowGiftBagView());
}

TEST_F(GiftPackCampaign, ThreeClosesWhileWaitingRefuseThePackAfterTheOutcomeNone) {
    offer(pack(QStringLiteral("closed")));
    logInAndCheck();
    const QString entry = QStringLiteral("closeCount:%1_closed").arg(pin());
    // Each round closes once and checks again. The assertion at the top shows that the pack is
    // still offered after 0, 1 and 2 closes; the check after the third leaves nothing chosen.
    for (int close = 1; close <= 3; ++close) {
        ASSERT_EQ(chosen(), QStringLiteral("closed")) << "offered after " << close - 1 << " closes";
        manager().showGiftBagView();
        GiftBagView* popup = manager().giftView();
        ASSERT_NE(popup, nullptr);
        // Before a claim a tap on the cover does nothing: only the close button closes.
        platform::EventInjector(stage_.roots->window()).tap(QPointF(20, 20));
        ASSERT_TRUE(manager().giftViewIsShowing());
        // Cleared before each close, so the comparison below sees the calls of this close alone
        // and demands exactly one.
        stage_.shell->calls.clear();
        platform::EventInjector(stage_.roots->window()).tap(popup->closeBtn()->frame().center());
        EXPECT_FALSE(manager().giftViewIsShowing());
        EXPECT_EQ(manager().giftView(), nullptr);
        EXPECT_EQ(stage_.shell->calls, QStringList{QStringLiteral("showLoginGetScore")});
        EXPECT_EQ(item("closeCount:", QStringLiteral("closed")).value(entry).toString(),
                  QString::number(close));
        checkAgain();
    }
    EXPECT_EQ(chosen(), QString()) << "refused three times";

    // A close after the claim outcome is not counted; one after the tap but before it is.
    offer(pack(QStringLiteral("claimed")));
    checkAgain();
    // The claim is settled before the popup is closed, and by then the manager has let go of the
    // pack, so there is nothing to count the close against.
    showAndClaim();
    manager().giftView()->turnOffGiftBag();
    EXPECT_EQ(item("closeCount:", QStringLiteral("claimed")), QVariantMap());

    offer(pack(QStringLiteral("inflight")));
    checkAgain();
    ASSERT_EQ(chosen(), QStringLiteral("inflight"));
    manager().showGiftBagView();
    GiftBagView* popup = manager().giftView();
    const int before = callsOf(kReceiveFunction);
    // The claim is sent and the popup closed before any reply can be handled. The pack is still
    // the chosen one at that moment, so this counts as one close.
    popup->receiveGiftBag();
    popup->turnOffGiftBag();
    EXPECT_EQ(item("closeCount:", QStringLiteral("inflight"))
                  .value(QStringLiteral("closeCount:%1_inflight").arg(pin()))
                  .toString(),
              QStringLiteral("1"));
    // The reply still records the pack as received.
    ASSERT_TRUE(answered(kReceiveFunction, before));
    testsupport::processEvents();
    // The record is written by the manager when the reply comes in and does not need a popup on
    // the screen.
    EXPECT_TRUE(manager().isAlreadyReceived(QStringLiteral("inflight")));
}

TEST_F(GiftPackCampaign, AfterAClaimATapAnywhereCloses) {
    offer(pack(QStringLiteral("tapclose")));
    logInAndCheck();
    showAndClaim();
    GiftBagView* popup = manager().giftView();
    ASSERT_NE(popup, nullptr);
    // The gesture is added with the outcome. The same tap at the same point did nothing while the
    // popup was still waiting.
    ASSERT_NE(popup->tapGesture(), nullptr);
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelReceived);
    platform::EventInjector(stage_.roots->window()).tap(QPointF(20, 20));
    EXPECT_FALSE(manager().giftViewIsShowing());
    EXPECT_EQ(manager().giftView(), nullptr);
    // Closing also takes the gesture off the popup, so a later tap cannot close it a second time.
    EXPECT_TRUE(popup->gestureRecognizers().empty());
}

struct OutcomeCase {
    const char* code;      // the server's outcome for the pack ("" received, "dup" twice)
    const char* beginTime; // of the pack
    qint64 panel;
    const char* line1; // the prompt, the success message or the first failure line
    const char* line2; // the second failure line
    bool received;     // the device records the pack as received
};

TEST_F(GiftPackCampaign, EveryClaimOutcomeShowsItsPanelAndWritesItsRecords) {
    logInAndCheck();
    const QString user = pin();
    // "dup" and "drop" are words of this table, not server codes; the loop turns them into a
    // second claim and a lost connection. In the first "24" row the begin time is shown without
    // its seconds, so 08:30:00 becomes 08:30. The row whose time ends in a dot expects the same
    // panel with an empty prompt.
    const std::vector<OutcomeCase> cases{
        {"", "2020-01-01 00:00:00", GiftManager::kPanelReceived, "领取成功", "", true},
        {"dup", "2020-01-01 00:00:00", GiftManager::kPanelOver, "您已领取过了，不要贪心哦~", "",
         true},
        {"22", "2020-01-01 00:00:00", GiftManager::kPanelOver, "礼包活动已失效，请关注下次活动哦~",
         "", false},
        {"24", "2099-01-01 08:30:00", GiftManager::kPanelOver,
         "活动将于2099-01-01 08:30 分开始，请准时重新打开app领取哦~", "", false},
        {"24", "2099-01-01 08:30:00.", GiftManager::kPanelOver, "", "", false},
        {"25", "2020-01-01 00:00:00", GiftManager::kPanelOver, "来晚一步，活动已结束~", "", false},
        {"26", "2020-01-01 00:00:00", GiftManager::kPanelOver, "来晚一步，礼包被抢光了！", "",
         false},
        {"27", "2020-01-01 00:00:00", GiftManager::kPanelFailed, "礼包异常，礼包飞走了！",
         "请稍候重新打开app领取", false},
        {"28", "2020-01-01 00:00:00", GiftManager::kPanelFailed, "领取失败，礼包飞走了！",
         "请稍候重新打开app领取", false},
        {"drop", "2020-01-01 00:00:00", GiftManager::kPanelFailed, "亲,网络不给力,礼包飞走了！",
         "请联网后重新打开app领取", false},
    };
    int n = 0;
    for (const OutcomeCase& outcome : cases) {
        // Every row gets an id of its own, so the received and close records of one row cannot
        // hide the pack of the next.
        const QString id = QStringLiteral("outcome%1").arg(++n);
        const QString code = QString::fromLatin1(outcome.code);
        SCOPED_TRACE(id.toStdString() + " " + outcome.code);
        // Each case's pack on offer alone.
        ASSERT_TRUE(server_.hook("DELETE", QStringLiteral("/gift-packs")).ok());
        Pack offered = pack(id);
        // Both words become an empty code, so the server treats the pack as an ordinary one and
        // the special outcome comes from the steps below.
        offered.code = code == u"dup" || code == u"drop" ? QString() : code;
        offered.beginTime = QString::fromLatin1(outcome.beginTime);
        offer(offered);
        if (code == u"dup") {
            // Claimed on another device: the server remembers, this one does not.
            checkAgain();
            showAndClaim();
            manager().giftView()->turnOffGiftBag();
            // Emptying the item makes the device offer the pack again. Without this the next check
            // would pass over it and the second claim would never reach the server.
            DeviceIdentifierHelper::save(QStringLiteral("isAlreadyReceive:") + id, QVariantMap());
        }
        if (code == u"drop") {
            // The fault covers ten calls, so a repeated claim is dropped too. This row is the last
            // in the table, so drops left over do not reach another one.
            ASSERT_TRUE(server_.queueFault(
                {{QStringLiteral("function"), QString::fromLatin1(kReceiveFunction)},
                 {QStringLiteral("kind"), QStringLiteral("drop")},
                 {QStringLiteral("times"), QStringLiteral("10")}}));
        }
        checkAgain();
        ASSERT_EQ(chosen(), id);
        // Read before the claim, because a successful claim sets off the fetch that is compared
        // with it.
        const int unreadBefore = callsOf("getUnread");
        showAndClaim();
        GiftBagView* popup = manager().giftView();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(manager().selectIndex(), outcome.panel);
        EXPECT_EQ(popup->shownPanel(), int(outcome.panel));
        const QString line1 = text(outcome.line1);
        switch (outcome.panel) {
        case GiftManager::kPanelReceived:
            EXPECT_EQ(popup->successReceiveLable()->label1()->text(), line1);
            // The points manager fetches the unread flags.
            EXPECT_TRUE(answered("getUnread", unreadBefore));
            break;
        case GiftManager::kPanelOver:
            // The prompt goes through the three-line label, which splits it at 14 characters. The
            // message of row three has 17 and lies as 14 and 3, so the labels are joined again
            // before comparing.
            EXPECT_EQ(popup->promptLabel()->label1()->text() +
                          popup->promptLabel()->label2()->text() +
                          popup->promptLabel()->label3()->text(),
                      line1);
            break;
        // The failed panel has two separate labels instead of the three-line one, so its lines are
        // compared one by one.
        default:
            EXPECT_EQ(popup->errorLabel1()->text(), line1);
            EXPECT_EQ(popup->errorLabel2()->text(), text(outcome.line2));
        }
        if (outcome.panel != GiftManager::kPanelReceived) {
            EXPECT_EQ(callsOf("getUnread"), unreadBefore)
                << "only a received pack fetches the flags";
        }
        EXPECT_EQ(manager().isAlreadyReceived(id), outcome.received);
        // Checks the stored entry as well as the manager's answer. When nothing was recorded the
        // entry is missing and reads as an empty text.
        EXPECT_EQ(item("isAlreadyReceive:", id)
                      .value(QStringLiteral("isAlreadyReceive:%1_%2").arg(user, id))
                      .toString(),
                  outcome.received ? QStringLiteral("YES") : QString());
        popup->turnOffGiftBag();
        EXPECT_EQ(item("closeCount:", id), QVariantMap()) << "a close after the outcome";
    }
}

TEST_F(GiftPackCampaign, CodesOutsideTheTableKeepTheWaitingPanelButForgetThePack) {
    offer(pack(QStringLiteral("odd")));
    logInAndCheck();
    manager().showGiftBagView();
    // Outcomes are handed straight to the manager here, with no claim sent, so codes the server
    // would not give for this pack can be tried. Both 1 and -1 lead to the failed panel with the
    // same message.
    for (const qint64 code : {1, -1}) {
        manager().dealWithReceiveBagUserInfo({{QStringLiteral("code"), code}});
        EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelFailed);
        EXPECT_EQ(manager().giftView()->errorLabel1()->text(), text("系统异常，礼包飞走了！"));
    }
    // Puts the popup back on its waiting panel, so that the check after code 99 shows a panel that
    // was left alone and not one that still stands on the failure.
    manager().giftView()->showPanel(0);
    checkAgain();
    ASSERT_EQ(chosen(), QStringLiteral("odd"));
    manager().showGiftBagView();
    // 99 has no entry in the outcome table: the panel does not change, yet the pack is dropped
    // just as after a known outcome.
    manager().dealWithReceiveBagUserInfo({{QStringLiteral("code"), 99}});
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelWaiting);
    EXPECT_EQ(manager().giftView()->shownPanel(), 0);
    EXPECT_EQ(chosen(), QString());
    // A claim with no pack chosen sends nothing and says the pack flew away.
    const int before = callsOf(kReceiveFunction);
    // The pack is gone but the popup is still up, so the button can be used. The failure shows at
    // once, and the count below proves that no request went out.
    manager().giftView()->receiveGiftBag();
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelFailed);
    EXPECT_EQ(manager().giftView()->errorLabel2()->text(), text("请稍候重新打开app领取"));
    testsupport::processEvents();
    EXPECT_EQ(callsOf(kReceiveFunction), before);
}

TEST_F(GiftPackCampaign, NoneLeftTodayTurnsThePackAwayForThatCalendarDayOnly) {
    // One minute before midnight, so that a step of two minutes later in the case reaches the next
    // day.
    testsupport::testClock().setWallTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59)));
    Pack offered = pack(QStringLiteral("today"));
    offered.code = QStringLiteral("29");
    offer(offered);
    logInAndCheck();
    ASSERT_EQ(chosen(), QStringLiteral("today"));
    showAndClaim();
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelOver);
    // The first label is enough here, since the message has 13 characters and fits on one line.
    EXPECT_EQ(manager().giftView()->promptLabel()->label1()->text(),
              text("礼包被抢光了,明天再来哦~"));
    const QString key = QStringLiteral("giftReceiveTime:%1_today").arg(pin());
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(key).toString(),
              text("2024年 3月 5日"));
    manager().giftView()->turnOffGiftBag();
    checkAgain();
    EXPECT_EQ(chosen(), QString()) << "turned away on the same day";
    // Two minutes after the claim but on another date. The pack coming back shows that the stored
    // day is compared as a date, not as a span of 24 hours.
    testsupport::testClock().setWallTime(QDateTime(QDate(2024, 3, 6), QTime(0, 1)));
    checkAgain();
    EXPECT_EQ(chosen(), QStringLiteral("today")) << "offered again the next day";
}

TEST_F(GiftPackCampaign, TheServerGrantsAPackOncePerUserWhateverTheDeviceRemembers) {
    offer(pack(QStringLiteral("once")));
    logInAndCheck();
    showAndClaim();
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelReceived);
    // The device forgets; the server still answers 23.
    DeviceIdentifierHelper::save(QStringLiteral("isAlreadyReceive:once"), QVariantMap());
    manager().giftView()->turnOffGiftBag();
    checkAgain();
    // The device has forgotten the pack and lets the claim through, so the refusal that follows is
    // the server's.
    showAndClaim();
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelOver);
    // Kept now, because pin() gives the other user after the next login.
    const QString first = pin();
    // Another user on the device gets the pack; the first user's entry stays in the item.
    manager().giftView()->turnOffGiftBag();
    logInAndCheck(accounttest::kPhoneUser, accounttest::kPhonePassword);
    ASSERT_NE(pin(), first);
    EXPECT_EQ(chosen(), QStringLiteral("once"));
    showAndClaim();
    EXPECT_EQ(manager().selectIndex(), GiftManager::kPanelReceived);
    const QVariantMap entries = item("isAlreadyReceive:", QStringLiteral("once"));
    // Two entries, although the item was emptied above: the refused second claim wrote the first
    // user's entry again, and the phone user's claim added another beside it.
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value(QStringLiteral("isAlreadyReceive:%1_once").arg(first)).toString(),
              QStringLiteral("YES"));
}

TEST_F(GiftPackCampaign, TheServerRefusesMalformedAndUnknownClaims) {
    logInAndCheck();
    // The DAO is used directly with its own delegate, so the replies arrive here as the server
    // sent them and the manager takes no part.
    Reports owner;
    GiftBagReceiveDAO dao;
    dao.setDelegate(&owner);
    // Both calls are sent before either is answered. Their replies may come in any order, so the
    // loop below tells them apart by "functionId" and not by position.
    dao.receiveGiftBagWithGiftId(QStringLiteral("nosuchpack"));
    dao.checkGiftBag();
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.reports.size() == 2; }, kWaitMs));
    for (const auto& report : owner.reports) {
        const QString function = report.userInfo.value(QStringLiteral("functionId")).toString();
        if (function == QLatin1String(kReceiveFunction)) {
            EXPECT_FALSE(report.success);
            EXPECT_EQ(report.userInfo.value(QStringLiteral("code")).toLongLong(), 22);
        } else {
            EXPECT_TRUE(report.success);
            // An empty list is a successful answer, not a failure. SetUp removed every pack and
            // this case offers none.
            EXPECT_TRUE(GiftBagReceiveDAO::giftPacksList(report.userInfo).isEmpty());
        }
    }
    // A pack id past the server's limit is a malformed field: code 1.
    owner.reports.clear();
    dao.receiveGiftBagWithGiftId(QString(65, u'x'));
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.reports.size() == 1; }, kWaitMs));
    EXPECT_EQ(owner.reports[0].userInfo.value(QStringLiteral("code")).toLongLong(), 1);
}

TEST_F(GiftPackCampaign, TheCheckSendsTheDeviceKindAndReadsEveryPackField) {
    Pack offered = pack(QStringLiteral("fields"));
    offered.beginTime = QStringLiteral("2024-01-02 03:04:05");
    offered.stock = 7;
    offer(offered);
    // The log is emptied so that the check found further down is the one this DAO sends.
    ASSERT_TRUE(server_.clearRequestLog());
    Reports owner;
    GiftBagReceiveDAO dao;
    dao.setDelegate(&owner);
    dao.checkGiftBag();
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.reports.size() == 1; }, kWaitMs));
    const GiftModels packs = GiftBagReceiveDAO::giftPacksList(owner.reports[0].userInfo);
    ASSERT_EQ(packs.size(), 1);
    const GiftModel& pack = *packs.front();
    EXPECT_EQ(pack.giftId(), QStringLiteral("fields"));
    EXPECT_EQ(pack.beginTime(), QStringLiteral("2024-01-02 03:04:05"));
    // The stock was sent to the server as the text "7" and comes back as a number.
    EXPECT_EQ(pack.packsNum(), 7);
    EXPECT_EQ(pack.advDesc(), text("新书礼包，登录就送"));
    // No title was given with the offer, and the expected title is the pack's id.
    EXPECT_EQ(pack.contentMap().value(QStringLiteral("title")).toString(),
              QStringLiteral("fields"));
    QVariantMap sent;
    for (const QVariant& entry : server_.requestLog()) {
        if (entry.toMap().value(QStringLiteral("functionId")).toString() ==
            QLatin1String(kCheckFunction)) {
            sent = entry.toMap().value(QStringLiteral("body")).toMap();
        }
    }
    // A QVariantMap keeps its keys sorted, so the list has a fixed order. Comparing it whole also
    // makes sure that nothing else is sent with the check.
    EXPECT_EQ(sent.keys(), (QStringList{QStringLiteral("subunionId"), QStringLiteral("unionId")}));
}

TEST(GiftModelFields, NumbersBecomeTextAndNullsAreMissing) {
    // The map has the types a parsed reply may hold: a number as id, an explicit null, and a stock
    // that comes as a floating-point 3.0 and must read as 3.
    const GiftModel pack(QVariantMap{{QStringLiteral("id"), 1234},
                                     {QStringLiteral("advDesc"), QVariant::fromValue(nullptr)},
                                     {QStringLiteral("packsNum"), 3.0},
                                     {QStringLiteral("userGetDesc"), text("看看")}});
    EXPECT_EQ(pack.giftId(), QStringLiteral("1234"));
    EXPECT_EQ(pack.advDesc(), QString());
    EXPECT_EQ(pack.packsNum(), 3);
    EXPECT_EQ(pack.userGetDesc(), text("看看"));
}

} // namespace giftpackcampaigntest
