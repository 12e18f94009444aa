// The friends list of the timeline against the store server: refresh and merge, load-more,
// one request at a time, follows, refused and dropped replies, a visitor, the app-wide events
// the list answers, a login of the same or another account, and the cache across a restart.

#include "tests/community/timeline/TimelineTestSupport.h"

#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/people/UserRecommendsVC.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/data/RXDBManager.h"
#include "src/data/TweetDraftInfo.h"
#include "src/net/ServerReply.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QFileInfo>

namespace timelinelisttest {

using namespace timelinetest;

class TimelineListTest : public TimelineTest {
protected:
    // The plain timeline of the signed-in reader, shown, with its first refresh answered.
    std::unique_ptr<Shown> showTimeline(HomeTimelineViewController::Tweets cached = {}) {
        auto* list = new HomeTimelineViewController(
            std::move(cached), QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
            QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
        auto shown = std::make_unique<Shown>(list);
        EXPECT_TRUE(shown->friendsAnswered());
        settle();
        return shown;
    }

    // A reply of the timeline holding these entries as the server answers them.
    QString timelineReply(const QStringList& guids, const QVariantMap& changes = {}) {
        QVariantList entities;
        for (const QString& guid : guids) {
            QVariantMap object = entity(guid);
            object.remove(QStringLiteral("code"));
            object.remove(QStringLiteral("message"));
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                object.insert(it.key(), it.value());
            }
            entities.append(object);
        }
        return QString::fromUtf8(
            platform::Json::serialize(
                QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                            {QStringLiteral("entities"), entities},
                            {QStringLiteral("since_guid"), guids.value(0)},
                            {QStringLiteral("before_guid"), guids.value(guids.size() - 1)}})
                .value);
    }
};

// A refresh with a full page (30 while logged in) replaces the list; a shorter one goes in
// front of the posts shown.
TEST_F(TimelineListTest, RefreshReplacesAFullPageAndMergesAShorterOne) {
    struct Case {
        int newer;
        bool replaces;
    };
    for (const Case& c : {Case{30, true}, Case{29, false}}) {
        SCOPED_TRACE(c.newer);
        const QString me = name(QStringLiteral("me%1").arg(c.newer));
        signIn(me);
        const QStringList old = addPosts(me, 3);
        auto shown = showTimeline();
        ASSERT_EQ(guidsOf(shown->list->allTweets()), old);
        const QStringList newer = addPosts(me, c.newer);
        server().clearRequestLog();
        shown->list->triggerRefresh(shown->list->tableViewTwo());
        ASSERT_TRUE(shown->friendsAnswered());
        const QList<QVariantMap> sent = requestsTo(QStringLiteral("/entities"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value(QStringLiteral("since_guid")).toString(), old.first());
        EXPECT_EQ(sent[0].value(QStringLiteral("count")).toString(), QStringLiteral("30"));
        EXPECT_EQ(guidsOf(shown->list->allTweets()), c.replaces ? newer : newer + old);
        EXPECT_EQ(shown->list->sinceGuid(), newer.first());
    }
}

// A post the reply brings again is listed once, where the reply puts it, as the reply has it.
TEST_F(TimelineListTest, ARepeatedGuidIsListedOnceInItsNewVersion) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList old = addPosts(me, 3);
    auto shown = showTimeline();
    const auto before = shown->list->allTweets()[1];
    const QStringList fresh = addPosts(me, 1);
    fault(QStringLiteral("/entities"), QStringLiteral("body"),
          timelineReply({fresh[0], old[1]}, {{QStringLiteral("comments_count"), 7}}));
    shown->list->triggerRefresh(shown->list->tableViewTwo());
    ASSERT_TRUE(shown->friendsAnswered());
    const auto& tweets = shown->list->allTweets();
    EXPECT_EQ(guidsOf(tweets), (QStringList{fresh[0], old[1], old[0], old[2]}));
    EXPECT_EQ(tweets[1]->commentsNum(), 7);
    EXPECT_NE(tweets[1], before);
    EXPECT_EQ(shown->list->tableViewTwo()->numberOfRows(0), 4);
}

