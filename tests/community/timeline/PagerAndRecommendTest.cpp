// The timeline's pager (titles, notch, swipes), its sort header, and the recommended users over
// the friends posts against the store server: the check, the header's users, following and
// unfollowing from it, the follow-all and the full list.

#include "tests/community/timeline/TimelineTestSupport.h"

#include "src/account/MeTabNotifications.h"
#include "src/community/feed/TLSortTypeHeaderView.h"
#include "src/community/feed/TimelineMainView.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/people/RecommendUsersDao.h"
#include "src/net/ServerReply.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"

namespace pagerandrecommendtest {

using namespace timelinetest;

// What a pager's owner and a sort header's owner hear.
struct Heard : TimelineMainViewDelegate, TLSortTypeHeaderViewDelegate {
    // Every report in order. The pager test does not clear it between steps, so a step that
    // repeats the previous list shows that nothing new was reported.
    std::vector<int> pages;
    std::vector<int> clicks;
    void tapTimelineToolBarWithButtonIndex(int index) override { pages.push_back(index); }
    void tlSortTypeHeaderViewWithClickType(int clickType) override { clicks.push_back(clickType); }
};

class PagerTest : public ::testing::Test {};

// Taps on titles page at once; the selected title again says nothing; a swipe selects its
// page's title when it settles, and a swipe back to the same page says nothing.
TEST_F(PagerTest, TitlesAndSwipesSelectPages) {
    TimelineMainView pager(QRectF(0, 0, 300, 500), {utf8("广场"), utf8("朋友圈"), utf8("发现")});
    Heard heard;
    pager.setDelegate(&heard);
    TimelineToolBar* bar = pager.timelineToolBar();
    platform::ScrollView* pages = pager.tableViewContainer();
    EXPECT_EQ(bar->frame(), QRectF(0, 0, 300, 44));
    // The bar takes 44 of the height of 500, which leaves 456 for the pages. Three pages of 300
    // make a content width of 900, and a content height of 0 leaves nothing to scroll vertically.
    EXPECT_EQ(pages->frame(), QRectF(0, 44, 300, 456));
    EXPECT_EQ(pages->contentSize(), QSizeF(900, 0));
    EXPECT_EQ(bar->totalButtons(), 3);
    EXPECT_EQ(bar->selectedIndex(), 0);

    const QColor theme = QEBConstants::themeMainColor();
    const QColor grey(51, 51, 51);
    // `heard` is the whole history up to this step, not only what the step adds. `offset` is the
    // page times 300 after a tap, and simply where the swipe ended after a swipe.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<int> heard;
        int selected;
        qreal offset;
    };
    const Step steps[] = {
        {"tap the friends title",
         [&] { bar->buttonAt(1)->sendActionsForControlEvents(platform::Control::TouchUpInside); },
         {1},
         1,
         300},
        {"tap it again",
         [&] { bar->buttonAt(1)->sendActionsForControlEvents(platform::Control::TouchUpInside); },
         {1},
         1,
         300},
        {"swipe settling on the same page",
         [&] {
             // Setting the offset does not by itself end a swipe, so the settling callback is
             // called by hand. At a page width of 300, 310 is still page 1, which is already
             // selected. The offset stays at 310: settling reports pages but does not move them.
             pages->setContentOffset(QPointF(310, 0));
             pager.scrollViewDidEndDecelerating(pages);
         },
         {1},
         1,
         310},
        {"swipe to discover",
         [&] {
             // 600 over a width of 300 is page 2, which differs from the selected page 1, so its
             // index is added to the history.
             pages->setContentOffset(QPointF(600, 0));
             pager.scrollViewDidEndDecelerating(pages);
         },
         {1, 2},
         2,
         600},
        {"tap the square title",
         [&] { bar->buttonAt(0)->sendActionsForControlEvents(platform::Control::TouchUpInside); },
         {1, 2, 0},
         0,
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The steps share one pager and must run in this order, since each starts from the page
        // the previous one selected.
        step.act();
        EXPECT_EQ(heard.pages, step.heard);
        EXPECT_EQ(bar->selectedIndex(), step.selected);
        EXPECT_EQ(pages->contentOffset().x(), step.offset);
        // All three titles are checked, so a title that kept the theme colour after losing the
        // selection would fail.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bar->buttonAt(i)->titleColorForState(platform::Button::StateNormal),
                      i == step.selected ? theme : grey);
        }
    }
}

