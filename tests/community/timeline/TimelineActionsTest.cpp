// The post actions of the timeline lists against the store server: like and unlike with their
// refusals, the texts a comment or forward may have, the mentioned users sent, one send at a
// time, a failed send kept as a draft with everything it sent, and a send that ends after its
// list has gone.

#include "tests/community/timeline/TimelineTestSupport.h"

#include "src/data/RXCommentInfo.h"
#include "src/data/RXDBManager.h"
#include "src/data/TweetDraftInfo.h"
#include "src/net/ServerReply.h"

namespace timelineactionstest {

using namespace timelinetest;

// Drives the like, comment and forward actions of a shown timeline and checks each from two sides:
// the HUD, post and drafts the client ends up with, and the requests and counters the server
// holds. A test signs in and adds its posts first, then calls showTimeline(), because the list is
// filled by the refresh answered there. Actions are then called on the list directly, and
// requestsTo() reads back what went out. The request log outlives a case, so the loops acting
// through the list clear it before each action. Server faults are set before the send they are
// meant for.
class TimelineActionsTest : public TimelineTest {
protected:
    std::unique_ptr<Shown> showTimeline() {
        auto* list = new HomeTimelineViewController(
            {}, QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
            QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
        auto shown = std::make_unique<Shown>(list);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this method
        // has to return one. A refresh that is not answered is recorded as a failure and the test
        // goes on.
        EXPECT_TRUE(shown->friendsAnswered());
        settle();
        return shown;
    }

    static std::shared_ptr<RXUser> user(qint64 id, const char* nick) {
        auto made = RXUser::initWithUserInfoDict(
            {{QStringLiteral("id"), id}, {QStringLiteral("name"), utf8(nick)}});
        return made;
    }

    // The comment sends of this case, answered.
    bool sendAnswered(HomeTimelineViewController* list) {
        // No request at all counts as answered, so a refused text, which starts none, passes at
        // once. A running one has up to 15 seconds.
        return testsupport::waitUntil(
            [list] { return !list->commentRequest() || !list->commentRequest()->isRunning(); },
            15000);
    }
};

// Like and unlike from a post's toolbar: the refusals, and the post's counters after the
// server's answer.
TEST_F(TimelineActionsTest, LikeAndUnlike) {
    const QString me = name(QStringLiteral("me"));
    const QString friendName = name(QStringLiteral("friend"));
    const QStringList theirs = addPosts(friendName, 2);
    signIn(me);
    // The follow has to succeed before the list is shown: the first refresh then brings the
    // friend's 2 posts and the reader's 1, the 3 checked below.
    ASSERT_EQ(ask(RXRequest::POST, QStringLiteral("/follows/follow"),
                  {{QStringLiteral("ids"), userID(friendName)}})
                  .code,
              0);
    const QStringList mine = addPosts(me, 1);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    ASSERT_EQ(list->allTweets().size(), 3u);
    // Takes only guids the list holds: tweetIdxWithGuid() gives -1 for others, which is no valid
    // index after the cast.
    const auto byGuid = [list](const QString& guid) {
        return list->allTweets()[size_t(list->tweetIdxWithGuid(guid))];
    };

    struct Case {
        const char* name;
        // A function, so the post is fetched when its case runs and carries what earlier cases did
        // to it.
        std::function<std::shared_ptr<RXTweetInfo>()> tweet;
        const char* hud;
        bool sends;
        bool liked;
        qint64 count;
    };
    // The order matters. "like" takes the friend's first post from 0 to 1, and "unlike" finds that
    // same post liked and takes it back to 0. "unlike at 0" starts from a liked post with a count
    // of 0 and must stay at 0, not fall to -1. The refused like at the end must leave flag and
    // count as they were.
    const Case cases[] = {
        {"own post", [&] { return byGuid(mine[0]); }, "不能给自己点赞!", false, false, 0},
        {"no guid",
         [&] {
             // A copy, since emptying the guid of the listed post would keep byGuid() from finding
             // it in the cases that follow.
             auto copy = std::make_shared<RXTweetInfo>(*byGuid(theirs[0]));
             copy->setGuid(QString());
             return copy;
         },
         "该条动态暂不支持点赞!", false, false, 0},
        {"like", [&] { return byGuid(theirs[0]); }, "", true, true, 1},
        {"unlike", [&] { return byGuid(theirs[0]); }, "", true, false, 0},
        {"unlike at 0",
         [&] {
             // Here the listed post itself is changed, which gives a state the server does not
             // have: liked by the reader, yet counted 0 times.
             auto tweet = byGuid(theirs[1]);
             tweet->setIsRecommendedByMyself(true);
             tweet->setRecommendNum(0);
             return tweet;
         },
         "", true, false, 0},
        {"a post the server does not know",
         [&] {
             auto copy = std::make_shared<RXTweetInfo>(*byGuid(theirs[1]));
             copy->setGuid(QStringLiteral("nosuchpost"));
             // Cleared so that the click is a like; a set flag would make it an unlike and miss
             // the message expected here.
             copy->setIsRecommendedByMyself(false);
             return copy;
         },
         "无法赞该条动态，请稍后重试", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message of the case before must be gone, or a case that expects an empty HUD would
        // read it.
        platform::ProgressHud::dismiss();
        settle(1000);
        server().clearRequestLog();
        const auto tweet = c.tweet();
        list->tweetButtomToolbarClickRecommendBtn(nullptr, tweet);
        // Only sending cases can wait for a request to arrive. The refused ones rely on the settle
        // below, which also gives an unwanted request time to show up.
        if (c.sends) {
            ASSERT_TRUE(testsupport::waitUntil(
                [this] {
                    return !requestsTo(QStringLiteral("/recommends/like")).isEmpty() ||
                           !requestsTo(QStringLiteral("/recommends/unlike")).isEmpty();
                },
                10000));
        }
        settle(200);
        EXPECT_EQ(hudText(), utf8(c.hud));
        // Either path counts as sent; the direction of the click is seen from the flag and count
        // checked next.
        const bool sent = !requestsTo(QStringLiteral("/recommends/like")).isEmpty() ||
                          !requestsTo(QStringLiteral("/recommends/unlike")).isEmpty();
        EXPECT_EQ(sent, c.sends);
        EXPECT_EQ(tweet->isRecommendedByMyself(), c.liked);
        EXPECT_EQ(tweet->recommendNum(), c.count);
    }
    // The server keeps the same count and flag for the next reader of the post.
    const QVariantMap liked = entity(theirs[0]);
    EXPECT_EQ(liked.value(QStringLiteral("recommends_count")).toInt(), 0);
    EXPECT_FALSE(liked.value(QStringLiteral("viewer_recommended")).toBool());

    // A visitor is asked to log in.
    signIn(QString());
    // Listens from here on, so it has to exist before the first click. Each of the three refused
    // clicks posts once: 1 after the like, 3 after the comment and the forward.
    Posts needLogin(QVMsgUserNeedLogin);
    list->tweetButtomToolbarClickRecommendBtn(nullptr, byGuid(theirs[0]));
    EXPECT_EQ(hudText(), utf8("请先登录Quiva阅读账号"));
    EXPECT_EQ(needLogin.received.size(), 1u);
    list->tweetButtomToolbarClickCommentsBtn(nullptr, byGuid(theirs[0]));
    EXPECT_EQ(hudText(), utf8("评论请先登录Quiva阅读账号"));
    list->tweetButtomToolbarClickForwardBtn(nullptr, byGuid(theirs[0]));
    EXPECT_EQ(hudText(), utf8("转发请先登录Quiva阅读账号"));
    EXPECT_EQ(needLogin.received.size(), 3u);
    // The clicked post becomes the list's current one even though the visitor was refused, and it
    // is the same object, not a copy.
    EXPECT_EQ(list->tweet(), byGuid(theirs[0]));
}

// What a comment or forward may hold, and what goes out for it.
TEST_F(TimelineActionsTest, CommentTexts) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 1);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    list->setTweet(list->allTweets()[0]);
    const auto ann = user(5, "Ann");
    const auto bob = user(12, "Bob");
    // Id 1 is part of the text "12" and "Bo" is the start of "Bob", so a duplicate check by plain
    // text search would lose this user from "12,1".
    const auto one = user(1, "Bo");

