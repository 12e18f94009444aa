// A community user's home page against the store server: one's own rows and another user's with
// the "私信" item, the relation flags turned into follow types and the follow requests they
// lead to, no reload within 1800 s, the link rows and where they lead, an unknown user, a
// visitor's login dialog and follow tap; the server's public profile (counters, flags, refusals);
// the community link rules; the default pages of the screens other issues build.

#include "src/app/CommunityLinkPolicy.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RightSlideViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/community/feed/RightSlideTweetsVC.h"
#include "src/community/people/CircleFriendsHeadView.h"
#include "src/community/people/DetailedUserHeadView.h"
#include "src/community/people/UserButtonAttentionCell.h"
#include "src/community/people/UserButtonCell.h"
#include "src/community/people/UserProfileSlideVC.h"
#include "src/community/posts/DynamicDetailsVC.h"
#include "src/community/posts/MineFavVC.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/ui/ErrorView.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/components/BlockAlertView.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace userprofilepagetest {

namespace {

using platform::IndexPath;

// Seeded community people (tools/store-server/CommunityPeople.h).
constexpr qint64 kLinqiu = 2001; // every kind of link
constexpr qint64 kChenmo = 2002;
// An id goes with the pin of the same name. The page sends both in one request, and the server
// answers code 1 when they belong to different people, so person(kLinqiu, kChenmoPin) would come
// back as an unknown user.
constexpr char kLinqiuPin[] = "linqiu";
constexpr char kChenmoPin[] = "chenmo";
constexpr char kSuwanPin[] = "suwan";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Moves the test clock on in steps of 50 ms and handles events after each step, so a timer started
// by one step can still fire in a later one. A single big jump would not give such chains their
// turns. The default of 500 makes ten steps. A value between steps rounds up, so 120 advances 150
// ms, and 0 does nothing.
void settle(qint64 ms = 500) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

QString json(const QVariant& value) {
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// Stands in for the app's account. The empty pin means a visitor, and isLoggedIn() is worked out
// from the pin, so the two answers cannot disagree.
class Reader : public UserPinProvider {
public:
    explicit Reader(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }

private:
    QString pin_;
};

// The screen factory with the addresses the web page was asked for.
class RecordingScreens : public ScreenFactory {
public:
    // Addresses in the order they were asked for. The list grows until a test clears it.
    QList<QUrl> webPages;
    std::unique_ptr<platform::ViewController>
    makeQEBWebViewController(const QUrl& url, platform::ViewController*) override {
        // The address is noted when the page is made, and an empty page is handed back, so a link
        // can be followed to its end without loading the site.
        webPages << url;
        return makeEmptyPage("QEBWebViewController", QString());
    }
};

// Sets the id and the pin and nothing else, so a nick name, counters or links seen on a page must
// have come from a reply. Each call makes a new object, which matters where users are compared by
// pointer.
std::shared_ptr<RXUser> person(qint64 id, const char* pin) {
    auto user = RXUser::initWithUserID(id);
    user->setUserPin(QString::fromLatin1(pin));
    return user;
}

// The page at the root of a navigation controller in a key window, as a phone pushes it.
struct Shown {
    // The window is the one member owned here. The two QPointers below own nothing and turn null
    // when their objects are destroyed, which is why answered() tests the page before using it.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<UserProfileSlideVC> page;
    QPointer<NKNavigationController> navigation;
    explicit Shown(std::shared_ptr<RXUser> user) {
        page = new UserProfileSlideVC(std::move(user));
        navigation = new NKNavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // Events are handled here without moving the test clock. The visitor's case needs this,
        // because it checks that the login dialog is still absent before 0.3 s have passed.
        testsupport::processEvents();
    }
    // The body runs before the members are destroyed, so the HUD's dismissal and the remaining
    // timers play out over 1000 ms while the window still exists. The HUD is shared between pages,
    // and a message left on it could be read by the next case.
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    // True once the page has no request running. A refused or unreadable reply counts as answered
    // too, so callers still have to check what arrived. It is also true when no request was ever
    // started, so it cannot prove that a load took place. A page that is gone never satisfies it,
    // and the wait then ends with false.
    bool answered() {
        return testsupport::waitUntil([this] { return page && !page->request(); });
    }
    platform::TableView* table() { return page->tableView(); }
    // Reads the titles from the cells themselves, so it checks what a reader would see and not the
    // page's data. It may leave the table scrolled to another place.
    QStringList titles(int section) {
        QStringList found;
        for (int row = 0; row < table()->numberOfRows(section); ++row) {
            auto* cell = table()->cellForRow(IndexPath(section, row));
            if (!cell) {
                // A row out of sight may have no cell. Scrolling without animation and laying out
                // at once brings it into being for the second lookup, with no need to move the
                // clock.
                table()->scrollToRow(IndexPath(section, row),
                                     platform::TableView::ScrollPosition::Middle, false);
                window->layoutIfNeeded();
                cell = table()->cellForRow(IndexPath(section, row));
            }
            // A row that still has no cell gives "?", which keeps the list as long as the section
            // and makes the failed comparison show which row is missing.
            found << (cell ? cell->textLabel()->text() : QStringLiteral("?"));
        }
        return found;
    }
    // Calls the page's row handler directly, without a touch, so it works for rows out of sight
    // and even when another screen lies over the page. The settling afterwards lets a push finish
    // before the caller looks at the stack.
    void select(int section, int row) {
        page->didSelectRow(table(), IndexPath(section, row));
        settle();
    }
    QString top() const { return navigation->viewControllers().back()->objectName(); }
    // The page goes out of sight and comes back, as when a page pushed over it is popped.
    void reappear() {
        // The first pair makes the page disappear and the second makes it appear, both without
        // animation. Each begin needs its end before the next one starts. No events are handled
        // here, so a caller can look at request() straight after the page has decided whether to
        // load.
        page->beginAppearanceTransition(false, false);
        page->endAppearanceTransition();
        page->beginAppearanceTransition(true, false);
        page->endAppearanceTransition();
    }
    size_t depth() const { return navigation->viewControllers().size(); }
    // Dialogs are looked for among the window's direct subviews. With several present the last one
    // in subview order is returned, and with none the result is null.
    platform::BlockAlertView* alert() {
        platform::BlockAlertView* found = nullptr;
        for (platform::View* view : window->subviews()) {
            if (auto* alert = qobject_cast<platform::BlockAlertView*>(view)) {
                found = alert;
            }
        }
        return found;
    }
};

// One server serves the whole suite, while the environment, the screen factory, the account and
// the cookies are set up anew around every case. What a case changes in the server's data can
// therefore still be there for the next one, but the request log starts empty.
class UserProfilePageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new testsupport::StoreServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure here makes the test framework skip the case's body. TearDown() still
        // runs, so it must cope with a setup that stopped halfway.
        ASSERT_TRUE(server().isRunning()) << server().startError().toStdString();
        // The environment goes back as it was after every case: each case names the server.
        qputenv("ZOZURU_SERVER", server().httpsUrl().toString().toUtf8());
        qputenv("ZOZURU_CA_CERT", server().caCertificatePath().toUtf8());
        screens_ = std::make_shared<RecordingScreens>();
        // The factory is installed for the whole process, and screens_ keeps a second reference so
        // that a case can read the recorded addresses.
        ScreenFactory::install(screens_);
        server().clearRequestLog();
    }
    // The factory, the pin provider and the cookie store outlive the fixture. Without this, later
    // tests such as the one for the factory's default pages would get the recording factory or the
    // last reader's session.
    void TearDown() override {
        ScreenFactory::install(nullptr);
        UserPinProvider::install(nullptr);
        platform::CookieStore::shared().deleteAllCookies();
    }
    static testsupport::StoreServer& server() { return *server_; }