// A tap on the sort header reports the order it shows and changes nothing itself.
TEST_F(PagerTest, TheSortHeaderReportsItsOrder) {
    TLSortTypeHeaderView header(QRectF(0, 0, 320, 44));
    Heard heard;
    header.setDelegate(&heard);
    EXPECT_EQ(header.sortTypeLalel()->text(), utf8("按时间"));
    // The label is 64 wide and centred: (320 - 64) / 2 = 128.
    EXPECT_EQ(header.sortTypeLalel()->frame(), QRectF(128, 0, 64, 44));
    // The line is 0.25 high and sits on the bottom edge: 44 - 0.25 = 43.75.
    EXPECT_EQ(header.bottomLineView()->frame(), QRectF(0, 43.75, 320, 0.25));
    // The header only reports the current type, 0. Its owner decides on the new order and hands it
    // back through setCurrentType(), which is what changes the text.
    header.changeSortType();
    EXPECT_EQ(heard.clicks, std::vector<int>{0});
    EXPECT_EQ(header.sortTypeLalel()->text(), utf8("按时间"));
    header.setCurrentType(1);
    EXPECT_EQ(header.sortTypeLalel()->text(), utf8("按热度"));
    // 7 shows the same text as 1 but is stored as given, so the next tap reports 7 and not 1.
    header.setCurrentType(7);
    EXPECT_EQ(header.sortTypeLalel()->text(), utf8("按热度"));
    header.changeSortType();
    // The extra parentheses are needed: without them the macro would take the comma inside the
    // braces for one between its own arguments.
    EXPECT_EQ(heard.clicks, (std::vector<int>{0, 7}));
}

class RecommendTest : public TimelineTest {
protected:
    // Returns once the friends list and the first recommendation check are both answered, so that
    // replies a test queues afterwards are not used up by the opening load. EXPECT_TRUE is used
    // because gtest's fatal assertions cannot stand in a function that returns a value.
    std::unique_ptr<Shown> showTimeline() {
        auto* list = new HomeTimelineViewController(
            {}, QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
            QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
        auto shown = std::make_unique<Shown>(list);
        EXPECT_TRUE(shown->friendsAnswered());
        recommendAnswered(list);
        return shown;
    }
    // Loading the users takes up to two requests: the DAO's check, then the list's own request for
    // the users to show. Both have to be idle, since the DAO is already done while the second one
    // runs.
    static void recommendAnswered(HomeTimelineViewController* list) {
        EXPECT_TRUE(testsupport::waitUntil(
            [list] {
                return !list->recommendUserDao()->loadingData() && !list->recommendUserRequest();
            },
            15000));
        settle();
    }
    // Builds the reply for the check and for the users alike. "unfollow_count" is simply the
    // number of entries, followed or not, so a reply holding only a followed user still says 1.
    static QString usersReply(const QVariantList& users) {
        return QString::fromUtf8(
            platform::Json::serialize(QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                                                  {QStringLiteral("users"), users},
                                                  {QStringLiteral("unfollow_count"), users.size()}})
                .value);
    }
    // The nick goes into both name fields. Whether the reader follows the user sits one level
    // deeper, inside "relation_with_current_user".
    static QVariantMap userDict(qint64 id, const char* nick, bool following) {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), utf8(nick)},
                {QStringLiteral("qv_user_name"), utf8(nick)},
                {QStringLiteral("relation_with_current_user"),
                 QVariantMap{{QStringLiteral("following"), following}}}};
    }
};

