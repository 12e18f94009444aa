// The post detail page's bottom bar, its share texts, and its like and favourite toggles on the
// test clock against the store server.

#include "tests/community/postdetail/PostDetailTestSupport.h"

#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/data/RXUser.h"
#include "src/net/ServerReply.h"
#include "src/ui/DuoStateButton.h"

#include "tests/community/hub/HandMadePosts.h"

namespace postdetailbartest {
namespace {

using namespace postdetailtest;

// Exercises the bar in two ways: on its own with a recording delegate, and inside a loaded page
// whose taps lead to requests. The share texts need neither server nor window, since the page
// builds them from the post it was given. The like and favourite tests repeat one cycle: tap, look
// at the button at once, let the clock run, then compare button, post and hud or request log.
// Signed-in user and visitor each get a fresh page, made after the sign-in it depends on.
class PostDetailBarTest : public PostDetailTest {};

// Notes the callbacks in the order they arrive, so one list comparison shows a missing, doubled or
// misrouted tap.
struct Taps : TweetDetailButtomDelegate {
    QStringList seen;
    void tweetDetailButtomClickForwardBtn() override { seen << QStringLiteral("forward"); }
    void tweetDetailButtomClickCommentsBtn() override { seen << QStringLiteral("comments"); }
    void tweetDetailButtomClickFavBtn() override { seen << QStringLiteral("fav"); }
};

TEST_F(PostDetailBarTest, TheBarShowsCountsAndFavouriteAndPassesTaps) {
    TweetDetailButtomToolbar bar(QRectF(0, 0, 375, 44));
    EXPECT_TRUE(bar.commentsBtn()->titleForState(0).isEmpty());
    // A null post is accepted and leaves the forward title empty.
    bar.setTweet(nullptr);
    EXPECT_TRUE(bar.forwardBtn()->titleForState(0).isEmpty());
    struct Case {
        qint64 count;
        const char* title;
    } cases[] = {{0, "评论"}, {7, " 7"}, {1200, " 1200"}};
    // Zero turns into the word for commenting, while a positive count becomes the number behind
    // one space: 1200 gives " 1200", with no grouping or shortening.
    for (const Case& c : cases) {
        bar.updateCommentsCount(c.count);
        EXPECT_EQ(bar.commentsBtn()->titleForState(0), utf8(c.title)) << c.count;
    }
    auto post = handmadeposts::post(RXTweetInfo::TypeUserTweet);
    post->setCommentsNum(3);
    post->setIsFavByMyself(true);
    // The post's own count replaces the 1200 left by the loop, and its favourite flag switches the
    // button on without a tap.
    bar.setTweet(post);
    EXPECT_EQ(bar.forwardBtn()->titleForState(0), utf8("转发"));
    EXPECT_EQ(bar.commentsBtn()->titleForState(0), QStringLiteral(" 3"));
    EXPECT_TRUE(bar.favdBtn()->isOnState());
    // Without a delegate nothing happens; with one each tap arrives once.
    bar.tapForwardButton();
    // Made only after the first tap, so the exact list of three below also shows that the earlier
    // tap was not kept for a later delegate.
    Taps taps;
    bar.setDelegate(&taps);
    for (platform::Control* button : std::initializer_list<platform::Control*>{
             bar.forwardBtn(), bar.commentsBtn(), bar.favdBtn()}) {
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    }
    EXPECT_EQ(taps.seen, (QStringList{QStringLiteral("forward"), QStringLiteral("comments"),
                                      QStringLiteral("fav")}));
}

TEST_F(PostDetailBarTest, ShareTitlesAndTextsFollowTheKind) {
    using namespace handmadeposts;
    // A part that is absent takes its separator along: three stars and a text give "★★★☆☆ good",
    // while a review of none ends right after the title. In a comment the tags go and the words
    // stay; in a say the line break and tab together become one space.
    struct Case {
        const char* name;
        std::shared_ptr<RXTweetInfo> post;
        const char* title;
        const char* text;
    } cases[] = {
        {"review of three", review(3, QStringLiteral("good")), "《Book》★★★☆☆",
         "Ann在@Quiva阅读 评论《Book》★★★☆☆ good"},
        {"review of none", review(0), "《Book》", "Ann在@Quiva阅读 评论《Book》"},
        {"note without text", note(QString(), QStringLiteral("P")), "《Book》的读书笔记",
         "Ann在@Quiva阅读 分享笔记《Book》「P」"},
        {"note with text", note(QStringLiteral("mine"), QStringLiteral("P")), "《Book》的读书笔记",
         "Ann在@Quiva阅读 分享笔记《Book》mine「P」"},
        {"comment", comment(QStringLiteral("<b>nice</b>")), "Ann在Quiva阅读发表评论",
         "Ann在@Quiva阅读 发表评论：nice"},
        {"say with breaks", say(QStringLiteral("a\n\tb")), "Ann在Quiva阅读说",
         "Ann在@Quiva阅读 说:a b"},
    };
    for (const Case& c : cases) {
        // The page is only constructed, so title and text have to be ready from the post alone.
        DynamicDetailsVC page(c.post, false);
        EXPECT_EQ(page.getShareTitle(), utf8(c.title)) << c.name;
        EXPECT_EQ(page.getShareContent(), utf8(c.text)) << c.name;
    }
}

// The like goes half a second after the tap (a quarter for taking it back); refusals and
// failures leave the button showing the post's real state.
TEST_F(PostDetailBarTest, LikesGoAfterTheirAnimationAndRefusalsShowTheRealState) {
    const QString guid = QStringLiteral("long-post");
    const QString path = QStringLiteral("/recommends/like");
    const QString unpath = QStringLiteral("/recommends/unlike");
    signIn(name(QStringLiteral("r")));
    {
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
        ASSERT_TRUE(shown.loaded());
        DuoStateButton* like = shown.page->likeBtnCell()->recommendBtn();
        // Both steps below flip this state, so starting from a liked post would swap their
        // requests.
        ASSERT_FALSE(like->isOnState());
        // beforeMs stops short of the delay and afterMs carries past it: a like is unsent at 450
        // ms and sent by 550, around the 500; taking it back is unsent at 200 and sent by 300,
        // around the 250.
        struct Step {
            const char* name;
            const QString* path;
            qint64 beforeMs;
            qint64 afterMs;
            bool on;
        } steps[] = {{"like", &path, 450, 100, true}, {"unlike", &unpath, 200, 100, false}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            server().clearRequestLog();
            shown.page->onRecommendBtnPressed(like);
            EXPECT_EQ(like->isOnState(), step.on);
            settle(step.beforeMs);
            EXPECT_EQ(countOf(*step.path), 0);
            settle(step.afterMs);
            // Waits on the post and not on the button, which already shows the wished state and
            // would end the wait at once.
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return shown.page->tweet()->isRecommendedByMyself() == step.on; }, 15000));
            EXPECT_EQ(countOf(*step.path), 1);
            EXPECT_EQ(like->isOnState(), step.on);
        }