    // The app's session for that account; a visitor for "".
    void signIn(const QString& pin) {
        // The old cookies go first, so a visitor or a second reader does not carry the previous
        // session. The pin provider tells the app who is reading and the cookie tells the server.
        // Both have to name the same account, or a page could take itself for one's own while the
        // server answers for someone else.
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(std::make_shared<Reader>(pin));
        if (pin.isEmpty()) {
            return;
        }
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(server().signIn(pin));
        // Guards the first() below, which needs a list that is not empty. An ASSERT in a helper
        // leaves just the helper, so the calling case would carry on without a session.
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server().httpsUrl());
    }
    // The community requests the server saw on `path`, in order (their fields).
    QList<QVariantMap> calls(const QString& path) {
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap call = entry.toMap();
            // Compares the end of the path, so whatever stands before it does not matter. The
            // leading slash in the argument keeps names apart: a bare "follow" would match
            // "/follows/unfollow" as well, while "/follows/follow" does not.
            if (call.value(QStringLiteral("path")).toString().endsWith(path)) {
                found << call.value(QStringLiteral("fields")).toMap();
            }
        }
        return found;
    }
    // Has the server answer a request on the path with this body. It must be queued before the
    // request goes out, and for a page's first load that means before Shown is built, because the
    // page asks as soon as it appears.
    void replyOnce(const char* path, const QVariantMap& body) {
        ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QString::fromLatin1(path)},
                                         {QStringLiteral("kind"), QStringLiteral("body")},
                                         {QStringLiteral("body"), json(body)}}));
    }
    // A community GET as the app sends it; the reply object.
    QVariantMap get(const char* path, const QVariantMap& query) {
        auto request = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(path));
        request->setParameters(query);
        QVariantMap reply;
        bool done = false;
        request->setCompletionBlock([&](const QString& text) {
            reply = platform::Json::parse(text.toUtf8()).value.toMap();
            done = true;
        });
        // A failure is put into the same shape as a reply, with a code and a message, so a refusal
        // can be checked through "code" whichever block was called.
        request->setFailBlock([&](const QString& message, qint64 code) {
            reply = {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
            done = true;
        });
        request->start();
        // Makes the asynchronous request look like a plain call. Both blocks write to locals of
        // this function, so it has to wait here for one of them before it returns.
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
        return reply;
    }

    static testsupport::StoreServer* server_;
    std::shared_ptr<RecordingScreens> screens_;
};