// The paging keys: a refresh's empty "since_guid" keeps the one known, its "before_guid"
// counts only for a list that was empty, and a load-more appends without de-duplication.
TEST_F(TimelineListTest, PagingKeysAndLoadMore) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList oldest = addPosts(me, 2);
    const QStringList old = addPosts(me, 30);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    EXPECT_EQ(list->sinceGuid(), old.first());
    EXPECT_EQ(list->beforeGuid(), old.last());

    fault(QStringLiteral("/entities"), QStringLiteral("body"),
          QStringLiteral("{\"code\":\"0\",\"entities\":[],\"since_guid\":\"\","
                         "\"before_guid\":\"elsewhere\"}"));
    list->triggerRefresh(list->tableViewTwo());
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_EQ(list->sinceGuid(), old.first());
    EXPECT_EQ(list->beforeGuid(), old.last());
    EXPECT_EQ(list->allTweets().size(), 30u);

    server().clearRequestLog();
    platform::InfiniteScroll::of(list->tableViewTwo())->triggerInfiniteScrolling();
    ASSERT_TRUE(shown->friendsAnswered());
    const QList<QVariantMap> sent = requestsTo(QStringLiteral("/entities"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(QStringLiteral("before_guid")).toString(), old.last());
    EXPECT_FALSE(sent[0].contains(QStringLiteral("since_guid")));
    EXPECT_EQ(guidsOf(list->allTweets()), old + oldest);
    EXPECT_EQ(list->beforeGuid(), oldest.last());

    // Nothing older: the spinner stops and the list stays.
    list->loadMore(list->beforeGuid());
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_EQ(list->allTweets().size(), 32u);
}

// One friends request at a time: a refresh while a load-more runs is ignored; a load-more
// while a refresh runs replaces it, and the refresh's reply never lands.
TEST_F(TimelineListTest, RefreshWaitsForLoadMoreAndLoadMoreCancelsRefresh) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList oldest = addPosts(me, 1);
    const QStringList old = addPosts(me, 30);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;

    fault(QStringLiteral("/entities"), QStringLiteral("hold"));
    list->loadMore(list->beforeGuid());
    const auto loading = list->circleFriendsRequest();
    ASSERT_TRUE(loading);
    list->updateNewest(list->sinceGuid());
    EXPECT_EQ(list->circleFriendsRequest(), loading);
    ASSERT_TRUE(testsupport::waitUntil([] { return server().releaseHeld() > 0; }, 10000));
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_EQ(guidsOf(list->allTweets()), old + oldest);

    const QStringList newer = addPosts(me, 2);
    fault(QStringLiteral("/entities"), QStringLiteral("hold"));
    list->updateNewest(list->sinceGuid());
    const auto refreshing = list->circleFriendsRequest();
    ASSERT_TRUE(refreshing);
    list->loadMore(list->beforeGuid());
    EXPECT_NE(list->circleFriendsRequest(), refreshing);
    EXPECT_FALSE(refreshing->isRunning());
    // The server answers one request at a time: the held refresh goes first.
    ASSERT_TRUE(testsupport::waitUntil([] { return server().releaseHeld() > 0; }, 10000));
    ASSERT_TRUE(shown->friendsAnswered());
    settle(100);
    EXPECT_FALSE(list->allTweets().empty());
    EXPECT_FALSE(guidsOf(list->allTweets()).contains(newer.first()));
}