        // A failed like shows the post not liked.
        fault(path, QStringLiteral("code"), QStringLiteral("5"));
        shown.page->onRecommendBtnPressed(like);
        settle(600);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !like->isOnState(); }, 15000));
        EXPECT_FALSE(shown.page->tweet()->isRecommendedByMyself());
        platform::ProgressHud::dismiss();

        // A page busy with a request of its own refuses too.
        fault(QStringLiteral("/entities/") + guid, QStringLiteral("hold"));
        // The held answer keeps the page's request pending during the tap; without the assertion
        // below, the refusal might be tested against an idle page.
        shown.page->updateTweetInfo(guid);
        ASSERT_TRUE(shown.page->request());
        server().clearRequestLog();
        shown.page->onRecommendBtnPressed(like);
        settle(600);
        EXPECT_FALSE(like->isOnState());
        EXPECT_EQ(countOf(path), 0);
        server().releaseHeld();
        ASSERT_TRUE(shown.loaded());
    }
    // A visitor is asked to log in, and nothing is liked.
    signIn(QString());
    {
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
        ASSERT_TRUE(shown.loaded());
        // Listens from before the tap, so a notice posted during the call is counted too.
        Posts login(QVMsgUserNeedLogin);
        DuoStateButton* like = shown.page->likeBtnCell()->recommendBtn();
        shown.page->onRecommendBtnPressed(like);
        // For a visitor the button still goes on first and falls back within the 600 ms; on one's
        // own post it is off right after the tap.
        EXPECT_TRUE(like->isOnState());
        settle(600);
        EXPECT_FALSE(like->isOnState());
        EXPECT_EQ(login.received.size(), 1u);
    }
    // One's own post: the message, no animation, nothing sent.
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QString mine = addPosts(me, 1).first();
    ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, mine, false));
    ASSERT_TRUE(shown.loaded());
    server().clearRequestLog();
    DuoStateButton* like = shown.page->likeBtnCell()->recommendBtn();
    shown.page->onRecommendBtnPressed(like);
    EXPECT_EQ(hudText(), utf8("不能给自己点赞!"));
    EXPECT_FALSE(like->isOnState());
    // Long enough for a delayed like to show up in the log if one had been scheduled.
    settle(600);
    EXPECT_EQ(countOf(path), 0);
}

