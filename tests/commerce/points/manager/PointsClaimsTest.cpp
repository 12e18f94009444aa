// The points manager's claims, its points DAO and its unread flags against the store server:
// each claim's text and analytics label, the DAO's results (getScore 0 when missing, the gift
// kinds 6 and 7, lists appended without reloadData, a claim cancelling its own kind only, the
// note claim's silent transport failure), the unread flags set and cleared, the 300 s poll,
// and what the server decides whatever the client sends.

#include "tests/commerce/points/manager/PointsManagerSupport.h"

#include "src/commerce/points/AwardModel.h"
#include "src/commerce/points/PersonScoreDAO.h"
#include "src/net/ZODOdevAPIClient.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Timer.h"

namespace pointsclaimstest {

using pointsmanagertest::PointsEvents;
using pointsmanagertest::text;

// Every result a DAO reports, in order: "finish:" or "fail:" and its details.
class RecordingOwner : public DAODelegate {
public:
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        finished << userInfo.value_or(QVariantMap());
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override { failed << userInfo; }

    QList<QVariantMap> finished;
    QList<QVariantMap> failed;

    int finishedOf(const char* function) const {
        int count = 0;
        for (const QVariantMap& info : finished) {
            count += info.value(QStringLiteral("functionId")).toString() == text(function);
        }
        return count;
    }
};

class PointsClaims : public pointsmanagertest::PointsServerTest {
protected:
    // A gateway call of the app's client; its reply code ("" for a transport failure).
    QString post(const char* function, const QVariantMap& body) {
        QString code;
        bool done = false;
        ZODOdevAPIClient::defaultClient().POST(
            text(function), body,
            [&](const QVariant& reply) {
                code = reply.toMap().value(QStringLiteral("code")).toString();
                done = true;
            },
            [&](const NetError&, const QVariant& reply) {
                code = reply.toMap().value(QStringLiteral("code")).toString();
                done = true;
            });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return code;
    }