testsupport::StoreServer* UserProfilePageTest::server_ = nullptr;

} // namespace

TEST_F(UserProfilePageTest, OwnPageHasFourPostRowsAndAnotherUsersThreeAndTheMessageItem) {
    signIn(QString::fromLatin1(kLinqiuPin));
    {
        Shown own(person(kLinqiu, kLinqiuPin));
        ASSERT_TRUE(own.answered());
        EXPECT_TRUE(own.page->isMyProfile());
        EXPECT_EQ(own.page->title(), utf8("个人主页"));
        EXPECT_EQ(own.titles(UserProfileSlideVC::kTweetsSection),
                  (QStringList{utf8("随便说说"), utf8("书评"), utf8("笔记"), utf8("收藏")}));
        EXPECT_EQ(own.titles(UserProfileSlideVC::kBooksSection),
                  (QStringList{utf8("已读"), utf8("喜欢")}));
        EXPECT_EQ(own.page->valuesForTweetsSection().size(), 4);
        // Three values stand against two visible book rows, so the number of rows cannot be taken
        // from the size of this list.
        EXPECT_EQ(own.page->valuesForBooksSection().size(), 3);
        EXPECT_EQ(own.page->navigationItem()->rightBarButtonItem(), nullptr);
        ASSERT_NE(own.page->headView(), nullptr);
        EXPECT_TRUE(own.page->headView()->followBtn()->isHidden());
        // The favourites row opens the own favourites.
        own.select(UserProfileSlideVC::kTweetsSection, 3);
        auto* favourites = qobject_cast<MineFavVC*>(own.navigation->viewControllers().back());
        ASSERT_NE(favourites, nullptr);
        EXPECT_EQ(favourites->enetitiesKey(), QStringLiteral("entities"));
        EXPECT_EQ(favourites->updateURI(), QStringLiteral("/favourites"));
        EXPECT_EQ(favourites->title(), utf8("我的收藏"));
    }
    Shown other(person(kChenmo, kChenmoPin));
    ASSERT_TRUE(other.answered());
    EXPECT_FALSE(other.page->isMyProfile());
    EXPECT_EQ(other.titles(UserProfileSlideVC::kTweetsSection),
              (QStringList{utf8("随便说说"), utf8("书评"), utf8("笔记")}));
    platform::BarButtonItem* message = other.page->navigationItem()->rightBarButtonItem();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->title(), utf8("私信"));
    EXPECT_FALSE(other.page->headView()->followBtn()->isHidden());
    other.page->onTapWriteMessageBtn();
    settle();
    // The recording factory replaces the web page and leaves the message screen to the default
    // factory, whose page is known by its object name.
    EXPECT_EQ(other.top(), QStringLiteral("MessageDetailVC"));
    // The user id and the pin go together; the nick name never with them.
    const QVariantMap asked = calls(QStringLiteral("/users/public")).last();
    // The log also holds the load of one's own page from the block above, so the last entry is the
    // one that belongs to this user.
    EXPECT_EQ(asked.value(QStringLiteral("user_id")).toString(), QString::number(kChenmo));
    EXPECT_EQ(asked.value(QStringLiteral("name")).toString(), QString::fromLatin1(kChenmoPin));
    EXPECT_FALSE(asked.contains(QStringLiteral("nick_name")));
}