    struct Case {
        const char* name;
        QString text;
        qint32 repost;
        HomeTimelineViewController::Users users;
        const char* hud;
        bool sends;
        QString atUserIds; // null: no field
    };
    // Blank text is refused with repost 0, while an empty text goes out with repost 3. The limit
    // of 3000 includes 3000 itself, and 3001 is refused as 1 over, forward or not. Of the users
    // handed in, only those the text names are sent, each once and in the order given: Bob is left
    // out of "hi @Ann ", and Ann given twice yields a single 5. A user without a nick is not
    // matched by a bare "@".
    const Case cases[] = {
        {"blanks", QStringLiteral("  \n "), 0, {}, "请至少输入1个字符", false, {}},
        {"3001",
         QString(3001, QLatin1Char('x')),
         0,
         {},
         "最多只能输入3000字符，已超出1字",
         false,
         {}},
        {"3001 forward",
         QString(3001, QLatin1Char('x')),
         3,
         {},
         "最多只能输入3000字符，已超出1字",
         false,
         {}},
        {"3000", QString(3000, QLatin1Char('x')), 0, {}, "发表成功", true, {}},
        {"empty forward", QString(), 3, {}, "发表成功", true, {}},
        {"names Ann only",
         QStringLiteral("hi @Ann "),
         0,
         {ann, bob},
         "发表成功",
         true,
         QStringLiteral("5")},
        {"12 then 1",
         QStringLiteral("@Bob and @Bo "),
         0,
         {bob, one},
         "发表成功",
         true,
         QStringLiteral("12,1")},
        {"a user twice",
         QStringLiteral("@Ann "),
         0,
         {ann, ann},
         "发表成功",
         true,
         QStringLiteral("5")},
        {"no nick", QStringLiteral("@ "), 0, {RXUser::initWithUserID(9)}, "发表成功", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ProgressHud::dismiss();
        settle(1000);
        server().clearRequestLog();
        // The -1 stands for no comment replied to and the null string for no quote; both fields
        // must then be absent from the request, as checked below.
        list->commentTweet(posts[0], c.text, -1, c.repost, QString(), c.users);
        ASSERT_TRUE(sendAnswered(list));
        settle();
        EXPECT_EQ(hudText(), utf8(c.hud));
        const QList<QVariantMap> sent = requestsTo(QStringLiteral("/entity_comments"));
        // An ASSERT, because sent[0] is read next and would be out of range on an empty list.
        ASSERT_EQ(sent.size(), c.sends ? 1 : 0);
        if (!c.sends) {
            continue;
        }
        // The text goes out trimmed: "hi @Ann " arrives as "hi @Ann" and still mentions user 5.
        EXPECT_EQ(sent[0].value(QStringLiteral("entity_comment[content]")).toString(),
                  c.text.trimmed());
        EXPECT_EQ(sent[0].value(QStringLiteral("entity_comment[repost]")).toString(),
                  QString::number(c.repost));
        EXPECT_FALSE(
            sent[0].contains(QStringLiteral("entity_comment[reply_to_entity_comment_id]")));
        EXPECT_FALSE(sent[0].contains(QStringLiteral("entity_comment[orig_content]")));
        EXPECT_EQ(sent[0].value(QStringLiteral("at_user_ids")).toString(), c.atUserIds);
        // The comparison above cannot tell a missing field from an empty one, since Qt treats null
        // and empty strings as equal. This line does.
        EXPECT_EQ(sent[0].contains(QStringLiteral("at_user_ids")), !c.atUserIds.isNull());
    }
    // Every sent comment counts on the post, and the forward's comment entry joins the
    // timeline.
    EXPECT_EQ(entity(posts[0]).value(QStringLiteral("comments_count")).toInt(), 6);
}

// A reply to a comment with a quote sends both; a second send while one runs is ignored.
TEST_F(TimelineActionsTest, ReplyFieldsAndOneSendAtATime) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 1);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    // Made by a direct request, because the server refuses a reply to a comment it does not have,
    // so the reply below needs a real id.
    const TimelineTest::Answer first =
        ask(RXRequest::POST, QStringLiteral("/entity_comments"),
            {{QStringLiteral("entity_comment[entity_guid]"), posts[0]},
             {QStringLiteral("entity_comment[content]"), QStringLiteral("first")}});
    ASSERT_EQ(first.code, 0) << first.message.toStdString();
    const qint64 commentID = replyOf(first)
                                 .value(QStringLiteral("entity_comment"))
                                 .toMap()
                                 .value(QStringLiteral("id"))
                                 .toLongLong();
    // Drops the comment just made from the log, so that the single request counted below is the
    // reply.
    server().clearRequestLog();
    // Holding the answer keeps the first send running when the second is tried; with a quick
    // answer both could go out in turn.
    fault(QStringLiteral("/entity_comments"), QStringLiteral("hold"));
    list->commentTweet(posts[0], QStringLiteral("answer"), commentID, 1,
                       QStringLiteral("the quote"), {});
    // The text is valid on its own, so the running request is the only reason for it not to go
    // out.
    list->commentTweet(posts[0], QStringLiteral("again"), -1, 0, QString(), {});
    // Repeated until something was released, as the request may not have reached the server yet.
    ASSERT_TRUE(testsupport::waitUntil([] { return server().releaseHeld() > 0; }, 10000));
    ASSERT_TRUE(sendAnswered(list));
    settle();
    const QList<QVariantMap> sent = requestsTo(QStringLiteral("/entity_comments"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(
        sent[0].value(QStringLiteral("entity_comment[reply_to_entity_comment_id]")).toLongLong(),
        commentID);
    EXPECT_EQ(sent[0].value(QStringLiteral("entity_comment[orig_content]")).toString(),
              QStringLiteral("the quote"));
    EXPECT_EQ(hudText(), utf8("发表成功"));
    // The list lets go of a finished request, which leaves it ready for the next send.
    EXPECT_FALSE(list->commentRequest());
}

// A failed send becomes a draft with all it sent, even when its list has gone before the
// answer; a send whose list has gone still ends with its answer.
TEST_F(TimelineActionsTest, FailedSendsBecomeDraftsAndSendsOutliveTheirList) {
    struct Case {
        const char* name;
        bool fails;
        bool listGoes;
    };
    const Case cases[] = {
        {"failure", true, false},
        {"failure after the list left", true, true},
        {"success after the list left", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own account, m0 to m2, and its own post, so the comment count checked
        // on success starts from 0.
        const QString me = name(QStringLiteral("m%1").arg(n++));
        signIn(me);
        const QStringList posts = addPosts(me, 1);
        // The draft store is shared by the cases, and the checks below count its entries from
        // zero.
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        auto shown = showTimeline();
        // Turns null when the list is destroyed, which is how the test sees that the list has
        // really gone.
        QPointer<HomeTimelineViewController> list = shown->list;
        server().clearRequestLog();
        // A failure is answered at once; the list that goes is gone before any event is
        // handled, so before the answer is read.
        fault(QStringLiteral("/entity_comments"),
              c.fails ? QStringLiteral("code") : QStringLiteral("hold"), QStringLiteral("5"));
        const auto ann = user(5, "Ann");
        // Comment 42 need not exist, because the fault answers in place of the server's own check.
        // The successful case reaches that check and so replies to no comment.
        list->commentTweet(posts[0], QStringLiteral(" @Ann well said "), c.fails ? 42 : -1, 1,
                           QStringLiteral("quoted"), {ann});
        // Held weakly so that the test does not keep the request alive itself: a send that
        // outlives its list must do so without help from here.
        const std::weak_ptr<RXRequest> sending = list->commentRequest();
        ASSERT_FALSE(sending.expired());
        if (c.listGoes) {
            // The list goes with its window. No events are handled between the send and this line,
            // so the answer always finds the list gone.
            shown->window.reset();
            ASSERT_FALSE(list);
        }
        // Released only now, after the list has left; otherwise the success could arrive while it
        // was still there.
        if (!c.fails) {
            ASSERT_TRUE(testsupport::waitUntil([] { return server().releaseHeld() > 0; }, 10000));
        }
        // sendAnswered() needs a list, which may be gone, so the request itself is watched.
        // Destroyed or no longer running both mean it has ended.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const auto request = sending.lock();
                return !request || !request->isRunning();
            },
            15000));
        settle();
        // Without a window the HUD has nowhere to show.
        if (!c.listGoes) {
            EXPECT_EQ(hudText(), utf8(c.fails ? "发表失败" : "发表成功"));
        }
        const auto drafts = RXDBManager::sharedInstance().cachedTweetDrafts();
        // A success leaves no draft, and the count of 1 shows that the comment was stored although
        // nobody was left to see the answer.
        if (!c.fails) {
            EXPECT_TRUE(drafts.empty());
            EXPECT_EQ(entity(posts[0]).value(QStringLiteral("comments_count")).toInt(), 1);
            continue;
        }
        ASSERT_EQ(drafts.size(), 1u);
        const auto& draft = drafts[0];
        EXPECT_EQ(draft->draftType(), TweetDraftInfo::TypeReply);
        EXPECT_EQ(draft->toReplyTweetGUID(), posts[0]);
        EXPECT_EQ(draft->repostType(), 1);
        // The draft holds the trimmed text, without the blanks around " @Ann well said ".
        EXPECT_EQ(draft->content(), QStringLiteral("@Ann well said"));
        ASSERT_TRUE(draft->toReplyComment());
        EXPECT_EQ(draft->toReplyComment()->commentID(), 42);
        EXPECT_EQ(draft->originalContent(), QStringLiteral("quoted"));
        ASSERT_EQ(draft->atUsers().size(), 1u);
        EXPECT_EQ(draft->atUsers()[0]->userID(), 5);
        // The draft reads back the same from its file.
        RXDBManager::resetSharedInstance();
        const auto read = RXDBManager::sharedInstance().cachedTweetDrafts();
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->originalContent(), QStringLiteral("quoted"));
        EXPECT_EQ(read[0]->toReplyComment()->commentID(), 42);
        EXPECT_EQ(read[0]->atUsers().size(), 1u);
    }
}