    qint64 serverPoints() { return readerPoints().value(QStringLiteral("points")).toLongLong(); }
};

TEST_F(PointsClaims, EachClaimShowsItsTextAndRecordsItsLabelOncePerDay) {
    logInReader();
    ShellManagers& managers = ShellManagers::shared();
    const struct {
        std::function<void()> claim;
        const char* hud;
        const char* label;
        qint64 points;
    } cases[] = {
        {[&] { managers.commentGetScoreWith(3); }, "恭喜您，添加书评获得10积分",
         "获取积分_写书评获取", 10},
        {[&] { managers.notesGetScoreWith(3); }, "恭喜您，添加笔记获得5积分", "获取积分_做笔记获取",
         5},
        {[&] { managers.readTimeGetScoreWith(3, 30); }, "恭喜您，阅读达到时长获得10积分",
         "获取积分_登陆获取", 10},
        {[&] { managers.shareGetScore(); }, "恭喜您，分享获得5积分", "获取积分_分享获取", 5},
        {[&] { managers.shareBorrowGetScoreWithEbookId(3); }, "恭喜您，分享借阅获得5积分", nullptr,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        platform::AnalyticsClient::eventsAndPages().clearRecords();
        huds.clear();
        const qint64 before = serverPoints();
        c.claim();
        ASSERT_TRUE(waitFor([&] { return huds.contains(text(c.hud)); }));
        EXPECT_EQ(scoreEvents(), c.label ? QStringList{text(c.label)} : QStringList());
        EXPECT_EQ(serverPoints(), before + c.points);

        // The same claim again today: the server grants nothing, nothing shows.
        platform::AnalyticsClient::eventsAndPages().clearRecords();
        dismissHud();
        const int requests = int(server_.requestLog().size());
        c.claim();
        ASSERT_TRUE(waitFor([&] { return int(server_.requestLog().size()) > requests; }));
        settleWork();
        EXPECT_TRUE(huds.isEmpty()) << huds.join(u',').toStdString();
        EXPECT_TRUE(scoreEvents().isEmpty());
        EXPECT_EQ(serverPoints(), before + c.points);
    }
}

TEST_F(PointsClaims, TheDaoReportsWhatTheServerAnswered) {
    logInReader();
    RecordingOwner owner;
    PersonScoreDAO dao;
    dao.setDelegate(&owner);

    // A claim whose reply has no getScore reports 0.
    queueFault("shareGetScore", "body",
               {{QStringLiteral("body"), QStringLiteral("{\"code\":\"0\"}")}});
    dao.shareGetScore();
    ASSERT_TRUE(waitFor([&] { return owner.finished.size() == 1; }));
    EXPECT_EQ(owner.finished[0], (QVariantMap{{text("getScore"), qint64(0)},
                                              {text("code"), text("0")},
                                              {text("functionId"), text("shareGetScore")}}));
    EXPECT_FALSE(dao.loadingData());

    // The index: kind 6 never listed, kind 7 only with the lucky draw on; a fetch without
    // reloadData appends to the list.
    const QString gifts = QStringLiteral(
        "\"ScoreGifts\":[{\"id\":\"g6\",\"giftType\":6,\"store\":10},"
        "{\"id\":\"g7\",\"giftType\":\"7\",\"store\":20,\"giftName\":\"抽奖\"},"
        "{\"id\":\"g1\",\"giftType\":1,\"store\":\"30\",\"exchange\":true,\"giftName\":\"书签\","
        "\"desc\":\"限量\",\"logoAll\":null}]");
    const struct {
        bool lottery;
        QStringList ids;
    } cases[] = {{false, {QStringLiteral("g1")}},
                 {true, {QStringLiteral("g7"), QStringLiteral("g1")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lottery);
        const QString body =
            QStringLiteral("{\"code\":\"0\",%1,\"isLottery\":%2,\"isSign\":true,"
                           "\"scoreTotal\":\"120\",\"signSuccessionResult\":"
                           "{\"signSuccession\":true}}")
                .arg(gifts, c.lottery ? QStringLiteral("true") : QStringLiteral("false"));
        for (int fetch = 1; fetch <= 2; ++fetch) {
            queueFault("myScoreIndex", "body", {{QStringLiteral("body"), body}});
            owner.finished.clear();
            if (fetch == 1) {
                dao.reloadData();
            }
            dao.getMyScoreIndex();
            ASSERT_TRUE(waitFor([&] { return owner.finished.size() == 1; }));
            const QVariantMap info = owner.finished[0];
            EXPECT_EQ(info.value(text("isShowSign")), QVariant(true));
            EXPECT_EQ(info.value(text("scoreTotal")), QVariant(qint64(120)));
            EXPECT_EQ(info.value(text("isLottery")), QVariant(c.lottery));
            EXPECT_EQ(info.value(text("signSuccessionResult")).toMap(),
                      (QVariantMap{{text("signSuccession"), true}}));
            QStringList ids;
            for (const QVariant& entry : dao.dataArr()) {
                ids << entry.value<std::shared_ptr<AwardModel>>()->awardId();
            }
            EXPECT_EQ(ids, fetch == 1 ? c.ids : c.ids + c.ids);
        }
        const auto bookmark = dao.dataArr().last().value<std::shared_ptr<AwardModel>>();
        EXPECT_EQ(bookmark->store(), 30);
        EXPECT_FALSE(bookmark->canExchange());
        EXPECT_EQ(bookmark->titleStr(), text("书签"));
        EXPECT_EQ(bookmark->awardInfo(), text("限量"));
        EXPECT_TRUE(bookmark->coverURL().isNull());
    }
}

TEST_F(PointsClaims, AClaimCancelsOnlyTheRunningClaimOfItsKind) {
    logInReader();
    RecordingOwner owner;
    PersonScoreDAO dao;
    dao.setDelegate(&owner);
    queueFault("commentGetScore", "hold", {{QStringLiteral("times"), QStringLiteral("2")}});
    queueFault("notesGetScore", "hold");
    dao.setBookID(1);
    dao.commentGetScore();
    dao.notesGetScore();
    dao.setBookID(2);
    dao.commentGetScore();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            server_.releaseHeld();
            return owner.finished.size() == 2;
        },
        20000));
    settleWork();
    EXPECT_EQ(owner.finishedOf("commentGetScore"), 1);
    EXPECT_EQ(owner.finishedOf("notesGetScore"), 1);
    EXPECT_TRUE(owner.failed.isEmpty());
}