// The follow type works out as 1 for being followed plus 2 for following: both flags give 1 + 2 =
// 3, and following alone gives 2. From 2 upwards a tap unfollows and sends "id". Below that it
// follows and sends "ids", even when the other user already follows the reader.
TEST_F(UserProfilePageTest, RelationFlagsGiveTheFollowTypeAndTheRequestATapSends) {
    signIn(QString::fromLatin1(kLinqiuPin));
    const struct {
        bool followedBy;
        bool following;
        qint64 type;
        const char* path;
        const char* key;
    } cases[] = {
        {false, false, 0, "/follows/follow", "ids"},
        {true, false, 1, "/follows/follow", "ids"},
        {false, true, 2, "/follows/unfollow", "id"},
        {true, true, 3, "/follows/unfollow", "id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Emptied in every round, since the counts below expect exactly one follow request and two
        // profile loads for this round alone.
        server().clearRequestLog();
        replyOnce("/users/public",
                  {{QStringLiteral("code"), QStringLiteral("0")},
                   {QStringLiteral("user"),
                    QVariantMap{{QStringLiteral("id"), kChenmo},
                                {QStringLiteral("name"), utf8("陈默")},
                                {QStringLiteral("qv_user_name"), QString::fromLatin1(kChenmoPin)}}},
                   {QStringLiteral("current_user_is_followed_by"), c.followedBy},
                   {QStringLiteral("current_user_is_following"), c.following}});
        Shown shown(person(kChenmo, kChenmoPin));
        ASSERT_TRUE(shown.answered());
        EXPECT_EQ(shown.page->followType(), c.type);
        EXPECT_EQ(shown.page->headView()->followType(), c.type);
        platform::Button* button = shown.page->headView()->followBtn();
        EXPECT_TRUE(button->isEnabled());

        QList<QVariant> posted;
        // The same border as in the table: types 2 and 3 end in the unfollow notification, types 0
        // and 1 in the follow one.
        const QString notification =
            utf8(c.type >= 2 ? "Did unfollow user notification" : "Did follow user notification");
        platform::NotificationCenter::defaultCenter().addObserver(
            notification, nullptr,
            [&](const platform::Notification& n) {
                posted << n.userInfo.value(
                    QStringLiteral("Following changed notification userID key"));
            },
            shown.page);
        replyOnce(c.path, {{QStringLiteral("code"), QStringLiteral("0")}});
        shown.page->onTapFollowBtn();
        // Has to be checked straight after the tap, before any events are handled. Once the reply
        // is in, the page loads again and the button's state may change.
        EXPECT_FALSE(button->isEnabled()) << "disabled while the request runs";
        ASSERT_TRUE(testsupport::waitUntil([&] { return !posted.isEmpty(); }));
        // The notification carries the user's id as a number, not as text, and is posted once for
        // a tap.
        EXPECT_EQ(posted, QList<QVariant>{QVariant(kChenmo)});
        const QList<QVariantMap> sent = calls(QString::fromLatin1(c.path));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.front().value(QString::fromLatin1(c.key)).toString(),
                  QString::number(kChenmo));
        ASSERT_TRUE(shown.answered()) << "the page loads again after the follow";
        // One load came from showing the page and one from the follow. The prepared reply was
        // meant for the first, so the second is answered from the server's own data.
        EXPECT_EQ(calls(QStringLiteral("/users/public")).size(), 2);
    }
}

TEST_F(UserProfilePageTest, AFailedFollowSaysSoAndReloads) {
    signIn(QString::fromLatin1(kSuwanPin));
    Shown shown(person(kChenmo, kChenmoPin));
    ASSERT_TRUE(shown.answered());
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/follows/follow")},
                                     {QStringLiteral("kind"), QStringLiteral("code")},
                                     {QStringLiteral("code"), QStringLiteral("5")}}));
    const int loads = calls(QStringLiteral("/users/public")).size();
    shown.page->onTapFollowBtn();
    // Waits for the reload to appear in the log. answered() would not do at this point, because it
    // is also true when nothing is running and would pass even if the page never loaded again.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return calls(QStringLiteral("/users/public")).size() == loads + 1; }));
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), utf8("关注失败，请稍后重试。"));
    ASSERT_TRUE(shown.answered());
    // The failed tap must not leave the button disabled, or the reader could not try again.
    EXPECT_TRUE(shown.page->headView()->followBtn()->isEnabled());
}

TEST_F(UserProfilePageTest, NoReloadWithin1800SecondsOfTheLastLoad) {
    signIn(QString::fromLatin1(kLinqiuPin));
    Shown shown(person(kChenmo, kChenmoPin));
    ASSERT_TRUE(shown.answered());
    EXPECT_GT(shown.page->lastUpdate(), 0);
    const int loads = calls(QStringLiteral("/users/public")).size();
    shown.reappear();
    // The page decides while it appears, so a missing request right after reappear() means that it
    // chose not to load. The check after the clock has moved relies on the same thing the other
    // way round.
    EXPECT_EQ(shown.page->request(), nullptr);
    // The clock counts in milliseconds, so this is 1801 s, one second past the limit.
    testsupport::testClock().advance(1801 * 1000);
    shown.reappear();
    EXPECT_NE(shown.page->request(), nullptr);
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(calls(QStringLiteral("/users/public")).size(), loads + 1);
}