// A follow or unfollow anywhere refreshes without "since_guid" and shows only what returns.
TEST_F(TimelineListTest, AFollowRefreshesTheWholeList) {
    for (const char* notification : {kDidFollowUserNotification, kDidUnfollowUserNotification}) {
        SCOPED_TRACE(notification);
        const QString me = name(QString::fromLatin1(notification).left(9).replace(' ', '_'));
        signIn(me);
        addPosts(me, 2);
        auto shown = showTimeline();
        HomeTimelineViewController* list = shown->list;
        const QStringList kept = addPosts(me, 1);
        fault(QStringLiteral("/entities"), QStringLiteral("body"), timelineReply(kept));
        server().clearRequestLog();
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(notification));
        EXPECT_TRUE(list->nextUpdateReplaceAll());
        ASSERT_TRUE(shown->friendsAnswered());
        const QList<QVariantMap> sent = requestsTo(QStringLiteral("/entities"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_FALSE(sent[0].contains(QStringLiteral("since_guid")));
        EXPECT_EQ(guidsOf(list->allTweets()), kept);
        EXPECT_FALSE(list->nextUpdateReplaceAll());
    }
}

// Failed replies leave the list and its cache as they were; only a load-more that fails with
// another code than 403 says so.
TEST_F(TimelineListTest, FailuresLeaveTheListAsItWas) {
    struct Case {
        const char* kind;
        const char* value;
        bool loadMore;
        const char* hud;
    };
    const Case cases[] = {
        {"code", "403", true, ""},  {"code", "403", false, ""},
        {"nonjson", "", false, ""}, {"drop", "", false, ""},
        {"code", "5", false, ""},   {"code", "5", true, "Load more tweets err:"},
        {"nonjson", "", true, ""},
    };
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList old = addPosts(me, 3);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    list->saveToCached();
    const QString since = list->sinceGuid();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.value + (c.loadMore ? " load-more" : " refresh"));
        platform::ProgressHud::dismiss();
        settle(1000);
        fault(QStringLiteral("/entities"), QString::fromLatin1(c.kind),
              QString::fromLatin1(c.value));
        if (c.loadMore) {
            list->loadMore(list->beforeGuid());
        } else {
            list->updateNewest(list->sinceGuid());
        }
        ASSERT_TRUE(shown->friendsAnswered());
        settle();
        EXPECT_EQ(guidsOf(list->allTweets()), old);
        EXPECT_EQ(list->sinceGuid(), since);
        if (QByteArray(c.hud).isEmpty()) {
            EXPECT_TRUE(hudText().isEmpty()) << hudText().toStdString();
        } else {
            EXPECT_TRUE(hudText().startsWith(utf8(c.hud))) << hudText().toStdString();
        }
        EXPECT_EQ(guidsOf(RXDBManager::sharedInstance().cachedFriendTweets()), old);
    }
}

// A visitor's pulls send nothing and show the logged-out footer; the page size reads 2.
TEST_F(TimelineListTest, AVisitorSendsNothing) {
    signIn(QString());
    auto* list = new HomeTimelineViewController(
        {}, QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
        QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
    Shown shown(list);
    list->triggerRefresh(list->tableViewTwo());
    platform::InfiniteScroll::of(list->tableViewTwo())->triggerInfiniteScrolling();
    list->triggerRefresh(list->tableViewOne());
    settle(500);
    EXPECT_TRUE(requestsTo(QStringLiteral("/entities")).isEmpty());
    EXPECT_TRUE(requestsTo(QStringLiteral("/users/recommend_user")).isEmpty());
    EXPECT_EQ(list->pageCount(), 2);
    EXPECT_EQ(list->tableViewTwo()->tableFooterView(), list->notLoginViewTwo());
    EXPECT_EQ(list->tableViewOne()->tableFooterView(), list->notLoginViewOne());
    EXPECT_EQ(list->tableViewTwo()->tableHeaderView(), nullptr);

    Posts needLogin(QVMsgUserNeedLogin);
    list->onTapLoginBtn();
    EXPECT_EQ(needLogin.received.size(), 1u);
}

// The state footers of the friends table.
TEST_F(TimelineListTest, StateFootersOfTheFriendsTable) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    EXPECT_EQ(list->tableViewTwo()->tableFooterView(), list->notDataViewTwo());
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    list->tableViewTwoReload();
    EXPECT_EQ(list->tableViewTwo()->tableFooterView(), list->notInternetViewTwo());

    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    const QStringList posts = addPosts(me, 2);
    list->triggerRefresh(list->tableViewTwo());
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_EQ(list->tableViewTwo()->tableFooterView(), nullptr);
    EXPECT_EQ(list->tableViewTwo()->tableHeaderView(), list->circleFriendsHeadView());
    // Without a network the posts shown stay, without a footer.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    list->tableViewTwoReload();
    EXPECT_EQ(list->tableViewTwo()->tableFooterView(), nullptr);
    EXPECT_EQ(guidsOf(list->allTweets()), posts);
}