// Each favourite change that the server confirms is told once; refusals and failures leave
// the button in the post's state.
TEST_F(PostDetailBarTest, FavouritesGoAtTheTapAndRefusalsSwitchBack) {
    const QString guid = QStringLiteral("long-post");
    signIn(name(QStringLiteral("r")));
    {
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
        ASSERT_TRUE(shown.loaded());
        // Lives through the whole table, so told is a running total of 1, 1, 2, 2 that rises only
        // when the server accepts.
        Posts favoured(DynamicDetailsVC::kFavouredNotification);
        DuoStateButton* fav = shown.page->detailToolBar()->favdBtn();
        // Each step starts from the state the one before it left, so the order of the rows
        // matters.
        struct Step {
            const char* name;
            const char* fault;
            bool on;
            const char* hud;
            size_t told;
        } steps[] = {
            {"favourite", nullptr, true, "", 1},
            {"failed unfavourite", "/favourites/delete", true, "取消收藏失败，请稍后重试", 1},
            {"unfavourite", nullptr, false, "", 2},
            {"failed favourite", "/favourites", false, "收藏动态失败，请稍后重试", 2},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // Step three expects success right after the failed unfavourite, so a fault must not
            // outlast the request it was set for.
            if (step.fault) {
                fault(QString::fromLatin1(step.fault), QStringLiteral("code"), QStringLiteral("5"));
            }
            shown.page->tweetDetailButtomClickFavBtn();
            // The request starts at the tap, the button disabled until its answer.
            EXPECT_TRUE(shown.page->favRequest());
            EXPECT_FALSE(fav->isEnabled());
            ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.page->favRequest(); }, 15000));
            settle(600);
            EXPECT_TRUE(fav->isEnabled());
            EXPECT_EQ(fav->isOnState(), step.on);
            EXPECT_EQ(shown.page->tweet()->isFavByMyself(), step.on);
            EXPECT_EQ(favoured.received.size(), step.told);
            // An empty hud means the text is not looked at, not that none may show.
            if (*step.hud) {
                EXPECT_EQ(hudText(), utf8(step.hud));
            }
            platform::ProgressHud::dismiss();
            settle(1500);
        }
        // A deleted post is refused before sending.
        shown.page->tweet()->setIsDeleted(true);
        shown.page->tweetDetailButtomClickFavBtn();
        // The refusal is already decided when the call returns, with no request started.
        EXPECT_FALSE(shown.page->favRequest());
        EXPECT_EQ(hudText(), utf8("不能收藏已被删除的动态。"));
        settle(600);
        // Off is the post's real state here, since the last step's favourite failed.
        EXPECT_FALSE(fav->isOnState());
    }
    // A visitor is asked to log in.
    signIn(QString());
    ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
    ASSERT_TRUE(shown.loaded());
    Posts login(QVMsgUserNeedLogin);
    shown.page->tweetDetailButtomClickFavBtn();
    EXPECT_EQ(hudText(), utf8("收藏请先登录Quiva阅读账号"));
    EXPECT_EQ(login.received.size(), 1u);
    EXPECT_FALSE(shown.page->favRequest());
    settle(600);
    EXPECT_FALSE(shown.page->detailToolBar()->favdBtn()->isOnState());
}

} // namespace
} // namespace postdetailbartest