TEST_F(UserProfilePageTest, LinkRowsComeInOrderAndLeadWhereTheirNetworkIs) {
    signIn(QString::fromLatin1(kChenmoPin));
    Shown shown(person(kLinqiu, kLinqiuPin));
    ASSERT_TRUE(shown.answered());
    const std::vector<UserProfileSlideVC::ContactRow> rows = shown.page->contactsArray();
    QStringList titles;
    for (const auto& row : rows) {
        titles << row.title;
    }
    EXPECT_EQ(titles,
              (QStringList{utf8("网站"), utf8("邮箱"), utf8("新浪"), utf8("豆瓣"), utf8("腾讯")}));
    // Index 4 is the last of the five rows. It shows a name but has no account to open, which is
    // why its tap below is expected to lead nowhere.
    EXPECT_EQ(rows.at(4).detail, utf8("林秋的QQ"));
    EXPECT_FALSE(rows.at(4).social.has_value());
    const struct {
        int row;
        const char* url; // nullptr: nothing opens
    } taps[] = {
        {0, "http://linqiu.example.com"},
        {1, nullptr},
        {2, "https://weibo.com/u/sina2001"},
        {3, "https://www.douban.com/people/douban2001/"},
        {4, nullptr},
    };
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.row);
        // Without this, the addresses of earlier taps would be counted again. The screens opened
        // by those taps stay on the stack, which does no harm because select() speaks to the page
        // directly.
        screens_->webPages.clear();
        shown.select(UserProfileSlideVC::kLinksSection, tap.row);
        EXPECT_EQ(screens_->webPages,
                  tap.url ? QList<QUrl>{QUrl(QString::fromLatin1(tap.url))} : QList<QUrl>{});
    }
}

TEST_F(UserProfilePageTest, AnUnknownUserShowsTheErrorViewAndLoadsAgainFromIt) {
    signIn(QString::fromLatin1(kLinqiuPin));
    Shown shown(person(987654, "nobody-here"));
    ASSERT_TRUE(shown.answered());
    ASSERT_NE(shown.page->errView(), nullptr);
    EXPECT_FALSE(shown.page->errView()->isHidden());
    // A refused load does not count as an update, so the time stays at 0 and the 1800 s of quiet
    // do not begin.
    EXPECT_EQ(shown.page->lastUpdate(), 0);
    EXPECT_EQ(shown.table()->numberOfRows(UserProfileSlideVC::kLinksSection), 0);
    const int loads = calls(QStringLiteral("/users/public")).size();
    // Stands for the tap on the error view. It returns true when the page takes up the reload, and
    // the log then has to show exactly one more request.
    EXPECT_TRUE(shown.page->onErrorViewWillReload(shown.page->errView()));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(calls(QStringLiteral("/users/public")).size(), loads + 1);
}

TEST_F(UserProfilePageTest, AReplyWithoutAUserOrNotJsonKeepsWhatIsShown) {
    signIn(QString::fromLatin1(kChenmoPin));
    Shown shown(person(kLinqiu, kLinqiuPin));
    ASSERT_TRUE(shown.answered());
    // The state after a good load is kept here and compared after each bad reply. The user is
    // compared as a pointer, so even an equal copy put in its place would fail.
    const double loaded = shown.page->lastUpdate();
    const QVariantList values = shown.page->valuesForTweetsSection();
    const std::shared_ptr<RXUser> user = shown.page->user();
    for (const char* kind : {"body", "nonjson"}) {
        SCOPED_TRACE(kind);
        testsupport::StoreServer::Fields fault{
            {QStringLiteral("path"), QStringLiteral("/users/public")},
            {QStringLiteral("kind"), QString::fromLatin1(kind)}};
        if (QLatin1String(kind) == QLatin1String("body")) {
            // The "body" kind needs the text to send: valid JSON that reports success but has no
            // user. The "nonjson" kind is queued without a body of its own.
            fault.append({QStringLiteral("body"), QStringLiteral("{\"code\":\"0\"}")});
        }
        ASSERT_TRUE(server().queueFault(fault));
        // Asks for the load directly, because coming back into sight so soon after a good load
        // would not start one.
        shown.page->updateUserInfo();
        ASSERT_TRUE(shown.answered());
        EXPECT_EQ(shown.page->user(), user);
        EXPECT_EQ(shown.page->valuesForTweetsSection(), values);
        // A bad reply must not renew the time of the last load, or the page would go on showing
        // old data for another 1800 s.
        EXPECT_EQ(shown.page->lastUpdate(), loaded);
        EXPECT_EQ(shown.page->contactsArray().size(), 5u);
    }
}