// The app-wide events the list answers.
TEST_F(TimelineListTest, NotificationsKeepTheListUpToDate) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 3);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();

    // A deleted post leaves; an unknown guid changes nothing.
    center.post(QString::fromLatin1(kDidDeleteSingleTweetNotification), {},
                {{QString::fromLatin1(kDidDeleteSingleTweetGuidKey), QStringLiteral("nothing")}});
    EXPECT_EQ(list->tweetIdxWithGuid(QStringLiteral("nothing")), -1);
    center.post(QString::fromLatin1(kDidDeleteSingleTweetNotification), {},
                {{QString::fromLatin1(kDidDeleteSingleTweetGuidKey), posts[1]}});
    EXPECT_EQ(guidsOf(list->allTweets()), (QStringList{posts[0], posts[2]}));
    EXPECT_EQ(list->tableViewTwo()->numberOfRows(0), 2);

    // A reloaded post gives the listed one its counters and flags.
    auto fresh = RXTweetInfo::initWithDict(entity(posts[0]));
    ASSERT_TRUE(fresh);
    fresh->setCommentsNum(12);
    fresh->setRecommendNum(4);
    fresh->setForwardNum(2);
    fresh->setIsRecommendedByMyself(true);
    fresh->setIsDeleted(true);
    center.post(
        QString::fromLatin1(kRXTweetInfoNeedUpdateNotification), {},
        {{QString::fromLatin1(kRXTweetInfoNeedUpdateTweetKey), QVariant::fromValue(fresh)}});
    const auto listed = list->allTweets()[0];
    EXPECT_NE(listed, fresh);
    EXPECT_EQ(listed->commentsNum(), 12);
    EXPECT_EQ(listed->recommendNum(), 4);
    EXPECT_EQ(listed->forwardNum(), 2);
    EXPECT_TRUE(listed->isRecommendedByMyself());
    EXPECT_TRUE(listed->isDeleted());

    // The refresh request of the full recommendations re-activates the friends page.
    server().clearRequestLog();
    center.post(QString::fromLatin1(RXHomeLineNeedRefreshNotification));
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_EQ(requestsTo(QStringLiteral("/entities")).size(), 1);
    EXPECT_FALSE(list->hasNew());

    // Clearing the caches drops the posts and the paging keys.
    center.post(QString::fromLatin1(kWantToClearAllTweetsNotification));
    EXPECT_TRUE(list->allTweets().empty());
    EXPECT_TRUE(list->sinceGuid().isEmpty());
    EXPECT_TRUE(list->beforeGuid().isEmpty());
    EXPECT_EQ(list->tableViewTwo()->tableFooterView(), list->notDataViewTwo());
}

