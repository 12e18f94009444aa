// The jump-token web page on the real web engine against the store server: the token request,
// the address the page loads logged in (and the login it brings), the pages that open without
// login, the title, and the offline message.

#include "src/account/JointLoginThroughWebVC.h"
#include "src/account/UserManager.h"
#include "src/util/BundleInfo.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestIsolation.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/net/CookieStore.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkCookie>

#include <algorithm>

#include <gtest/gtest.h>

namespace jointloginthroughwebvctest {

namespace {

using accountweb::kLoadWaitMs;
using Page = testsupport::LoopbackHttpServer;
using StoreServerFields = testsupport::StoreServer::Fields;

// A login kept by the shared user manager would break the tests here that expect nobody to be
// logged in. Registering takes place during static initialisation, and the constant itself is not
// read.
const bool registered = testsupport::addProcessReset([] { UserManager::resetSharedUserManager(); });

const char kServicePage[] =
    "<html><head><title>客服中心</title></head><body>有问题请留言</body></html>";

// Drives the screen through its two steps: it asks the login service for a jump token, then loads
// either the jump page with that token or the bare target. The tests tell the two apart by the web
// view's request address and by the number of token requests in the server's log.
class JumpTokenPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        pages_.setReply("/service", Page::Reply::ok(kServicePage, "text/html; charset=utf-8"));
        platform::ProgressHud::dismiss();
    }
    // The cookie store is shared by the process, and the jump page leaves a login cookie in it.
    // Without this a later test's web view could start out logged in.
    void TearDown() override { platform::CookieStore::shared().deleteAllCookies(); }

    // With std::nullopt as title the screen takes over the page's own title; a given one stays.
    JointLoginThroughWebVC* open(const QString& target, const std::optional<QString>& title) {
        auto* screen = new JointLoginThroughWebVC(target, title, nullptr);
        stage_.push(screen);
        return screen;
    }

    // Before the token reply the view has no address and is not loading either, so the loading
    // state alone would end the wait too early.
    static bool waitForLoad(JointLoginThroughWebVC* screen) {
        return testsupport::waitUntil(
            [&] {
                return !screen->webView()->requestURL().isEmpty() &&
                       !screen->webView()->isLoading();
            },
            kLoadWaitMs);
    }

    // Counts entries of the token command in the server's log. Tests clear the log before the step
    // they measure, since a login made beforehand is logged there too.
    int jumpTokenRequests() const {
        return int(accountweb::loginCommands(server_).count(QStringLiteral("2/9")));
    }

    testsupport::StoreServer server_;
    Page pages_;
    accountweb::Stage stage_;
};

TEST_F(JumpTokenPage, TheTokenRequestIsJsonWithTheTargetTheActionAndTheApp) {
    // The quotes and the backslash would break JSON put together without escaping. After parsing,
    // the target must come back unchanged, and comparing whole maps also rules out extra keys. The
    // screen is not pushed, so no page is loaded.
    const QString target = QStringLiteral(R"(https://127.0.0.1/buy?b="1"&c=\x)");
    JointLoginThroughWebVC screen(target, std::nullopt, nullptr);
    const auto request = platform::Json::parseObject(screen.jumpTokenRequest().toUtf8());
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(request.value, (QVariantMap{{QStringLiteral("to"), target},
                                          {QStringLiteral("action"), QStringLiteral("to")},
                                          {QStringLiteral("app"), BundleInfo::displayName()}}));
}