TEST_F(UserProfilePageTest, AVisitorIsAskedToLogInAndAFollowTapSendsNothing) {
    signIn(QString());
    Shown shown(person(kChenmo, kChenmoPin));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.alert(), nullptr) << "not before 0.3 s";
    // Six steps of 50 ms bring the clock to the 0.3 s after which the dialog is due.
    settle(300);
    platform::BlockAlertView* alert = shown.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), utf8("是否登录查看更多信息？"));

    int prompts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QVMsgUserNeedLogin"), nullptr,
        [&](const platform::Notification&) { ++prompts; }, shown.page);
    // The page's own load is already in the log. From here on it can hold nothing but what the tap
    // causes.
    server().clearRequestLog();
    shown.page->onTapFollowBtn();
    settle();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), utf8("关注请先登录Quiva阅读账号"));
    EXPECT_TRUE(calls(QStringLiteral("/follows/follow")).isEmpty());
    EXPECT_EQ(shown.page->request(), nullptr);
    // Closed without animation, so the dialog is not left on the window when the page is taken
    // down.
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(UserProfilePageTest, ThePublicProfileAnswersCountersFlagsAndRefusals) {
    signIn(QString::fromLatin1(kLinqiuPin));
    const QVariantMap own = get("/users/public", {{QStringLiteral("user_id"), kLinqiu}});
    // The number of favourites is given to the owner alone. The same request for another user,
    // further down, must lack the key altogether and not merely hold 0.
    EXPECT_TRUE(own.contains(QStringLiteral("favourite_count")));
    for (const char* key :
         {"following_users_count", "follower_users_count", "user_tweet_count", "book_comment_count",
          "notes_entities_count", "read_books_count", "wish_books_count", "document_count",
          "current_user_is_following", "current_user_is_followed_by"}) {
        EXPECT_TRUE(own.contains(QString::fromLatin1(key))) << key;
    }
    const QVariantMap user = own.value(QStringLiteral("user")).toMap();
    EXPECT_EQ(user.value(QStringLiteral("role")).toInt(), 1);
    EXPECT_EQ(user.value(QStringLiteral("blog_address")).toString(),
              QStringLiteral("linqiu.example.com"));
    // These three accounts, with the site and the mail address, make up the five link rows that
    // the page shows for this user.
    EXPECT_EQ(user.value(QStringLiteral("public_social_accounts")).toList().size(), 3);

    // The pin alone is enough to find a user. The id in the reply shows that the right one was
    // found.
    const QVariantMap other =
        get("/users/public", {{QStringLiteral("name"), QString::fromLatin1(kChenmoPin)}});
    EXPECT_FALSE(other.contains(QStringLiteral("favourite_count")));
    EXPECT_EQ(other.value(QStringLiteral("user")).toMap().value(QStringLiteral("id")).toLongLong(),
              kChenmo);
    const QVariantMap nameless = get("/users/public", {{QStringLiteral("user_id"), 2005}});
    const auto namelessUser =
        RXUser::initWithUserInfoDict(nameless.value(QStringLiteral("user")).toMap());
    EXPECT_EQ(namelessUser->nickName(), utf8(RXUser::kNamelessNickName));

    const struct {
        const char* name;
        QVariantMap query;
        qint64 code;
    } refusals[] = {
        {"unknown id", {{QStringLiteral("user_id"), 987654}}, 1},
        {"unknown name", {{QStringLiteral("name"), QStringLiteral("nobody-here")}}, 1},
        {"id of another name",
         {{QStringLiteral("user_id"), kLinqiu},
          {QStringLiteral("name"), QString::fromLatin1(kChenmoPin)}},
         1},
        {"no key", {}, 1},
    };
    // Either key will do by itself, but when both are sent they must name the same person. A wrong
    // pair gets the same code as an unknown user or a request with no key.
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const QVariantMap reply = get("/users/public", refusal.query);
        EXPECT_EQ(reply.value(QStringLiteral("code")).toLongLong(), refusal.code);
        EXPECT_FALSE(reply.contains(QStringLiteral("user")));
    }
}

// The scheme decides, in capitals or not, and must match as a whole: "httpx:" begins like http and
// still opens nothing. A known scheme is not enough either, since a web address needs a host and a
// mail address needs someone to write to.
TEST(CommunityLinkPolicy, WebAddressesOpenInTheAppMailAsksAndOtherSchemesNothing) {
    using Target = CommunityLinkPolicy::Target;
    const struct {
        const char* url;
        Target target;
    } links[] = {
        {"http://example.org/a", Target::InAppPage},
        {"HTTPS://example.org/a?b=1", Target::InAppPage},
        {"mailto:someone@example.org", Target::MailProgram},
        {"mailto:", Target::Nothing},
        {"https:///nohost", Target::Nothing},
        {"httpx:odd.example.com", Target::Nothing},
        {"javascript:alert(1)", Target::Nothing},
        {"file:///etc/passwd", Target::Nothing},
        {"weixin://dl/chat", Target::Nothing},
        {"zurozad.oruzoza://share", Target::Nothing},
        {"/users/n/abc", Target::Nothing},
        {"", Target::Nothing},
    };
    for (const auto& link : links) {
        EXPECT_EQ(CommunityLinkPolicy::targetOf(QUrl(QString::fromLatin1(link.url))), link.target)
            << link.url;
    }
    const struct {
        const char* site;
        const char* url;
    } sites[] = {
        {"linqiu.example.com", "http://linqiu.example.com"},
        {" example.org/blog ", "http://example.org/blog"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"https://yuntian.example.com/blog", "https://yuntian.example.com/blog"},
        {"httpx:odd.example.com", "httpx:odd.example.com"},
        {"", ""},
    };
    for (const auto& site : sites) {
        EXPECT_EQ(CommunityLinkPolicy::siteURL(QString::fromUtf8(site.site)),
                  QUrl(QString::fromLatin1(site.url)))
            << site.site;
    }
}