// The header shows the recommended users not followed yet; none left empties it, and an empty
// users reply keeps those shown. The header shows over posts only.
TEST_F(RecommendTest, TheHeaderShowsUsersNotFollowedYet) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    // One post of the reader's own gives the friends page something to show, because the header
    // appears over posts only.
    addPosts(me, 1);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    // The cases run in order on one list, and each starts from what the previous one left. The
    // second expects "ann" and "cy" only because the first put them there.
    struct Case {
        const char* name;
        QString check; // the "count" 1 reply
        QString users; // the users reply; empty: none asked
        QStringList shows;
    };
    const Case cases[] = {
        {"two of three unfollowed",
         usersReply({userDict(1, "a", false)}),
         usersReply(
             {userDict(11, "ann", false), userDict(12, "bob", true), userDict(13, "cy", false)}),
         {QStringLiteral("ann"), QStringLiteral("cy")}},
        {"an empty users reply keeps them",
         usersReply({userDict(1, "a", false)}),
         usersReply({}),
         {QStringLiteral("ann"), QStringLiteral("cy")}},
        {"everyone followed",
         usersReply({userDict(1, "a", false)}),
         usersReply({userDict(12, "bob", true)}),
         {}},
        {"none left",
         QStringLiteral("{\"code\":\"0\",\"users\":[],\"unfollow_count\":0}"),
         QString(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The queued replies are used in order, the first for the check and the second for the
        // users.
        fault(QStringLiteral("/users/recommend_user"), QStringLiteral("body"), c.check);
        // A check that finds nobody left is not followed by a users request. A reply queued for it
        // would stay in the queue and answer a later call, so none is added.
        if (!c.users.isEmpty()) {
            fault(QStringLiteral("/users/recommend_user"), QStringLiteral("body"), c.users);
        }
        server().clearRequestLog();
        list->recommendUserDao()->fetchData();
        recommendAnswered(list);
        // Two requests when the check finds someone to follow, one when it does not.
        EXPECT_EQ(requestsTo(QStringLiteral("/users/recommend_user")).size(),
                  c.users.isEmpty() ? 1 : 2);
        QStringList shownNames;
        for (const auto& user : list->circleFriendsHeadView()->userArray()) {
            shownNames << user->nickName();
        }
        EXPECT_EQ(shownNames, c.shows);
        // The header view stays in place as the table's header even with no users. What disappears
        // is its top container, checked on the next line.
        EXPECT_EQ(list->tableViewTwo()->tableHeaderView(), list->circleFriendsHeadView());
        EXPECT_EQ(list->circleFriendsHeadView()->showTopViewContainer(), !c.shows.isEmpty());
    }
    // A failed check changes nothing.
    fault(QStringLiteral("/users/recommend_user"), QStringLiteral("code"), QStringLiteral("5"));
    list->recommendUserDao()->fetchData();
    recommendAnswered(list);
    EXPECT_TRUE(list->circleFriendsHeadView()->userArray().empty());
}

// Following and unfollowing from the header, a visitor's tap, a failed unfollow, and a follow
// that makes the next friends refresh replace the list.
TEST_F(RecommendTest, FollowFromTheHeader) {
    const QString me = name(QStringLiteral("me"));
    const QString other = name(QStringLiteral("other"));
    // Made before the reader's own post, and so the older of the two. That matters for the refresh
    // after the follow.
    const QStringList theirs = addPosts(other, 1);
    signIn(me);
    addPosts(me, 1);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    // The dictionary says nothing about a relation, and the first click below follows the user, so
    // a missing relation counts as not followed.
    auto user = RXUser::initWithUserInfoDict(
        {{QStringLiteral("id"), userID(other)}, {QStringLiteral("name"), other}});
    platform::Button button;
    Posts followed(kDidFollowUserNotification);
    Posts unfollowed(kDidUnfollowUserNotification);

    // One method serves both directions. The three clicks on this button and user are a follow, an
    // unfollow that is refused, and an unfollow that succeeds.
    list->userButtonCellClickFocusButton(&button, user);
    // request() covers the follow call. The friends refresh that it sets off is waited for
    // separately below.
    ASSERT_TRUE(testsupport::waitUntil([list] { return !list->request(); }, 15000));
    EXPECT_TRUE(button.isSelected());
    EXPECT_TRUE(user->isFollowing());
    ASSERT_EQ(followed.received.size(), 1u);
    // The notification carries the user's id under this key, so a listener can tell who was
    // followed.
    EXPECT_EQ(followed.received[0]
                  .userInfo.value(QString::fromLatin1(kFollowingChangedUserIDKey))
                  .toLongLong(),
              user->userID());
    // The list heard it too: the friends list is replaced with the followed user's posts in it.
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_TRUE(guidsOf(list->allTweets()).contains(theirs[0]));
    // A refresh with a "since_guid" would ask only for posts after the newest one shown, and the
    // followed user's post is older than that. Asking without it replaces the list and brings the
    // post in.
    EXPECT_FALSE(
        requestsTo(QStringLiteral("/entities")).last().contains(QStringLiteral("since_guid")));

    // The refused unfollow must leave things as they were: the button selected and enabled for
    // another try, the user still followed, and no notification posted.
    fault(QStringLiteral("/follows/unfollow"), QStringLiteral("code"), QStringLiteral("5"));
    list->userButtonCellClickFocusButton(&button, user);
    ASSERT_TRUE(testsupport::waitUntil([list] { return !list->request(); }, 15000));
    EXPECT_EQ(hudText(), utf8("取消关注失败，请稍后重试"));
    EXPECT_TRUE(button.isSelected());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(user->isFollowing());
    EXPECT_TRUE(unfollowed.received.empty());

    // The queued fault was used up by the click before, so the same click now reaches the server's
    // normal answer.
    list->userButtonCellClickFocusButton(&button, user);
    ASSERT_TRUE(testsupport::waitUntil([list] { return !list->request(); }, 15000));
    EXPECT_FALSE(button.isSelected());
    EXPECT_FALSE(user->isFollowing());
    EXPECT_EQ(unfollowed.received.size(), 1u);
    // The unfollow sets off a friends refresh as well. It is waited for here so that it does not
    // run on into the visitor's part.
    ASSERT_TRUE(shown->friendsAnswered());

    signIn(QString());
    // The log still holds the first follow call, which would spoil the check that a visitor sends
    // none.
    server().clearRequestLog();
    Posts needLogin(QVMsgUserNeedLogin);
    list->userButtonCellClickFocusButton(&button, user);
    EXPECT_EQ(hudText(), utf8("关注请先登录Quiva阅读账号"));
    EXPECT_EQ(needLogin.received.size(), 1u);
    // Leaves time for a request sent by mistake to reach the log before it is found empty.
    settle(200);
    EXPECT_TRUE(requestsTo(QStringLiteral("/follows/follow")).isEmpty());
}

// Follow-all follows the header's users in one request; "全部" opens the full list.
TEST_F(RecommendTest, FollowAllAndTheFullList) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    // These are ids of users made on the store server. Only the recommendation replies are faked;
    // the follow itself goes to the server with real ids.
    const qint64 a = userID(name(QStringLiteral("a")));
    const qint64 b = userID(name(QStringLiteral("b")));
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    // The check's reply names one user and the next reply names two. The size of 2 below shows
    // that the header is filled from the second.
    fault(QStringLiteral("/users/recommend_user"), QStringLiteral("body"),
          usersReply({userDict(a, "a", false)}));
    fault(QStringLiteral("/users/recommend_user"), QStringLiteral("body"),
          usersReply({userDict(a, "a", false), userDict(b, "b", false)}));
    list->recommendUserDao()->fetchData();
    recommendAnswered(list);
    ASSERT_EQ(list->usersArray().size(), 2u);
    server().clearRequestLog();
    // The tap is simulated by calling the delegate method directly, with null in place of the
    // button.
    list->circleFriendsHeadViewDidClickOneKeyAttentionBtn(nullptr);
    ASSERT_TRUE(testsupport::waitUntil(
        [this] { return !requestsTo(QStringLiteral("/follows/follow")).isEmpty(); }, 10000));
    // One request carries all the ids, joined by a comma in the order the header shows them.
    EXPECT_EQ(
        requestsTo(QStringLiteral("/follows/follow"))[0].value(QStringLiteral("ids")).toString(),
        QStringLiteral("%1,%2").arg(a).arg(b));

    list->userButtonCellClickFindMoreUsers();
    settle(500);
    ASSERT_TRUE(list->usersVC());
    EXPECT_EQ(list->usersVC()->title(), utf8("推荐列表"));
    // The full list loads from the same path as the header's users.
    EXPECT_EQ(list->usersVC()->updateURI(), QStringLiteral("/users/recommend_user"));
}

} // namespace pagerandrecommendtest
