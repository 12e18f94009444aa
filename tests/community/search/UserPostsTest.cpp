// One user's posts list against the store server: the first load names the owner, pulling
// and scrolling send the paging guids, an owner without id and pin sends neither, empty and
// refused answers, the empty state's way to the community tab, and a visitor sending nothing.

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/community/feed/RightSlideTweetsVC.h"
#include "src/data/RXTweetInfo.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"

#include "tests/community/lists/ListsTestSupport.h"

namespace userpoststest {

using liststest::settle;

// Hosts the list in a key window so that it appears and lays out as a screen does. Each test
// builds it after signing in, because showing the page is what starts the first load.
struct ShownPosts {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // This struct does not delete the page. The QPointer turns null if the page is destroyed
    // elsewhere, and answered() tests for that before using it.
    QPointer<RightSlideTweetsVC> page;
    explicit ShownPosts(RightSlideTweetsVC* list)
        : page(list) {
        window->setRootViewController(new NKNavigationController(list, window.get()));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~ShownPosts() {
        // dismiss() is static, so the message is not tied to this window, and one left showing
        // could be read by a later test. The wait runs while the window still exists, since
        // members are destroyed after the destructor's body.
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    // Waits up to 15 seconds for the page to have no request pending. This also holds when no
    // request was started, so a test that expects a load first waits for its posts or for the
    // logged call. It fails when the page is gone.
    bool answered() {
        return testsupport::waitUntil([this] { return page && !page->request(); }, 15000);
    }
};

// An id of 0 with an empty pin makes an owner named by neither. The pin is read as Latin-1, so
// keep it to ASCII.
std::shared_ptr<RXUser> owner(qint64 id, const char* pin) {
    auto user = RXUser::initWithUserID(id);
    user->setUserPin(QString::fromLatin1(pin));
    return user;
}

RightSlideTweetsVC* postsPage(const char* path, const char* title,
                              const std::shared_ptr<RXUser>& user) {
    // The same path is passed for both path arguments. The owner is set before the page is shown,
    // because the first load already sends the owner's id and pin.
    auto* page = new RightSlideTweetsVC({}, QString::fromLatin1(path), QString::fromLatin1(path));
    page->setTitle(QString::fromUtf8(title));
    page->setTweetOwner(user);
    return page;
}

class UserPostsTest : public liststest::ListsTest {};

TEST_F(UserPostsTest, FirstLoadNamesTheOwnerAndPagingSendsTheGuids) {
    signIn(name(QStringLiteral("me")));
    ShownPosts shown(
        postsPage(RightSlideTweetsVC::kUserTweetsPath, "随便说说", owner(2001, "linqiu")));
    // The posts are waited for before the request: answered() alone would also pass before the
    // load had begun.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown.page->allTweets().empty(); }, 15000));
    ASSERT_TRUE(shown.answered());
    QList<QVariantMap> asked = requestsTo(QStringLiteral("/users/user_tweets"));
    // Showing the page must cost one request, not one for creation and another for appearance.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("count")).toString(), u"30");
    EXPECT_EQ(asked[0].value(QStringLiteral("user_id")).toString(), u"2001");
    // The owner's pin travels as "name" and the id as "user_id", so owner(2001, "linqiu") gives
    // "2001" and "linqiu".
    EXPECT_EQ(asked[0].value(QStringLiteral("name")).toString(), u"linqiu");
    EXPECT_FALSE(asked[0].contains(QStringLiteral("since_guid")));
    // The front post is the newest and the back one the oldest. Both guids are copied before
    // paging, so the checks below compare with the list as the first load left it.
    const QString newest = shown.page->allTweets().front()->guid();
    const QString oldest = shown.page->allTweets().back()->guid();
    const std::size_t count = shown.page->allTweets().size();

    // A pull asks for posts after the newest one shown. Nothing newer exists, so an unchanged
    // count shows that the answer neither cleared the list nor added a post twice.
    platform::PullToRefresh::of(shown.page->tableViewTwo())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    asked = requestsTo(QStringLiteral("/users/user_tweets"));
    // The log still holds the first load, so the latest entry is the one to look at.
    EXPECT_EQ(asked.last().value(QStringLiteral("since_guid")).toString(), newest);
    EXPECT_EQ(shown.page->allTweets().size(), count);

    // The end of the list: the posts before the oldest; there are none, nothing changes.
    platform::InfiniteScroll::of(shown.page->tableViewTwo())->triggerInfiniteScrolling();
    ASSERT_TRUE(shown.answered());
    asked = requestsTo(QStringLiteral("/users/user_tweets"));
    EXPECT_EQ(asked.last().value(QStringLiteral("before_guid")).toString(), oldest);
    EXPECT_EQ(shown.page->allTweets().size(), count);
    // The control has to return to Stopped even though no post was added, or its spinner would go
    // on after the answer.
    EXPECT_EQ(platform::InfiniteScroll::of(shown.page->tableViewTwo())->state(),
              platform::InfiniteScroll::State::Stopped);
}

TEST_F(UserPostsTest, AnEmptyListShowsNothingYetAndItsButtonGoesToTheCommunityTab) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    // The reader's own reviews, named by neither id nor pin: no owner fields, none found.
    ShownPosts shown(postsPage(RightSlideTweetsVC::kReviewsPath, "书评", owner(0, "")));
    // An empty answer leaves no posts to wait for, so the request log is what shows that the load
    // went out.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !requestsTo(QStringLiteral("/users/public_bookcomments")).isEmpty(); },
        15000));
    ASSERT_TRUE(shown.answered());
    const QVariantMap asked = requestsTo(QStringLiteral("/users/public_bookcomments")).first();
    EXPECT_FALSE(asked.contains(QStringLiteral("user_id")));
    EXPECT_FALSE(asked.contains(QStringLiteral("name")));
    platform::TableView* table = shown.page->tableViewTwo();
    // The empty state is the footer of section 0, stretched to the table's full height while there
    // are no rows.
    EXPECT_EQ(table->rectForFooterInSection(0).height(), table->bounds().height());
    auto* footer = qobject_cast<ResultSectionView*>(table->footerViewForSection(0));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->descriptionLb()->text(), QString::fromUtf8("暂无书评"));
    EXPECT_EQ(footer->redBtn()->titleForState(platform::Control::StateNormal),
              QString::fromUtf8("去社区逛逛吧"));

    // The listener exists before the tap, so that it is in place when the button posts its
    // notification.
    liststest::Posts toTimeline(RXWillOpenTimelineNotification);
    footer->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(toTimeline.received.size(), 1u);
    settle(1000);
}