// A login of the same account keeps the drafts it was told are saved; another account's login
// wipes them, the recent mentions and the cached timeline. Both start with empty lists.
TEST_F(TimelineListTest, LoginOfTheSameOrAnotherAccount) {
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another account" : "the same account");
        const QString me = name(another ? QStringLiteral("a") : QStringLiteral("s"));
        signIn(me);
        addPosts(me, 2);
        auto shown = showTimeline();
        HomeTimelineViewController* list = shown->list;
        // The login that started the session.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgUserLoginSuccess));
        list->triggerRefresh(list->tableViewTwo());
        ASSERT_TRUE(shown->friendsAnswered());
        ASSERT_FALSE(list->allTweets().empty());
        list->saveToCached();
        RXDBManager& db = RXDBManager::sharedInstance();
        db.saveTweetDraftToDisk(std::make_shared<TweetDraftInfo>());
        db.addRecentMentionUser(RXUser::initWithUserID(77));

        signIn(another ? name(QStringLiteral("other")) : me);
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgUserLoginSuccess));
        EXPECT_TRUE(list->allTweets().empty());
        EXPECT_TRUE(list->allSquareTweets().empty());
        EXPECT_TRUE(list->usersArray().empty());
        EXPECT_TRUE(list->sinceGuid().isEmpty());
        EXPECT_EQ(db.cachedTweetDrafts().size(), another ? 0u : 1u);
        EXPECT_EQ(db.cachedRecentMentions().size(), another ? 0u : 1u);
        EXPECT_EQ(db.cachedFriendTweets().empty(), another);
        EXPECT_EQ(db.timelineSinceGuid().isEmpty(), another);
        // The friends page refreshes when it shows next.
        list->tapTimelineToolBarWithButtonIndex(HomeTimelineViewController::kFriendsPage);
        ASSERT_TRUE(shown->friendsAnswered());
        EXPECT_EQ(list->allTweets().empty(), another);
        db.deleteAllTweetDrafts();
    }
}

// The posts and paging keys outlive the list: saved when the app goes to the background (a
// quit passes through it) and when the timeline disappears, read by the next one.
TEST_F(TimelineListTest, TheCacheOutlivesARestart) {
    struct Case {
        const char* name;
        std::function<void(Shown&)> leave;
    };
    const Case cases[] = {
        {"a quit", [](Shown&) { platform::EventInjector::terminate(); }},
        {"the list disappearing",
         [](Shown& shown) {
             shown.list->navigationController()->pushViewController(new platform::ViewController(),
                                                                    false);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Application::install(std::make_unique<platform::Application>());
        platform::EventInjector::launch();
        const QString me = name(QStringLiteral("r%1").arg(n++));
        signIn(me);
        const QStringList posts = addPosts(me, 3);
        QString since;
        {
            auto shown = showTimeline();
            ASSERT_EQ(guidsOf(shown->list->allTweets()), posts);
            since = shown->list->sinceGuid();
            RXDBManager::sharedInstance().clearAllFriendTweetsCashe();
            RXDBManager::sharedInstance().clearTimelineGuid();
            c.leave(*shown);
            settle();
        }
        RXDBManager::resetSharedInstance();
        RXDBManager& db = RXDBManager::sharedInstance();
        const auto cached = db.cachedFriendTweets();
        EXPECT_EQ(guidsOf(cached), posts);
        auto* again = new HomeTimelineViewController(
            cached, QString::fromLatin1(HomeTimelineViewController::kEntitiesPath),
            QString::fromLatin1(HomeTimelineViewController::kEntitiesPath));
        again->loadViewIfNeeded();
        EXPECT_EQ(again->sinceGuid(), since);
        EXPECT_EQ(guidsOf(again->allTweets()), posts);
        delete again;
    }
}

// Rows: one per post with the height of its kind; a tapped post opens its detail.
TEST_F(TimelineListTest, RowsAndSelection) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 2);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    platform::TableView* table = list->tableViewTwo();
    ASSERT_EQ(table->numberOfRows(0), 2);
    const auto first = list->allTweets()[0];
    EXPECT_DOUBLE_EQ(table->rectForRow(platform::IndexPath(0, 0)).height(),
                     HomeTimelineViewController::generateCellHeightWith(first, table, 0));
    list->didSelectRow(table, platform::IndexPath(0, 0));
    EXPECT_EQ(list->selectedtTweet(), first);
}

} // namespace timelinelisttest