TEST_F(JumpTokenPage, ALoggedInUserOpensTheStorePageThroughTheJumpAddress) {
    ASSERT_TRUE(accountweb::jointLogin(QStringLiteral("zozuru"), QStringLiteral("zozuru-1234")));
    ASSERT_TRUE(server_.clearRequestLog());
    // The page goes on to the target only on the server's own host; a page of it is enough.
    const QString target =
        accountweb::rootOf(server_) + QStringLiteral("/register_protocol.htm?from=a&b=c d");
    JointLoginThroughWebVC* screen = open(target, QStringLiteral("客服"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->webView()->requestURL().isEmpty(); },
                                       kLoadWaitMs));
    EXPECT_EQ(jumpTokenRequests(), 1);

    // The first address loaded: the jump page with the token and the whole target escaped.
    const QUrl loaded = screen->webView()->requestURL();
    EXPECT_EQ(loaded.host(), server_.httpsUrl().host());
    EXPECT_EQ(loaded.path(), QStringLiteral("/login/jump"));
    const QString query = loaded.query(QUrl::FullyEncoded);
    // The key may not contain a bare &, while the second group takes all the rest. The target must
    // therefore be escaped as a whole: its part &b=c d arrives as %26b%3Dc%20d, and no piece of it
    // can pass for a parameter of the jump page.
    const QRegularExpression shape(QStringLiteral("^uqmpkey=[^&]+&to=(.*)$"));
    const QRegularExpressionMatch match = shape.match(query);
    ASSERT_TRUE(match.hasMatch()) << query.toStdString();
    EXPECT_EQ(match.captured(1), QString::fromLatin1(QUrl::toPercentEncoding(target)));

    // The jump page was asked with them.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QVariantList log = server_.requestLog();
            return std::any_of(log.begin(), log.end(), [](const QVariant& entry) {
                return entry.toMap().value(QStringLiteral("path")).toString() == u"/login/jump";
            });
        },
        kLoadWaitMs));
    ASSERT_TRUE(waitForLoad(screen));
    EXPECT_EQ(screen->title(), QStringLiteral("客服")) << "a given title stays";
}

TEST_F(JumpTokenPage, TheJumpPageLogsTheWebViewInAndGoesOnToTheTarget) {
    ASSERT_TRUE(accountweb::jointLogin(QStringLiteral("zozuru"), QStringLiteral("zozuru-1234")));
    ASSERT_TRUE(server_.clearRequestLog());
    const QString target =
        accountweb::rootOf(server_) + QStringLiteral("/register_protocol.htm?from=a&b=c%20d");
    JointLoginThroughWebVC* screen = open(target, QStringLiteral("客服"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->webView()->requestURL().isEmpty(); },
                                       kLoadWaitMs));
    const QUrl loaded = screen->webView()->requestURL();
    ASSERT_EQ(loaded.path(), QStringLiteral("/login/jump"));

    // The jump page took the wrapped key, logged the web view in and sent it on to the target.
    const auto loggedPath = [&](const QString& path) {
        const QVariantList log = server_.requestLog();
        const auto found = std::find_if(log.begin(), log.end(), [&](const QVariant& entry) {
            return entry.toMap().value(QStringLiteral("path")).toString() == path;
        });
        return found == log.end() ? QVariantMap() : found->toMap();
    };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !loggedPath(QStringLiteral("/login/jump")).isEmpty(); }, kLoadWaitMs));
    EXPECT_EQ(loggedPath(QStringLiteral("/login/jump")).value(QStringLiteral("status")).toInt(),
              302)
        << "the wrapped key is taken and the target is the server's own";
    // The jump address has a path too, so the wait names the target's path and does not stop at
    // the first page that has finished loading.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return screen->webView()->requestURL().path() ==
                       QStringLiteral("/register_protocol.htm") &&
                   !screen->webView()->isLoading();
        },
        kLoadWaitMs))
        << screen->webView()->requestURL().toString().toStdString();
    // The target was escaped once more to travel inside the jump address. Finding from with its
    // value a shows that it came out again with its own query intact.
    EXPECT_EQ(QUrlQuery(screen->webView()->requestURL()).queryItemValue(QStringLiteral("from")),
              QStringLiteral("a"));
    // The cookies are looked up for the jump address, since that is the page which set the login.
    const QList<QNetworkCookie> cookies = platform::CookieStore::shared().cookies(loaded);
    EXPECT_TRUE(std::any_of(cookies.begin(), cookies.end(), [](const QNetworkCookie& cookie) {
        return cookie.name() == "_applogin_" && !cookie.value().isEmpty();
    })) << "the web view's cookie store holds the login of the jump page";
    EXPECT_EQ(screen->title(), QStringLiteral("客服"));
}

