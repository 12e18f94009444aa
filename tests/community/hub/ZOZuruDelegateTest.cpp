// The sharing hub against the store server: the six counts of the signed-in reader, what a
// bad or failed reply does to them, the tab bars and services that read them, and the reload
// of one post.

#include "tests/community/hub/HubTestSupport.h"

#include "src/account/AccountServices.h"
#include "src/account/UserProfileViewController.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ShellManagers.h"
#include "src/community/people/UserHeadView.h"
#include "src/data/RXTweetInfo.h"

#include "src/ui/MsgCountIndicator.h"

#include "platform/views/Window.h"

namespace zozurudelegatetest {

namespace {

using hubtest::HubTest;
using hubtest::Posts;
using hubtest::settle;

// Puts counts and faults on the store server, lets the hub fetch them and compares what the hub,
// the shell's managers and the account services report afterwards. A test signs a reader in,
// stores counts under that reader's name and calls update(), which starts the fetch and waits for
// its end. A Posts listener made before the fetch shows whether observers were told. The screen
// tests take the same steps with a tab bar or a profile screen in a window. The reload tests
// follow a single post from its guid to the notification that carries the fetched entry, and check
// that failures stay silent.
constexpr char kCountsUpdated[] = "ZOZuru did update timeline notification";

// The six counts as the hub, the shell's managers and the account services read them.
struct Counts {
    // Tests and helpers fill these by position, so {1, 2, 3, 4, 5, 6} means one new post, two
    // followers, three comments and so on. All six are ints: a changed order would still compile
    // and would swap values without a word.
    int tweets = 0;
    int followers = 0;
    int comments = 0;
    int atMe = 0;
    int messages = 0;
    int alerts = 0;
    // Compares all six fields, so one wrong count is enough to fail a check.
    friend bool operator==(const Counts&, const Counts&) = default;
};

// GoogleTest finds this through the namespace of Counts, so the two must stay together. It makes a
// failed comparison print the six numbers in field order.
void PrintTo(const Counts& c, std::ostream* out) {
    *out << "{" << c.tweets << "," << c.followers << "," << c.comments << "," << c.atMe << ","
         << c.messages << "," << c.alerts << "}";
}

// The getters are listed in the field order of Counts, here and in the two helpers below.
Counts hubCounts() {
    const ZOZuruDelegate& hub = ZOZuruDelegate::sharedInstance();
    return {hub.unreadTweetsCount(), hub.followerNotifCount(), hub.commentNotifCount(),
            hub.atMeNotifCount(),    hub.msgNotifCount(),      hub.generalNotifCount()};
}

Counts shellCounts() {
    const ShellManagers& shell = ShellManagers::shared();
    return {shell.unreadTweetsCount(), shell.followerNotifCount(), shell.commentNotifCount(),
            shell.atMeNotifCount(),    shell.msgNotifCount(),      shell.generalNotifCount()};
}

// The account services have no count of new posts: the hub's stands in for it.
Counts serviceCounts() {
    const AccountServices& services = AccountServices::shared();
    // Because this value comes from the hub, comparing serviceCounts() tests the account services
    // on the other five only.
    return {ZOZuruDelegate::sharedInstance().unreadTweetsCount(),
            services.followerNotifCount(),
            services.commentNotifCount(),
            services.atMeNotifCount(),
            services.msgNotifCount(),
            services.generalNotifCount()};
}

class CountsTest : public HubTest {
protected:
    // What the server answers `userName` from now on.
    void setCounts(const QString& userName, const Counts& counts) {
        // Changes only what the server will answer. The hub keeps its old counts until the next
        // update().
        const auto reply =
            server().hook("POST", QStringLiteral("/community/notifications"),
                          {{QStringLiteral("user_name"), userName},
                           {QStringLiteral("normal_count"), QString::number(counts.tweets)},
                           {QStringLiteral("followers_count"), QString::number(counts.followers)},
                           {QStringLiteral("comments_count"), QString::number(counts.comments)},
                           {QStringLiteral("atme_count"), QString::number(counts.atMe)},
                           {QStringLiteral("messages_count"), QString::number(counts.messages)},
                           {QStringLiteral("alert_count"), QString::number(counts.alerts)}});
        // A fatal check inside a helper leaves only the helper, and the test that called it goes
        // on. The same holds for the check in update().
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }

    // Asks through the account services, as a login and the points poll do.
    void update() {
        AccountServices::shared().updateTimelineNotification();
        // Waits until no hub call is in flight, for up to 15 seconds. The settle() after it lets
        // work queued by the reply run before the test looks.
        ASSERT_TRUE(hubAnswered());
        settle();
    }
};

TEST_F(CountsTest, TheSessionReadersCountsReachTheHubTheShellAndTheAccount) {
    // Six different values, so two counts read from each other's keys would show. The nines stored
    // for the other reader would show a reply fetched for the wrong name.
    const Counts mine{1, 2, 3, 4, 5, 6};
    setCounts(name(QStringLiteral("me")), mine);
    setCounts(name(QStringLiteral("other")), {9, 9, 9, 9, 9, 9});
    signIn(name(QStringLiteral("me")));
    EXPECT_EQ(hubCounts(), Counts{}) << "nothing before the first reply";

    Posts posts(kCountsUpdated);
    update();
    EXPECT_EQ(hubCounts(), mine);
    EXPECT_EQ(shellCounts(), mine);
    EXPECT_EQ(serviceCounts(), mine);
    EXPECT_EQ(posts.received.size(), 1u);
    // The counts are stored through one path and fetched from another, so this counts the hub's
    // fetches and not the calls of setCounts().
    EXPECT_EQ(requestsTo(QStringLiteral("/entities/notifications")).size(), 1);

    // A later reply replaces them.
    setCounts(name(QStringLiteral("me")), {0, 0, 7, 0, 0, 0});
    update();
    EXPECT_EQ(hubCounts(), (Counts{0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(posts.received.size(), 2u);
}

TEST_F(CountsTest, AVisitorAsksNothing) {
    signIn(QString());
    Posts posts(kCountsUpdated);
    AccountServices::shared().updateTimelineNotification();
    // Looked at before settle(), straight after the call, while a request that had been started
    // would still be in flight.
    EXPECT_EQ(ZOZuruDelegate::sharedInstance().callsInFlight(), 0);
    settle();
    EXPECT_TRUE(requestsTo(QStringLiteral("/entities/notifications")).isEmpty());
    EXPECT_TRUE(posts.received.empty());
}

TEST_F(CountsTest, BadRepliesClearOrKeepTheCountsAsTheyShould) {
    using Fields = testsupport::StoreServer::Fields;
    // Builds a fault for the counts request from its path and kind; `more` adds what that kind
    // needs, such as a status, a body or a number of times.
    const auto fault = [](const char* kind, Fields more = {}) {
        Fields fields{{QStringLiteral("path"), QStringLiteral("/entities/notifications")},
                      {QStringLiteral("kind"), QString::fromLatin1(kind)}};
        fields.append(more);
        return fields;
    };
    // No field is zero, so a cleared count cannot be mistaken for a kept one.
    const Counts before{3, 1, 4, 1, 5, 9};
    const struct {
        const char* name;
        Fields fault;
        // Whether observers are told. A reply that clears every count still counts as answered, so
        // the first row expects one notification.
        bool answered;
        Counts after;
    } cases[] = {
        // A reply that is no dictionary clears every count.
        {"array", fault("body", {{QStringLiteral("body"), QStringLiteral("[1,2,3]")}}), true,
         Counts{}},
        // A dictionary without the keys (or with nulls) reads as zeros.
        {"nulls",
         fault("body", {{QStringLiteral("body"),
                         QStringLiteral(R"({"normal_count":null,"atme_count":"2"})")}}),
         true, Counts{0, 0, 0, 2, 0, 0}},
        // Failures keep the counts and tell nobody.
        {"forbidden", fault("status", {{QStringLiteral("status"), QStringLiteral("403")}}), false,
         before},
        {"server error", fault("status", {{QStringLiteral("status"), QStringLiteral("500")}}),
         false, before},
        {"not JSON", fault("nonjson"), false, before},
        {"error code", fault("code", {{QStringLiteral("code"), QStringLiteral("5")}}), false,
         before},
        // Every attempt dropped (the network layer sends a GET again on a dropped connection);
        // last, since what is left of the faults stays queued.
        {"dropped", fault("drop", {{QStringLiteral("times"), QStringLiteral("8")}}), false, before},
    };
    signIn(name(QStringLiteral("me")));
    setCounts(name(QStringLiteral("me")), before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the hub back to `before`, since an earlier row may have cleared it. The fault is
        // queued only afterwards, so it meets the second update(), and the listener starts after
        // the first one so as not to count its notification.
        update();
        ASSERT_EQ(hubCounts(), before);
        ASSERT_TRUE(server().queueFault(c.fault));
        Posts posts(kCountsUpdated);
        update();
        EXPECT_EQ(hubCounts(), c.after);
        EXPECT_EQ(shellCounts(), c.after);
        EXPECT_EQ(posts.received.size(), c.answered ? 1u : 0u);
        // Silent: no HUD, no login asked for.
        EXPECT_TRUE(hubtest::hudText().isEmpty());
    }
    // The dropped attempts the network layer did not make are used up before the next case.
    Posts drained(kCountsUpdated);
    // Eight rounds are enough. The dropped row queued eight drops and used at least one, which
    // leaves seven at most; if each round uses one or more, the eighth gets through at the latest.
    // The loop ends at the first notification.
    for (int i = 0; i < 8 && drained.received.empty(); ++i) {
        update();
    }
    EXPECT_EQ(hubCounts(), before);
}

TEST_F(CountsTest, ThePhonesTabBarShowsTheCounts) {
    hubtest::Device device("phone");
    signIn(name(QStringLiteral("me")));
    platform::Window window;
    auto* root = new MainTabBarVCForiPhone(&window);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    settle();
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::CommunityTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));

    // New posts mark the community tab; the rest add up on the "me" tab.
    setCounts(name(QStringLiteral("me")), {2, 1, 0, 1, 0, 0});
    update();
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::CommunityTab));
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));

    // All read: both marks fade away.
    setCounts(name(QStringLiteral("me")), {});
    update();
    // The marks take time to fade, so the tab bar is asked only after a further wait.
    settle(600);
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::CommunityTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));
}