TEST_F(PointsClaims, OnlyANoteClaimsLostConnectionPassesInSilence) {
    logInReader();
    RecordingOwner owner;
    PersonScoreDAO dao;
    dao.setDelegate(&owner);
    dao.setBookID(5);
    const QString lost = platform::localizedString(text("A connection failure occurred"));
    const struct {
        const char* function;
        std::function<void()> start;
        bool shown;
    } cases[] = {
        {"notesGetScore", [&] { dao.notesGetScore(); }, false},
        {"shareGetScore", [&] { dao.shareGetScore(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        huds.clear();
        owner.failed.clear();
        // More lost connections than the channel and the transport try again after.
        queueFault(c.function, "drop", {{QStringLiteral("times"), QStringLiteral("20")}});
        c.start();
        ASSERT_TRUE(waitFor([&] { return owner.failed.size() == 1; }));
        EXPECT_EQ(owner.failed[0].value(text("functionId")).toString(), text(c.function));
        EXPECT_EQ(huds.contains(lost), c.shown);
    }
}

TEST_F(PointsClaims, UnreadFlagsFollowTheServer) {
    PointsEvents events;
    addUnread(1, "Zest卡即将到期");
    addUnread(3, "积分到账");
    addUnread(4, "好友借阅了你的书");
    addUnread(5, "你送出的书已被领取");
    logInReader();
    ShellManagers& managers = ShellManagers::shared();
    EXPECT_TRUE(managers.hasReadCardUnreadMessage());
    EXPECT_TRUE(managers.hasScoreUnreadMessage());
    EXPECT_TRUE(managers.hasUserBuyBorrowUnreadMessage());
    EXPECT_TRUE(managers.hasSendBookUnreadMessage());
    EXPECT_EQ(events.count("QVMsgUserChangeZestCard"), 1);
    EXPECT_GE(events.count("ZOZuru did update timeline notification"), 1);

    // Marking one kind read clears its flag alone, and the server forgets it.
    events.clear();
    points().updateUnreadMessageWithType(3);
    ASSERT_TRUE(waitFor([] { return !points().hasScoreUnreadMessage(); }));
    EXPECT_EQ(events.count("ZOZuru did update timeline notification"), 1);
    EXPECT_TRUE(points().hasReadCardUnreadMessage());
    EXPECT_TRUE(points().hasSendBookUnreadMessage());

    // Kind 2 cannot be marked: nothing is sent.
    const int marks = calls("updateUnread");
    points().updateUnreadMessageWithType(2);
    settleWork();
    EXPECT_EQ(calls("updateUnread"), marks);

    // A fetch without a read-card message posts no card change; one without messages clears
    // every flag.
    for (const int kind : {1, 4}) {
        points().updateUnreadMessageWithType(kind);
    }
    ASSERT_TRUE(waitFor([] {
        return !points().hasReadCardUnreadMessage() && !points().hasUserBuyBorrowUnreadMessage();
    }));
    events.clear();
    points().getUnreadMessage();
    ASSERT_TRUE(waitFor([&] { return events.count("ZOZuru did update timeline notification"); }));
    EXPECT_TRUE(points().hasSendBookUnreadMessage());
    EXPECT_EQ(events.count("QVMsgUserChangeZestCard"), 0);
    points().updateUnreadMessageWithType(5);
    ASSERT_TRUE(waitFor([] { return !points().hasSendBookUnreadMessage(); }));
    addUnread(3, "签到奖励");
    points().getUnreadMessage();
    ASSERT_TRUE(waitFor([] { return points().hasScoreUnreadMessage(); }));
    EXPECT_FALSE(points().hasReadCardUnreadMessage());
    EXPECT_FALSE(points().hasUserBuyBorrowUnreadMessage());
    EXPECT_FALSE(points().hasSendBookUnreadMessage());
}

TEST_F(PointsClaims, ThePollSkipsWhileReadingAndStopsAfterALogout) {
    logInReader();
    ASSERT_NE(points().observeTimer(), nullptr);
    settleWork();
    services_->calls.clear();
    const int fetches = calls("getUnread");
    auto settlePoll = [&] { settleWork(); };

    ReaderManager::sharedManager().setIsReading(true);
    advance(AcountScoreManager::kPollIntervalMs);
    settlePoll();
    EXPECT_EQ(calls("getUnread"), fetches);
    EXPECT_FALSE(services_->calls.contains(QStringLiteral("updateTimelineNotification")));
    ASSERT_NE(points().observeTimer(), nullptr);
    EXPECT_TRUE(points().observeTimer()->isValid()) << "the timer keeps ticking";

    ReaderManager::sharedManager().setIsReading(false);
    advance(AcountScoreManager::kPollIntervalMs);
    ASSERT_TRUE(waitFor([&] { return calls("getUnread") == fetches + 1; }));
    EXPECT_TRUE(services_->calls.contains(QStringLiteral("updateTimelineNotification")));

    manager().logout();
    settlePoll();
    const int afterLogout = calls("getUnread");
    advance(AcountScoreManager::kPollIntervalMs);
    settlePoll();
    EXPECT_EQ(points().observeTimer(), nullptr);
    advance(AcountScoreManager::kPollIntervalMs);
    settlePoll();
    EXPECT_EQ(calls("getUnread"), afterLogout);

    // The next login's fetch starts it again.
    logInReader();
    EXPECT_NE(points().observeTimer(), nullptr);
}

TEST_F(PointsClaims, TheServerDecidesWhateverTheClientSends) {
    logInReader();
    const qint64 start = serverPoints();
    const struct {
        const char* function;
        QVariantMap body;
        const char* code;
        qint64 granted;
    } cases[] = {
        {"commentGetScore", {{text("bookId"), text("abc")}}, "1", 0},
        {"commentGetScore", {}, "1", 0},
        {"readTimeGetScore", {{text("bookId"), 4}, {text("readTime"), 5}}, "60", 0},
        {"readTimeGetScore", {{text("bookId"), 4}, {text("readTime"), -30}}, "1", 0},
        {"buyBorrowShareGetScore", {{text("ebookId"), 0}}, "1", 0},
        {"updateUnread", {{text("detailType"), text("2")}}, "1", 0},
        {"notesGetScore", {{text("bookId"), 4}, {text("getScore"), 1000}}, "0", 5},
        {"notesGetScore", {{text("bookId"), 4}}, "59", 0},
        {"signGetScore", {{text("getScore"), 1000}}, "0", 5},
        {"signGetScore", {}, "55", 0},
        {"checkSignScore", {}, "55", 0},
    };
    qint64 expected = start;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(post(c.function, c.body), text(c.code));
        expected += c.granted;
        EXPECT_EQ(serverPoints(), expected);
    }
    // Nobody logged in: every claim asks for a login.
    manager().logout();
    for (const char* function : {"signGetScore", "shareGetScore", "getUnread"}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(post(function, {}), text("3"));
    }
    EXPECT_EQ(serverPoints(), expected);
}

} // namespace pointsclaimstest