TEST_F(JumpTokenPage, PagesOpenWithoutLoginWhenNoTokenComesOrTheTargetIsForeign) {
    {
        SCOPED_TRACE("nobody logged in: the token is refused");
        ASSERT_TRUE(server_.clearRequestLog());
        const QString target = pages_.url("/service").toString();
        JointLoginThroughWebVC* screen = open(target, std::nullopt);
        ASSERT_TRUE(waitForLoad(screen));
        // The token was asked for once and refused, and the screen then fell back to the target as
        // given, with nothing added to it.
        EXPECT_EQ(screen->webView()->requestURL(), QUrl(target));
        EXPECT_EQ(jumpTokenRequests(), 1);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return screen->title() == QStringLiteral("客服中心"); }, kLoadWaitMs))
            << "without a given title the page's own shows";
    }
    {
        SCOPED_TRACE("a foreign page is never sent through the jump page");
        // Logged in on purpose: a token could be had now, so the count of 0 below shows that the
        // foreign host alone keeps the screen from asking.
        ASSERT_TRUE(
            accountweb::jointLogin(QStringLiteral("zozuru"), QStringLiteral("zozuru-1234")));
        ASSERT_TRUE(server_.clearRequestLog());
        const QString target = QStringLiteral("https://foreign.invalid/page");
        JointLoginThroughWebVC* screen = open(target, QStringLiteral("外部"));
        // The .invalid domain is reserved and never resolves, so the test waits only for the
        // address to be set and not for a page to load.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !screen->webView()->requestURL().isEmpty(); }, kLoadWaitMs));
        EXPECT_EQ(screen->webView()->requestURL(), QUrl(target));
        accountweb::settle();
        EXPECT_EQ(jumpTokenRequests(), 0);
    }
}

TEST_F(JumpTokenPage, ATokenWithoutAJumpAddressOnTheLoginServiceLoadsTheTargetWithoutLogin) {
    const QString target = pages_.url("/service").toString();
    struct Case {
        const char* name;
        QString token;
        QString url;
    };
    // Both cases bring a token and differ only in the jump address: one has none, the other points
    // to a foreign host. In either case the token must not be used.
    const Case cases[] = {
        {"no jump address", QStringLiteral("0123456789abcdef0123456789abcdef"), QString()},
        {"a jump address off the login service", QStringLiteral("0123456789abcdef0123456789abcdef"),
         QStringLiteral("https://foreign.invalid/login/jump")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreServerFields reply{{QStringLiteral("command"), QStringLiteral("2/9")},
                                {QStringLiteral("status"), QStringLiteral("0")}};
        if (!c.token.isEmpty()) {
            reply.append({QStringLiteral("token"), c.token});
        }
        // An empty address leaves the field out of the reply altogether, so the first case covers
        // a missing field and not an empty one.
        if (!c.url.isEmpty()) {
            reply.append({QStringLiteral("url"), c.url});
        }
        // The queued reply answers the next token request in place of the server's own, so no
        // login is needed here.
        ASSERT_TRUE(server_.hook("POST", QStringLiteral("/login/queue"), reply).ok());
        // Each case has its own stage, so the screen of the first case is not underneath while the
        // second runs.
        accountweb::Stage stage;
        auto* screen = new JointLoginThroughWebVC(target, QStringLiteral("客服"), nullptr);
        stage.push(screen);
        ASSERT_TRUE(waitForLoad(screen));
        EXPECT_EQ(screen->webView()->requestURL(), QUrl(target));
        EXPECT_EQ(jumpTokenRequests(), 1);
        ASSERT_TRUE(server_.clearRequestLog());
    }
}

TEST_F(JumpTokenPage, OnlyAMissingConnectionIsReported) {
    JointLoginThroughWebVC* screen =
        open(pages_.url("/service").toString(), QStringLiteral("客服"));
    // The real load has to end first, so that the delegate calls below are the only source of a
    // message.
    ASSERT_TRUE(waitForLoad(screen));
    platform::WebViewError refused;
    refused.code = platform::WebViewError::kCannotConnectToHost;
    screen->webViewDidFailLoadWithError(screen->webView(), refused);
    // The silent error has to come first. Once the offline message is up the shared HUD is
    // visible, and this check could no longer tell the two apart.
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    platform::WebViewError offline;
    offline.code = platform::WebViewError::kNotConnectedToInternet;
    screen->webViewDidFailLoadWithError(screen->webView(), offline);
    ASSERT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QString::fromUtf8("请连接至互联网后刷新页面"));
}

} // namespace

} // namespace jointloginthroughwebvctest