TEST_F(CountsTest, TheMeTabShowsNewFansAndUnreadNotices) {
    hubtest::Device device("phone");
    signIn(name(QStringLiteral("me")));
    platform::Window window;
    // Watched through a QPointer because the navigation controller takes the screen over; the
    // check after the first update() makes sure it still exists before it is used.
    QPointer<UserProfileViewController> screen = new UserProfileViewController();
    window.setRootViewController(new NKNavigationController(screen, &window));
    window.makeKeyAndVisible();
    settle();
    ASSERT_NE(screen->noticeIndicator(), nullptr);

    // Three followers become the number on the head view, and the single message is what brings up
    // the notice indicator.
    setCounts(name(QStringLiteral("me")), {0, 3, 0, 0, 1, 0});
    update();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->headView()->notificationCount(), 3);
    EXPECT_FALSE(screen->noticeIndicator()->isHidden());

    // With all counts back at zero the number has to be reset and the indicator hidden again, not
    // just left as they were.
    setCounts(name(QStringLiteral("me")), {});
    update();
    EXPECT_EQ(screen->headView()->notificationCount(), 0);
    EXPECT_TRUE(screen->noticeIndicator()->isHidden());
}

// ---- One post reloaded ----

class ReloadTest : public HubTest {};

TEST_F(ReloadTest, AReloadedPostIsPostedToTheLists) {
    signIn(QStringLiteral("zozuru"));
    // Listens before the reload is asked for, so the notification cannot be missed.
    Posts posts(ZOZuruDelegate::kTweetInfoNeedUpdateNotification);
    // The shell's managers hand it to the hub.
    ShellManagers::shared().updateSingleTweetInfo(
        RXTweetInfo::initWithGuid(QStringLiteral("tw01")));
    ASSERT_TRUE(hubAnswered());
    settle();
    ASSERT_EQ(posts.received.size(), 1u);
    // The entry travels in the notification's userInfo as a shared pointer inside a QVariant. A
    // missing key or another type would give null here, which is why null is ruled out before the
    // guid is read.
    const auto post = posts.received.front()
                          .userInfo.value(QString::fromLatin1(ZOZuruDelegate::kTweetInfoKey))
                          .value<std::shared_ptr<RXTweetInfo>>();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->guid(), u"tw01");
    EXPECT_NE(post->user(), nullptr);
    EXPECT_EQ(requestsTo(QStringLiteral("/entities/tw01")).size(), 1);
}

