// The in-app web page on the real web engine: own-host pages through the store server's login
// bridge, outside pages loaded directly under the system's agent whatever their markers say,
// the user agent after leaving, the title, the no-connection message and the options menu.

#include "src/app/AppManager.h"
#include "src/app/NKNavigationController.h"
#include "src/app/QEBWebViewController.h"
#include "src/ui/RXWebView.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/components/BlockActionSheet.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace webpagetest {

namespace {

using Server = testsupport::LoopbackHttpServer;

// Real engine loads take a while on a busy machine; each wait is a guard, not a timing.
constexpr int kLoadWaitMs = 30000;

// Delivers what is already queued, advances the injector, then delivers what that set off, so
// callers look at a state where both have been handled.
void settle(qint64 ms = 600) {
    testsupport::processEvents();
    platform::EventInjector::advance(ms);
    testsupport::processEvents();
}

// Read from the shared defaults and not from a page, so it can still be asked once the page has
// been popped.
QString agentDefault() {
    return platform::UserDefaults::standard().stringForKey(
        QString::fromLatin1(platform::WebView::kUserAgentDefaultsKey));
}

// The log holds the store's other requests too; only entries with this functionId count.
int bridgeCalls(const testsupport::StoreServer& server) {
    int calls = 0;
    for (const QVariant& entry : server.requestLog()) {
        if (entry.toMap().value(QStringLiteral("functionId")).toString() == u"loginBridge") {
            ++calls;
        }
    }
    return calls;
}

class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, with window_ then
        // null.
        ASSERT_TRUE(store_.isRunning()) << store_.startError().toStdString();
        platform::Screen::mainScreen().show();
        window_ = std::make_unique<platform::Window>();
        navigation_ = new NKNavigationController(new platform::ViewController);
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        settle();
    }

    void TearDown() override {
        // Cookies and the HUD belong to the process, not to the window, so a sign-in or a message
        // would otherwise reach the next test.
        platform::CookieStore::shared().deleteAllCookies();
        platform::ProgressHud::dismiss();
        // The window goes before the last round of events, so whatever its end posts is handled
        // inside this test while the store server is still up.
        window_.reset();
        testsupport::processEvents();
    }

    void signIn() {
        const QList<QNetworkCookie> cookies =
            QNetworkCookie::parseCookies(store_.signIn(QStringLiteral("reader")));
        // Ends only this helper; the calling test goes on without the cookie.
        ASSERT_FALSE(cookies.isEmpty());
        // Stored under the store's own address, so that requests to that host carry it.
        platform::CookieStore::shared().setCookie(cookies.first(), store_.httpsUrl());
    }

    QString storePage(const QString& pathAndQuery) const {
        QString root = store_.httpsUrl().toString();
        while (root.endsWith(u'/')) {
            root.chop(1);
        }
        return root + pathAndQuery;
    }

    // `server`'s address under a host name other than the store's.
    QUrl outsideAddress(const Server& server, const QString& pathAndQuery) const {
        // mid(1) drops the path's leading slash, which relies on the server's address ending in
        // one.
        QUrl url(server.url().toString() + pathAndQuery.mid(1));
        const bool storeIsNumeric = store_.httpsUrl().host() == u"127.0.0.1";
        // Both names lead to this machine, yet they differ as hosts. Whichever one the store uses,
        // the page gets the other and so counts as outside while still reaching `server`.
        url.setHost(storeIsNumeric ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"));
        return url;
    }

    // Pushes without animation and hands back the same pointer. Tests that wait keep it in a
    // QPointer, since the navigation controller holds the page.
    QEBWebViewController* open(QEBWebViewController* page) {
        navigation_->pushViewController(page, false);
        settle();
        return page;
    }

    // Declared before the window, so the server outlives the pages that talk to it.
    testsupport::StoreServer store_;
    std::unique_ptr<platform::Window> window_;
    QPointer<NKNavigationController> navigation_;
};

TEST_F(WebPageTest, AnOwnHostPageGoesThroughTheBridgeAndLoadsWithTheToken) {
    signIn();
    const QString address = storePage(QStringLiteral("/help/faq.html?id=3"));
    QPointer<QEBWebViewController> page =
        open(new QEBWebViewController(address, QStringLiteral("帮助")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The page and its web view are checked on each round, as either may be missing while
            // events run. The token in the request's address is the sign that the bridge has
            // answered.
            return page && page->webView() &&
                   QUrlQuery(page->webView()->requestURL())
                       .hasQueryItem(QStringLiteral("tokenKey"));
        },
        kLoadWaitMs));
    EXPECT_TRUE(page->isQVURL());
    EXPECT_EQ(bridgeCalls(store_), 1);
    // The address's own query has to survive beside the added token.
    EXPECT_EQ(QUrlQuery(page->webView()->requestURL()).queryItemValue(QStringLiteral("id")),
              QStringLiteral("3"));
    EXPECT_EQ(agentDefault(), AppManager::zorovoUserAgent()) << "the app's own agent";
    // The condition is never met, so this just lets events run for 500 ms: time for the loaded
    // page's title to arrive and wrongly replace the given one.
    testsupport::waitUntil([] { return false; }, 500);
    EXPECT_EQ(page->title(), QStringLiteral("帮助")) << "a given title stays after the load";
}