TEST(CommunityLinkPolicy, BothBasePagesFollowThePolicy) {
    auto screens = std::make_shared<RecordingScreens>();
    ScreenFactory::install(screens);
    QList<QUrl> opened;
    platform::Application& application = platform::Application::shared();
    application.setExternalURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The app for this scheme counts as installed, so when the link opens nothing the reason is
    // the policy and not a missing app.
    application.setInstalledAppSchemes({QStringLiteral("weixin")});
    auto window = std::make_unique<platform::Window>();
    auto* page = new RightSlideViewController();
    auto* navigation = new NKNavigationController(page, window.get());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    testsupport::processEvents();

    page->onHyperLinkPressed(QUrl(QStringLiteral("https://example.org/a")));
    page->onHyperLinkPressed(QUrl(QStringLiteral("weixin://dl/chat")));
    page->onHyperLinkPressed(QUrl(QStringLiteral("javascript:alert(1)")));
    settle();
    // Three links were pressed and one arrived. The other two must neither reach the web page nor
    // be handed to the system.
    EXPECT_EQ(screens->webPages, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    EXPECT_TRUE(opened.isEmpty());

    page->onHyperLinkPressed(QUrl(QStringLiteral("mailto:someone@example.org")));
    settle();
    EXPECT_TRUE(opened.isEmpty()) << "not before the reader agrees";
    platform::BlockAlertView* alert = nullptr;
    for (platform::View* view : window->subviews()) {
        if (auto* found = qobject_cast<platform::BlockAlertView*>(view)) {
            alert = found;
        }
    }
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->message().contains(QStringLiteral("someone@example.org")));
    // Button 1 is the one that agrees. The address is passed on after this and not before.
    alert->dismissWithClickedButtonIndex(1, false);
    settle();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:someone@example.org"))});

    // The opener holds a reference to the local list, so it must be taken out before this function
    // ends. The schemes and the factory are process-wide too, and this test has no fixture to put
    // them back.
    application.setExternalURLOpener({});
    application.setInstalledAppSchemes({});
    ScreenFactory::install(nullptr);
}

TEST(CircleFriendsHeadView, SixUsersThenTheAllUsersItemAndTheCollapsedHeights) {
    const auto users = [](int count) {
        std::vector<std::shared_ptr<RXUser>> made;
        for (int n = 1; n <= count; ++n) {
            // No server is involved here, so these ids need not exist there. They serve to make
            // the users distinct.
            made.push_back(person(3000 + n, "someone"));
        }
        return made;
    };
    const struct {
        int users;
        int items;
    } cases[] = {{0, 0}, {6, 6}, {7, 7}, {8, 7}};
    // Up to six users each get an item. From the seventh on, six are shown and one further item
    // stands for everybody, so 7 and 8 users both give seven items. Seven users are the telling
    // case: the last item is not the seventh user.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.users);
        CircleFriendsHeadView strip(QRectF(0, 0, 375, 120), utf8("推荐关注"), QString(),
                                    CircleFriendsHeadView::RecommendUsers);
        strip.resetTimeLineRecommendUsers(users(c.users));
        platform::CollectionView* row = strip.collectionView();
        ASSERT_EQ(strip.numberOfItems(row, 0), c.items);
        if (c.items == 7) {
            auto* sixth = qobject_cast<UserButtonCell*>(strip.cellForItem(row, IndexPath(0, 5)));
            auto* all = qobject_cast<UserButtonCell*>(strip.cellForItem(row, IndexPath(0, 6)));
            ASSERT_NE(sixth, nullptr);
            ASSERT_NE(all, nullptr);
            EXPECT_EQ(sixth->user(), strip.userArray().at(5));
            // The item for all users carries no user, which tells it from the six before it.
            EXPECT_EQ(all->user(), nullptr) << "the all-users item";
            EXPECT_NE(qobject_cast<UserButtonAttentionCell*>(all), nullptr);
        }
    }

    // Layout 0 built 120 high opens to 120 and collapses to nothing.
    CircleFriendsHeadView recommended(QRectF(0, 0, 375, 120), utf8("推荐关注"), QString(),
                                      CircleFriendsHeadView::RecommendUsers);
    // The height passed in is remembered as the open height while the strip itself starts at 0.
    // Opening it below brings back the 120.
    EXPECT_EQ(recommended.frame().height(), 0) << "made collapsed";
    ASSERT_NE(recommended.aKeyAttentionBtn(), nullptr);
    recommended.setShowTopViewContainer(true);
    EXPECT_EQ(recommended.frame().height(), 120);
    EXPECT_FALSE(recommended.topViewContainer()->isHidden());
    recommended.setShowTopViewContainer(false);
    EXPECT_EQ(recommended.frame().height(), 0);
    EXPECT_TRUE(recommended.topViewContainer()->isHidden());
    // A delegate without the one-key answer: the tap does nothing.
    CircleFriendsHeadViewActionDelegate quiet;
    recommended.setDelegate(&quiet);
    // The delegate keeps its default methods, so the tap has to pass without an effect and without
    // a crash.
    recommended.aKeyAttentionBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);

    // Layout 1 collapsed shows only its second title row, at the top.
    const qreal height = 52 + 2 * 6 + UserButtonCell::defaultCellHeight() + 52;
    // The height adds up a title row of 52, a row of cells with 6 above and below, and a second
    // title row of 52. The strip has to be built with this full height, since that is what it
    // opens to.
    CircleFriendsHeadView related(QRectF(0, 0, 375, height), utf8("相关用户"), utf8("相关动态"),
                                  CircleFriendsHeadView::RelatedUsers);
    EXPECT_EQ(related.aKeyAttentionBtn(), nullptr);
    EXPECT_EQ(related.frame().height(), CircleFriendsHeadView::titleHeight());
    EXPECT_EQ(related.bottomViewContainer()->frame().top(), 0);
    EXPECT_EQ(related.bottomLabel()->text(), utf8("相关动态"));
    related.setShowTopViewContainer(true);
    EXPECT_EQ(related.frame().height(), height);
    // When open, the second title row takes the last 52 of the height. When collapsed it moves up
    // to 0, or it would lie outside the shortened frame.
    EXPECT_EQ(related.bottomViewContainer()->frame().top(), height - 52);
}