namespace timelinelisttest {

// A list of another kind that answers the three questions the notification lists answer
// differently, on a table of its own.
class MarkingList : public HomeTimelineViewController {
public:
    MarkingList()
        : HomeTimelineViewController(SubclassList::Single, {}, QString::fromLatin1(kEntitiesPath),
                                     QString::fromLatin1(kEntitiesPath)) {}
    bool hidesCellToolbar() const override { return true; }
    bool hasCompactRows() const override { return true; }
    bool marksDeletedTweet() const override { return true; }

protected:
    void viewDidLoad() override {
        HomeTimelineViewController::viewDidLoad();
        auto* table = new platform::TableView(view()->bounds());
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
        setTableViewTwo(table);
        configurePullToRefresh();
    }
};

// A list that marks deleted posts keeps the post last opened, marked; its rows are shorter and
// without a toolbar. A subclass has no pages, no square and no header.
TEST_F(TimelineListTest, TheNotificationListsAnswersAreTheSubclasses) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 2);
    auto* list = new MarkingList();
    Shown shown(list);
    EXPECT_FALSE(list->isPlainTimeline());
    EXPECT_EQ(list->tableViewOne(), nullptr);
    EXPECT_EQ(list->layoutContainerView(), nullptr);
    list->triggerRefresh(list->tableViewTwo());
    ASSERT_TRUE(shown.friendsAnswered());
    ASSERT_EQ(guidsOf(list->allTweets()), posts);
    platform::TableView* table = list->tableViewTwo();
    table->layoutIfNeeded();
    const auto first = list->allTweets()[0];
    EXPECT_DOUBLE_EQ(table->rectForRow(platform::IndexPath(0, 0)).height(),
                     HomeTimelineViewController::generateCellHeightWith(first, table, 0) -
                         QEBConstants::bottomToolbarHeightInTweet() +
                         2 * QEBConstants::cellInterval());
    auto* cell = dynamic_cast<HomeTimelineCell*>(table->cellForRow(platform::IndexPath(0, 0)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->bottomToolbar());
    EXPECT_TRUE(cell->bottomToolbar()->isHidden());

    list->didSelectRow(table, platform::IndexPath(0, 1));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDidDeleteSingleTweetNotification), {},
        {{QString::fromLatin1(kDidDeleteSingleTweetGuidKey), QStringLiteral("any")}});
    EXPECT_EQ(guidsOf(list->allTweets()), posts);
    EXPECT_FALSE(list->allTweets()[0]->isDeleted());
    EXPECT_TRUE(list->allTweets()[1]->isDeleted());
}

// Entries of a reply that make no post are skipped; the profile editor's save gives the
// reader's own posts the new profile.
TEST_F(TimelineListTest, BadEntriesAreSkippedAndTheProfileFollows) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    const QStringList posts = addPosts(me, 1);
    auto shown = showTimeline();
    HomeTimelineViewController* list = shown->list;
    QVariantMap good = entity(posts[0]);
    good.insert(QStringLiteral("guid"), QStringLiteral("fresh-one"));
    const QByteArray body =
        platform::Json::serialize(
            QVariantMap{{QStringLiteral("code"), QStringLiteral("0")},
                        {QStringLiteral("entities"),
                         QVariantList{QStringLiteral("text"), 12,
                                      QVariantMap{{QStringLiteral("render_type"),
                                                   QStringLiteral("Unknown")}},
                                      good}}})
            .value;
    fault(QStringLiteral("/entities"), QStringLiteral("body"), QString::fromUtf8(body));
    list->triggerRefresh(list->tableViewTwo());
    ASSERT_TRUE(shown->friendsAnswered());
    EXPECT_EQ(guidsOf(list->allTweets()), (QStringList{QStringLiteral("fresh-one"), posts[0]}));

    UserManager::saveRXUserInfoWithJsonStr(QString::fromUtf8(
        platform::Json::serialize(QVariantMap{{QStringLiteral("id"), userID(me)},
                                              {QStringLiteral("name"), utf8("新名字")},
                                              {QStringLiteral("qv_user_name"), me}})
            .value));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgListNeedRefershProfile));
    for (const auto& tweet : list->allTweets()) {
        EXPECT_EQ(tweet->user()->nickName(), utf8("新名字"));
    }
}

} // namespace timelinelisttest