TEST_F(WebPageTest, AnOutsidePageWithTheBridgeMarkerLoadsDirectlyUnderTheSystemsAgent) {
    signIn();
    Server outside;
    outside.setReply(QStringLiteral("/page.html"),
                     Server::Reply::ok("<html><head><title>外部页面</title></head><body>x</body>"
                                       "</html>",
                                       "text/html; charset=utf-8"));
    // The query imitates an address already marked for the bridge; only the host tells that it is
    // not the store's.
    const QUrl address =
        outsideAddress(outside, QStringLiteral("/page.html?from=loginBridge&type=ebook-m"));
    // The empty title leaves room for the page's own, which is checked below.
    QPointer<QEBWebViewController> page =
        open(new QEBWebViewController(address.toString(), QString()));
    // Waits on the server's side, so the request's real headers and query can be examined.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return outside.requestCount(QStringLiteral("/page.html")) > 0; }, kLoadWaitMs));
    const Server::Request request = outside.requests(QStringLiteral("/page.html")).first();
    EXPECT_FALSE(request.query().contains("tokenKey"));
    // Compared by its beginning: the engine may add to the agent.
    EXPECT_TRUE(
        QString::fromUtf8(request.header("User-Agent")).startsWith(AppManager::originUserAgent()))
        << request.header("User-Agent").toStdString();
    EXPECT_FALSE(page->isQVURL());
    EXPECT_EQ(bridgeCalls(store_), 0) << "no bridge call reaches the server";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return page && page->title() == QStringLiteral("外部页面"); }, kLoadWaitMs))
        << "the page's own title";

    // Leaving is what puts the app's agent back, so the default is read only after the pop.
    navigation_->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(agentDefault(), AppManager::zorovoUserAgent())
        << "the app's agent again after leaving";
}

TEST_F(WebPageTest, NoConnectionShowsTheMessageOtherFailuresNothing) {
    QEBWebViewController page(QStringLiteral("about:blank"), QString());
    platform::WebViewError error;
    error.code = platform::WebViewError::kTimedOut;
    // The handler is called directly with a null web view, so no real load has to fail. The
    // time-out comes first, since a message already showing would hide a wrong one.
    page.webViewDidFailLoadWithError(nullptr, error);
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    error.code = platform::WebViewError::kNotConnectedToInternet;
    page.webViewDidFailLoadWithError(nullptr, error);
    ASSERT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QStringLiteral("请连接至互联网后刷新页面"));
}

TEST_F(WebPageTest, TheOptionsMenuOffersRefreshShareAndTheBrowser) {
    QPointer<QEBWebViewController> plain =
        open(new QEBWebViewController(QStringLiteral("about:blank"), QStringLiteral("无菜单")));
    EXPECT_EQ(plain->navigationItem()->rightBarButtonItem(), nullptr);

    auto* withMenu =
        new QEBWebViewController(QStringLiteral("about:blank"), QStringLiteral("菜单"));
    // Set before the page is pushed; the button is looked for once it is shown.
    withMenu->setShowOptionsMenu(true);
    open(withMenu);
    EXPECT_NE(withMenu->navigationItem()->rightBarButtonItem(), nullptr);

    QList<QUrl> opened;
    // Takes the place of the system's browser and claims success, so nothing leaves the test.
    platform::Application::shared().setExternalURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    withMenu->showMoreOptions();
    settle();
    platform::BlockActionSheet* sheet = nullptr;
    // The sheet is looked for among the window's direct subviews, not inside the page's view.
    for (platform::View* view : window_->subviews()) {
        if (auto* found = qobject_cast<platform::BlockActionSheet*>(view)) {
            sheet = found;
        }
    }
    ASSERT_NE(sheet, nullptr);
    QStringList titles;
    for (int i = 0; i < sheet->numberOfButtons(); ++i) {
        titles << sheet->buttonTitleAtIndex(i);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("刷新"), QStringLiteral("分享"),
                                   QStringLiteral("用 Safari 打开"), QStringLiteral("取消")}));
    // Closing by the cancel button's index leaves without choosing an entry.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    settle();
    // The opener refers to the local list above but sits in the shared application, so it has to
    // be taken out before the list goes.
    platform::Application::shared().setExternalURLOpener({});
}

TEST_F(WebPageTest, AnAddressThatIsNoURLIsEscapedOnce) {
    // The space and the characters outside ASCII keep this from being a proper address as written,
    // yet the result must be valid with its host intact.
    QEBWebViewController page(QStringLiteral("https://example.org/搜索 页?q=书"), QString());
    EXPECT_TRUE(page.urlToLoad().isValid());
    EXPECT_EQ(page.urlToLoad().host(), QStringLiteral("example.org"));
    QEBWebViewController nothing(QStringLiteral("no address at all"), QString());
    // Text without scheme or host ends as an empty address, not as a guessed one.
    EXPECT_TRUE(nothing.urlToLoad().isEmpty());
}

} // namespace

} // namespace webpagetest