TEST_F(UserPostsTest, ARefusalIsSilentAndAVisitorSendsNothingUntilPulling) {
    // An empty name means nobody is logged in.
    signIn(QString());
    ShownPosts shown(
        postsPage(RightSlideTweetsVC::kUserTweetsPath, "随便说说", owner(2001, "linqiu")));
    // There is no event to wait for when no request is expected, so a fixed time passes before the
    // log is checked.
    settle(500);
    EXPECT_TRUE(requestsTo(QStringLiteral("/users/user_tweets")).isEmpty());

    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/users/user_tweets")},
                                     {QStringLiteral("kind"), QStringLiteral("code")},
                                     {QStringLiteral("code"), QStringLiteral("403")}}));
    // Unlike showing the page, a pull does send the request for a visitor, and the queued fault
    // answers it.
    platform::PullToRefresh::of(shown.page->tableViewTwo())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    // Code 403 leaves no message, while code 7 further down shows one, so the page tells the two
    // refusals apart by code.
    EXPECT_EQ(liststest::hudText(), QString());
    EXPECT_TRUE(shown.page->allTweets().empty());

    // Another failure shows a message (once the control is back from its first pull).
    settle(1000);
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/users/user_tweets")},
                                     {QStringLiteral("kind"), QStringLiteral("code")},
                                     {QStringLiteral("code"), QStringLiteral("7")},
                                     {QStringLiteral("message"), QStringLiteral("broken")}}));
    platform::PullToRefresh::of(shown.page->tableViewTwo())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    // The text is a fixed prefix followed by the server's own "message" field, here "broken".
    EXPECT_EQ(liststest::hudText(), QStringLiteral("Update newest tweets err:broken"));
}

} // namespace userpoststest