// The server refuses what the list would not send, with a code and a message.
TEST_F(TimelineActionsTest, TheServerRefusesBadComments) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 1);
    struct Case {
        const char* name;
        QVariantMap fields;
        const char* message;
    };
    const QString guidKey = QStringLiteral("entity_comment[entity_guid]");
    const QString contentKey = QStringLiteral("entity_comment[content]");
    const Case cases[] = {
        {"3001",
         {{guidKey, posts[0]}, {contentKey, QString(3001, QLatin1Char('y'))}},
         "评论内容不能超过3000字"},
        {"empty comment",
         {{guidKey, posts[0]}, {contentKey, QStringLiteral("  ")}},
         "评论内容不能为空"},
        {"unknown guid",
         {{guidKey, QStringLiteral("nosuch")}, {contentKey, QStringLiteral("x")}},
         "该动态不存在或已被删除"},
        {"a comment of another post",
         {{guidKey, posts[0]},
          {contentKey, QStringLiteral("x")},
          {QStringLiteral("entity_comment[reply_to_entity_comment_id]"), 999999}},
         "回复的评论不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes straight to the server, past the checks commentTweet() makes, so that the server's
        // own limits are tested.
        const TimelineTest::Answer answer =
            ask(RXRequest::POST, QStringLiteral("/entity_comments"), c.fields);
        // All these refusals share code 1; only the message tells them apart.
        EXPECT_EQ(answer.code, 1);
        EXPECT_EQ(answer.message, utf8(c.message));
    }
    // A refused comment must not be counted on the post.
    EXPECT_EQ(entity(posts[0]).value(QStringLiteral("comments_count")).toInt(), 0);
    // The server words this as it does for a comment on an unknown post, while the list shows a
    // message of its own for the failed like, as LikeAndUnlike checks.
    const TimelineTest::Answer like =
        ask(RXRequest::POST, QStringLiteral("/recommends/like"),
            {{QStringLiteral("entity_guid"), QStringLiteral("nosuch")}});
    EXPECT_EQ(like.code, 1);
    EXPECT_EQ(like.message, utf8("该动态不存在或已被删除"));
}

} // namespace timelineactionstest