// The screens are built and inspected without a window, so this checks what the factory hands over
// to each page and not what a page loads.
TEST(ScreenFactoryDefaults, LaterScreensAreGreyPagesKeepingWhatTheyWereGiven) {
    ScreenFactory& factory = ScreenFactory::shared();
    auto owner = person(kChenmo, kChenmoPin);
    const struct {
        const char* place;
        std::unique_ptr<platform::ViewController> page;
        const char* key;
        QVariant value;
    } cases[] = {
        {"MessageDetailVC", factory.makeMessageDetailVC(owner), "userID", kChenmo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        ASSERT_NE(c.page, nullptr);
        EXPECT_EQ(c.page->objectName(), QString::fromLatin1(c.place));
        // The marker tells a placeholder page from a real screen. A screen that gets a class of
        // its own leaves this table and is checked by type, like those below.
        EXPECT_TRUE(c.page->property(ScreenFactory::kDefaultMarker).toBool());
        EXPECT_EQ(c.page->property(c.key), c.value);
    }
    // A post's page by guid and a note's by server id are the post detail page itself.
    auto byGuid = factory.makeDynamicDetailsVCWithTweetID(QStringLiteral("g-1"), false);
    // The cast pointer owns nothing. The page lives as long as the pointer returned by the
    // factory, here and in the checks that follow.
    auto* post = dynamic_cast<DynamicDetailsVC*>(byGuid.get());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->tweetGuid(), QStringLiteral("g-1"));
    auto byNote = factory.makeDynamicDetailsVCWithNoteID(77);
    auto* note = dynamic_cast<DynamicDetailsVC*>(byNote.get());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->noteServerID(), 77);
    // A page opened by a note's id has no guid to begin with, so code that needs one cannot count
    // on it just because the page exists.
    EXPECT_TRUE(note->tweetGuid().isEmpty());
    auto profile = factory.makeUserProfileSlideVC(owner);
    EXPECT_NE(dynamic_cast<UserProfileSlideVC*>(profile.get()), nullptr);
    // One user's posts are a screen of their own now, for the owner and titled as asked.
    auto posts = factory.makeRightSlideTweetsVC(QStringLiteral("/users/user_tweets"),
                                                QStringLiteral("/users/user_tweets"),
                                                utf8("随便说说"), owner);
    auto* list = dynamic_cast<RightSlideTweetsVC*>(posts.get());
    ASSERT_NE(list, nullptr);
    // Compared as a pointer: the list keeps the very user object it was given.
    EXPECT_EQ(list->tweetOwner(), owner);
    EXPECT_EQ(list->title(), utf8("随便说说"));
    EXPECT_EQ(list->updateURI(), QStringLiteral("/users/user_tweets"));
    // The favourites are a screen of their own too, reading the posts under the key given.
    auto favourites =
        factory.makeMineFavVC(QStringLiteral("/favourites"), QStringLiteral("/favourites"),
                              utf8("我的收藏"), QStringLiteral("entities"));
    auto* mine = dynamic_cast<MineFavVC*>(favourites.get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->enetitiesKey(), QStringLiteral("entities"));
    EXPECT_EQ(mine->loadMoreURI(), QStringLiteral("/favourites"));
}

} // namespace userprofilepagetest