// The rows fail at different stages: a guid the server does not know, a connection that drops, a
// reply that cannot be parsed, and a valid dictionary that holds no post. In each case the lists
// hear nothing and the reader sees no HUD.
TEST_F(ReloadTest, FailuresAndPostsThatMakeNoEntryTellNobody) {
    using Fields = testsupport::StoreServer::Fields;
    signIn(QStringLiteral("zozuru"));
    const struct {
        const char* name;
        QString guid;
        Fields fault;
    } cases[] = {
        {"unknown guid", QStringLiteral("no-such-post"), {}},
        {"dropped",
         QStringLiteral("tw02"),
         {{QStringLiteral("path"), QStringLiteral("/entities/tw02")},
          {QStringLiteral("kind"), QStringLiteral("drop")},
          {QStringLiteral("times"), QStringLiteral("8")}}},
        {"not JSON",
         QStringLiteral("tw03"),
         {{QStringLiteral("path"), QStringLiteral("/entities/tw03")},
          {QStringLiteral("kind"), QStringLiteral("nonjson")}}},
        {"no entry",
         QStringLiteral("tw04"),
         {{QStringLiteral("path"), QStringLiteral("/entities/tw04")},
          {QStringLiteral("kind"), QStringLiteral("body")},
          {QStringLiteral("body"), QStringLiteral(R"({"code":0})")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unknown guid needs no fault, since the server's own answer is the failure. The other
        // faults name the path of their own row's post, so drops left over from tw02 are not aimed
        // at the requests for tw03 and tw04.
        if (!c.fault.isEmpty()) {
            ASSERT_TRUE(server().queueFault(c.fault));
        }
        Posts posts(ZOZuruDelegate::kTweetInfoNeedUpdateNotification);
        ZOZuruDelegate::sharedInstance().updateSingleTweetInfo(RXTweetInfo::initWithGuid(c.guid));
        ASSERT_TRUE(hubAnswered());
        settle();
        EXPECT_TRUE(posts.received.empty());
        EXPECT_TRUE(hubtest::hudText().isEmpty());
    }
    // A post without a guid asks nothing.
    ZOZuruDelegate::sharedInstance().updateSingleTweetInfo(std::make_shared<RXTweetInfo>());
    // A null post is accepted as well and is treated like one without a guid.
    ZOZuruDelegate::sharedInstance().updateSingleTweetInfo(nullptr);
    // Checked straight after the two calls, with no wait between, so a request started by either
    // would still be counted.
    EXPECT_EQ(ZOZuruDelegate::sharedInstance().callsInFlight(), 0);
}

} // namespace

} // namespace zozurudelegatetest
