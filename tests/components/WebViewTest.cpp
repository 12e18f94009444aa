/*
 * Runs the web view against real engine loads, fed by inline HTML or loopback servers, and checks
 * what the delegate hears, what reaches the server, how errors translate, where the native widget
 * sits and what pictures of the screen show. Most tests build a view outside any window or on the
 * shown screen, start a load, pump events until the recorder has seen the outcome, and then
 * compare. Checks that something does not happen first wait for the decisive delegate call and
 * then pump a little longer. The screen, cookie store, touch dispatcher and user defaults come
 * from shared accessors, so tests meet the same ones.
 */
#include "platform/components/WebView.h"
#include "platform/components/WebViewTrust.h"

#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/TouchDispatcher.h"
#include "platform/views/Window.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace webviewtest {

using platform::WebView;
using platform::WebViewDelegate;
using platform::WebViewError;
using platform::WebViewRequest;
using Server = testsupport::LoopbackHttpServer;
using NavigationType = WebViewDelegate::NavigationType;

namespace {

// Real engine loads take a while on a busy machine; each wait is a guard, not a timing.
constexpr int kLoadWaitMs = 30000;

// Records every delegate call; refuses requests whose URL text starts with a refused prefix.
struct Recorder : WebViewDelegate {
    // Grows in step with `types`: entry i of both vectors describes the same request, so
    // `asked.back()` and `types.back()` belong together.
    std::vector<WebViewRequest> asked;
    std::vector<NavigationType> types;
    std::vector<QString> events;
    std::vector<WebViewError> errors;
    // Compared with the start of the full URL text, so a prefix ending in "/blocked" also refuses
    // "/blocked/x". An empty list lets every request through.
    QStringList refusedPrefixes;
    int finished = 0;

    // Records the request before deciding, so refused requests are in `asked` as well. The tests
    // rely on this when they wait for a request that they also refuse.
    bool webViewShouldStartLoadWithRequest(WebView*, const WebViewRequest& request,
                                           NavigationType type) override {
        asked.push_back(request);
        types.push_back(type);
        for (const QString& prefix : refusedPrefixes) {
            if (request.urlText.startsWith(prefix)) {
                return false;
            }
        }
        return true;
    }
    void webViewDidStartLoad(WebView*) override { events.push_back(QStringLiteral("start")); }
    void webViewDidFinishLoad(WebView*) override {
        events.push_back(QStringLiteral("finish"));
        ++finished;
    }
    void webViewDidFailLoadWithError(WebView*, const WebViewError& error) override {
        events.push_back(QStringLiteral("fail"));
        errors.push_back(error);
    }

    // `count` is the total since the recorder was made, not the number of further finishes: a
    // test's second load waits for 2, its third for 3. A total already reached returns without
    // waiting for a new load.
    bool waitForFinish(int count = 1) {
        return testsupport::waitUntil([&] { return finished >= count; }, kLoadWaitMs);
    }
    // Errors are never cleared, so this is true from the first failure on and cannot be used to
    // wait for a second one.
    bool waitForFailure() {
        return testsupport::waitUntil([&] { return !errors.empty(); }, kLoadWaitMs);
    }
    // Searches the whole history rather than just the latest request, so requests that follow the
    // one looked for do not hide it.
    bool wasAskedFor(const QString& prefix) const {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const WebViewRequest& r) { return r.urlText.startsWith(prefix); });
    }
};

// Whether the page's widget shows nothing of itself on the screen widget: hidden, or placed
// beside it.
bool offScreen(const QWidget& widget) {
    // A widget without a parent counts as off screen. `isVisibleTo` asks whether the widget would
    // show if its parent did, so the answer holds even when the screen widget itself has not been
    // shown.
    const QWidget* const parent = widget.parentWidget();
    return parent == nullptr || !widget.isVisibleTo(parent) ||
           !parent->rect().intersects(widget.geometry());
}

// Pumps events for a short, bounded while to show that something does NOT happen.
void settle(int ms = 500) {
    // The condition is never true, so the wait runs its full time while events keep being
    // delivered; the result carries no information and is dropped.
    testsupport::waitUntil([] { return false; }, ms);
}

// Title and body go in as raw markup, unescaped, which lets callers pass elements in `body`. The
// page declares no charset: over HTTP the reply's header supplies it, and inline callers decode
// the bytes to a QString first.
QByteArray htmlPage(const QByteArray& title, const QByteArray& body = {}) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

Server::Reply htmlReply(const QByteArray& title, const QByteArray& body = {}) {
    return Server::Reply::ok(htmlPage(title, body), "text/html; charset=utf-8");
}

// The view is put in no window, so these loads run off screen. The delegate is attached in the
// constructor and so hears the very first load. The width of 320 is what the layout and scaling
// checks count on.
struct Fixture {
    std::unique_ptr<WebView> view = std::make_unique<WebView>(QRectF(0, 0, 320, 480));
    Recorder recorder;
    Fixture() { view->setDelegate(&recorder); }
};

} // namespace

TEST(WebView, LoadsLocalHtmlOffscreenAndEvaluatesTheTitle) {
    Fixture f;
    // The title is not ASCII, so the comparisons below also show that the text survives the way
    // into the engine and back out.
    f.view->loadHTMLString(QString::fromUtf8(htmlPage("本地页面", "<p>hello</p>")),
                           QUrl(QStringLiteral("file:///tmp/")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    EXPECT_EQ(f.recorder.events.front(), QStringLiteral("start"));
    EXPECT_TRUE(f.recorder.errors.empty());
    // The content load is offered under its base URL, never as the engine's data: address.
    ASSERT_FALSE(f.recorder.asked.empty());
    EXPECT_EQ(f.recorder.asked.front().urlText, QStringLiteral("file:///tmp/"));

    EXPECT_EQ(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("document.title")),
              QStringLiteral("本地页面"));
    EXPECT_EQ(f.view->title(), QStringLiteral("本地页面"));

    QVariant answer;
    bool ok = false;
    bool called = false;
    // The answer comes through a callback that may run after this call has returned, so `called`
    // tells "not answered yet" apart from an answer whose `ok` is false.
    f.view->evaluateJavaScript(QStringLiteral("6 * 7"), [&](const QVariant& value, bool good) {
        answer = value;
        ok = good;
        called = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return called; }, kLoadWaitMs));
    EXPECT_TRUE(ok);
    EXPECT_EQ(answer.toInt(), 42);
}

TEST(WebView, ScriptValuesAsTextAndFailuresAsEmpty) {
    Fixture f;
    f.view->loadHTMLString(QString::fromUtf8(htmlPage("t")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    struct Case {
        const char* script;
        const char* text;
    };
    // Strings come back bare, without quotes, while an array comes back as compact JSON: `[1,
    // 'a']` loses its space and gains double quotes. Undefined, null, a thrown error and a syntax
    // error all give the empty string, so the text form cannot tell a failure from a script
    // without a value.
    const Case cases[] = {
        {"1 + 1", "2"},
        {"1.5", "1.5"},
        {"'abc'", "abc"},
        {"true", "true"},
        {"[1, 'a']", "[1,\"a\"]"},
        {"undefined", ""},
        {"null", ""},
        {"throw new Error('x')", ""},
        {"this is not javascript", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.view->stringByEvaluatingJavaScriptFromString(QString::fromUtf8(c.script)),
                  QString::fromUtf8(c.text))
            << c.script;
    }
    // Starts as true so that the false expected below can only have come from the callback, which
    // is where a failure is told apart from an empty value.
    bool okFromThrow = true;
    bool called = false;
    f.view->evaluateJavaScript(QStringLiteral("throw new Error('x')"),
                               [&](const QVariant&, bool ok) {
                                   okFromThrow = ok;
                                   called = true;
                               });
    ASSERT_TRUE(testsupport::waitUntil([&] { return called; }, kLoadWaitMs));
    EXPECT_FALSE(okFromThrow);
}

TEST(WebView, RefusedCustomSchemeNavigationNeverLoads) {
    Fixture f;
    f.recorder.refusedPrefixes << QStringLiteral("zozuru-test:");
    f.view->loadHTMLString(QString::fromUtf8(htmlPage("first")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    // Taken after the first page has finished, so any start, finish or fail caused by the refused
    // navigation would make the later count differ.
    const auto eventsBefore = f.recorder.events.size();

    f.view->evaluateJavaScript(
        QStringLiteral("location.href = 'zozuru-test://open/book?id=12&t=%E4%B8%AD'"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return f.recorder.wasAskedFor(QStringLiteral("zozuru-test:")); }, kLoadWaitMs));
    // The delegate is asked before a load would begin, so stopping at the question would prove
    // little. This gives a stray start or failure time to arrive.
    settle();

    const WebViewRequest& asked = f.recorder.asked.back();
    // The address must arrive exactly as the page wrote it, with %E4%B8%AD still escaped instead
    // of decoded to a character.
    EXPECT_EQ(asked.urlText, QStringLiteral("zozuru-test://open/book?id=12&t=%E4%B8%AD"));
    EXPECT_TRUE(asked.isMainFrame);
    // Nothing started, nothing failed, and the first page is still the one shown.
    EXPECT_EQ(f.recorder.events.size(), eventsBefore);
    EXPECT_EQ(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("document.title")),
              QStringLiteral("first"));
}

TEST(WebView, UnknownSchemeIsNeverLoadedEvenWhenTheDelegateAllowsIt) {
    Fixture f;
    f.view->loadHTMLString(QString::fromUtf8(htmlPage("first")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    // No prefix is refused in this test, so the recorder answers true; the address must still not
    // replace the page, and must not be reported as an error either.
    f.view->evaluateJavaScript(QStringLiteral("location.href = 'zozuru-test://allowed'"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return f.recorder.wasAskedFor(QStringLiteral("zozuru-test:")); }, kLoadWaitMs));
    settle();
    EXPECT_TRUE(f.recorder.errors.empty());
    EXPECT_EQ(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("document.title")),
              QStringLiteral("first"));
}

TEST(WebView, RefusedHttpNavigationAndRedirectNeverReachTheServer) {
    Server server;
    // Two routes lead to a refused address: a link in this page, refused before anything is sent,
    // and a redirect, which comes to light only once the server has answered /hop.
    server.setReply("/start", htmlReply("start", "<a id='l' href='/blocked'>go</a>"));
    server.setReply("/blocked", htmlReply("blocked"));
    server.setRedirect("/hop", "/target");
    server.setReply("/target", htmlReply("target"));
    Fixture f;
    // Ends with a slash, so appending "blocked" or "target" gives the full address that the
    // recorder compares with.
    const QString base = server.url(QStringLiteral("/")).toString();
    f.recorder.refusedPrefixes << base + QStringLiteral("blocked")
                               << base + QStringLiteral("target");

    f.view->loadRequest(server.url(QStringLiteral("/start")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    // A load asked for by the program is reported as `Other`; only the click further down is
    // reported as a followed link.
    EXPECT_EQ(f.recorder.types.front(), NavigationType::Other);

    // A link the user follows.
    f.view->evaluateJavaScript(QStringLiteral("document.getElementById('l').click()"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return f.recorder.wasAskedFor(base + QStringLiteral("blocked")); }, kLoadWaitMs));
    // A click made by script on an anchor counts as a followed link, so no real mouse event is
    // needed here.
    EXPECT_EQ(f.recorder.types.back(), NavigationType::LinkClicked);
    settle();
    // A refused link neither starts nor fails anything.
    EXPECT_EQ(f.recorder.events,
              (std::vector<QString>{QStringLiteral("start"), QStringLiteral("finish")}));

    // A redirect to a refused address: the delegate sees it as a redirect and refuses it.
    f.view->loadRequest(server.url(QStringLiteral("/hop")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return f.recorder.wasAskedFor(base + QStringLiteral("target")); }, kLoadWaitMs));
    settle();
    EXPECT_TRUE(f.recorder.asked.back().isRedirect);
    // The counts show how far each attempt got: the link target was never requested, /hop was
    // requested once because its answer is what holds the redirect, and the redirect's target was
    // never requested.
    EXPECT_EQ(server.requestCount(QStringLiteral("/blocked")), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/target")), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/hop")), 1);
    // What the delegate saw start ends (as cancelled), never as a finished load.
    EXPECT_EQ(f.recorder.events,
              (std::vector<QString>{QStringLiteral("start"), QStringLiteral("finish"),
                                    QStringLiteral("start"), QStringLiteral("fail")}));
    ASSERT_EQ(f.recorder.errors.size(), 1u);
    EXPECT_EQ(f.recorder.errors.front().code, WebViewError::kCancelled);
    // Only says that the redirect's target is not shown; which page remains after the cancelled
    // load is left open.
    EXPECT_NE(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("document.title")),
              QStringLiteral("target"));
}

TEST(WebView, RequestFilterBlocksSubresources) {
    Server server;
    server.setReply("/page", htmlReply("page", "<img src='/picture.png'>"));
    // The body is not a real PNG. That does not matter, because only the number of requests for
    // the path is examined.
    server.setReply("/picture.png", Server::Reply::ok("x", "image/png"));
    Fixture f;
    std::vector<QString> filtered;
    // The navigation to the page itself is a main-frame request and passes; the image is not, so
    // the same rule turns it down. Each address is noted before the answer, so the refused one can
    // be found afterwards.
    f.view->setRequestFilter([&](const WebViewRequest& request) {
        filtered.push_back(request.urlText);
        return request.isMainFrame;
    });
    f.view->loadRequest(server.url(QStringLiteral("/page")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    // Gives a late image request time to reach the server, so that the zero count below means
    // blocked and not merely early.
    settle();
    EXPECT_EQ(server.requestCount(QStringLiteral("/page")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/picture.png")), 0);
    EXPECT_TRUE(std::any_of(filtered.begin(), filtered.end(),
                            [](const QString& u) { return u.endsWith("/picture.png"); }));
}

TEST(WebView, SeesCookiesOfTheHttpClientAndHandsPageCookiesBack) {
    Server server;
    server.setReply("/login",
                    Server::Reply::ok("ok").header("Set-Cookie", "session=abc123; Path=/"));
    server.setReply("/page", htmlReply("page"));
    bool answered = false;
    // The login is done by the HTTP client before any view is made here, so the page can have the
    // session cookie only through the store that both use.
    platform::HttpClient::shared().send(platform::HttpRequest(server.url(QStringLiteral("/login"))),
                                        [&](const platform::HttpResponse&) { answered = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));

    Fixture f;
    f.view->loadRequest(server.url(QStringLiteral("/page")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    // Exactly one request must exist before its Cookie header is read, so that `front()` is surely
    // the one made by this load.
    ASSERT_EQ(server.requestCount(QStringLiteral("/page")), 1);
    EXPECT_TRUE(server.requests(QStringLiteral("/page"))
                    .front()
                    .header("Cookie")
                    .contains("session=abc123"));
    // The login cookie was set without HttpOnly, which is why script can read it as well as the
    // server.
    EXPECT_TRUE(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("document.cookie"))
                    .contains(QStringLiteral("session=abc123")));

    // A cookie the page sets reaches the store the HTTP client uses.
    f.view->evaluateJavaScript(QStringLiteral("document.cookie = 'fromPage=yes; path=/'"));
    const QUrl pageUrl = server.url(QStringLiteral("/page"));
    // A cookie written by the page reaches the store some time after the script ran, so the store
    // is polled until both name and value match.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto cookies = platform::CookieStore::shared().cookies(pageUrl);
            return std::any_of(cookies.begin(), cookies.end(), [](const QNetworkCookie& c) {
                return c.name() == "fromPage" && c.value() == "yes";
            });
        },
        kLoadWaitMs));

    // And a cookie the app deletes is gone from the page too.
    for (const QNetworkCookie& cookie : platform::CookieStore::shared().storedCookies()) {
        if (cookie.name() == "session") {
            platform::CookieStore::shared().deleteCookie(cookie);
        }
    }
    // Deletion also reaches the engine with a delay. Each round asks the live page again, without
    // reloading it, so the cookie has to vanish from a page that is already open.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !f.view
                        ->stringByEvaluatingJavaScriptFromString(QStringLiteral("document.cookie"))
                        .contains(QStringLiteral("session="));
        },
        kLoadWaitMs));
}

TEST(WebView, FailedConnectionReportsThePlatformCode) {
    const testsupport::ClosedPort closed;
    // Port 0 is not an address one can connect to, so with it the load would fail for a different
    // reason from the one under test.
    ASSERT_NE(closed.port(), 0);
    Fixture f;
    f.view->loadRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port())));
    ASSERT_TRUE(f.recorder.waitForFailure());
    EXPECT_EQ(f.recorder.errors.front().code, WebViewError::kCannotConnectToHost);
    // Errors carry the Foundation domain name whatever engine reported them, so callers can
    // compare domain and code as they would on Apple systems.
    EXPECT_EQ(f.recorder.errors.front().domain, QStringLiteral("NSURLErrorDomain"));
    EXPECT_EQ(f.recorder.finished, 0);
}

TEST(WebView, StopLoadingReportsCancelled) {
    Server server;
    Server::Reply slow = htmlReply("slow");
    // Keeps the server from answering, so the load stays in progress for as long as the test needs
    // it.
    slow.hold = true;
    server.setReply("/slow", slow);
    Fixture f;
    f.view->loadRequest(server.url(QStringLiteral("/slow")));
    // One held reply proves that the request has reached the server. Stopping earlier could hit a
    // load that had not really begun, and `isLoading` would be a matter of timing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }, kLoadWaitMs));
    EXPECT_TRUE(f.view->isLoading());
    f.view->stopLoading();
    ASSERT_TRUE(f.recorder.waitForFailure());
    EXPECT_EQ(f.recorder.errors.front().code, WebViewError::kCancelled);
}

TEST(WebView, HttpErrorStatusStillFinishesTheLoad) {
    Server server;
    server.setReply("/missing", Server::Reply::withStatus(404));
    Fixture f;
    f.view->loadRequest(server.url(QStringLiteral("/missing")));
    // A 404 is a complete HTTP exchange and so counts as a finished load. The wait ends on either
    // outcome, so a wrongly reported error shows up at once instead of after the 30 second guard.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return f.recorder.finished > 0 || !f.recorder.errors.empty(); }, kLoadWaitMs));
    EXPECT_TRUE(f.recorder.errors.empty());
}

TEST(WebViewError, MapsEngineErrorsToPlatformCodes) {
    using Domain = WebViewError::EngineDomain;
    struct Case {
        Domain domain;
        int engine;
        int expected;
    };
    // Several engine codes may share one platform code: -7 and -118 both become a timeout. The
    // same engine code, -106, maps alike under the connection and DNS domains, and a number with
    // no mapping, such as -9999, falls back to `kUnknown`.
    const Case cases[] = {
        {Domain::Connection, -106, WebViewError::kNotConnectedToInternet},
        {Domain::Dns, -106, WebViewError::kNotConnectedToInternet},
        {Domain::Internal, -3, WebViewError::kCancelled},
        {Domain::Connection, -102, WebViewError::kCannotConnectToHost},
        {Domain::Dns, -105, WebViewError::kCannotFindHost},
        {Domain::Connection, -7, WebViewError::kTimedOut},
        {Domain::Connection, -118, WebViewError::kTimedOut},
        {Domain::Connection, -101, WebViewError::kNetworkConnectionLost},
        {Domain::Certificate, -202, WebViewError::kServerCertificateUntrusted},
        {Domain::Internal, -6, WebViewError::kFileDoesNotExist},
        {Domain::Internal, -301, WebViewError::kUnsupportedURL},
        {Domain::Internal, -300, WebViewError::kBadURL},
        {Domain::Connection, -9999, WebViewError::kUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebViewError::codeForEngineError(c.domain, c.engine), c.expected) << c.engine;
    }
    const WebViewError error =
        WebViewError::fromEngine(Domain::Connection, -106, QStringLiteral("offline"),
                                 QUrl(QStringLiteral("http://example.invalid/")));
    EXPECT_EQ(error.domain, QStringLiteral("NSURLErrorDomain"));
    // Written as a number on purpose: the table above compares with the named constants, so only
    // this line would notice if the value of `kNotConnectedToInternet` itself changed.
    EXPECT_EQ(error.code, -1009);
    EXPECT_EQ(error.localizedDescription, QStringLiteral("offline"));
}

TEST(WebView, GoesBackAndForward) {
    Server server;
    server.setReply("/a", htmlReply("A"));
    server.setReply("/b", htmlReply("B"));
    Fixture f;
    EXPECT_FALSE(f.view->canGoBack());
    f.view->loadRequest(server.url(QStringLiteral("/a")));
    // Finishes add up over the test: /a makes 1, /b makes 2, going back makes 3 and going forward
    // makes 4. Each step waits for its own total, because acting while a load is still running
    // would blur which page the history stands on.
    ASSERT_TRUE(f.recorder.waitForFinish(1));
    f.view->loadRequest(server.url(QStringLiteral("/b")));
    ASSERT_TRUE(f.recorder.waitForFinish(2));
    EXPECT_TRUE(f.view->canGoBack());
    EXPECT_FALSE(f.view->canGoForward());

    f.view->goBack();
    ASSERT_TRUE(f.recorder.waitForFinish(3));
    EXPECT_EQ(f.view->requestURL(), server.url(QStringLiteral("/a")));
    // Moving through the history asks the delegate again, with a type of its own, even though the
    // address was loaded before.
    EXPECT_EQ(f.recorder.types.back(), NavigationType::BackForward);
    EXPECT_TRUE(f.view->canGoForward());
    f.view->goForward();
    ASSERT_TRUE(f.recorder.waitForFinish(4));
    EXPECT_EQ(f.view->requestURL(), server.url(QStringLiteral("/b")));
}

TEST(WebView, SendsTheCustomOrRegisteredUserAgent) {
    Server server;
    server.setReply("/ua", htmlReply("ua"));
    Fixture f;
    EXPECT_FALSE(WebView::defaultUserAgent().isEmpty());

    // Registered after the view was made and before its first load, so the view must not settle on
    // its user agent for good at construction.
    platform::UserDefaults::standard().registerDefaults(
        {{QString::fromLatin1(WebView::kUserAgentDefaultsKey), QStringLiteral("Registered/1.0")}});
    f.view->loadRequest(server.url(QStringLiteral("/ua")));
    ASSERT_TRUE(f.recorder.waitForFinish(1));
    // The custom value takes precedence over the registered one. The reload then asks for the same
    // path again, giving two recorded requests to compare in order.
    f.view->setCustomUserAgent(QStringLiteral("Custom/2.0"));
    f.view->reload();
    ASSERT_TRUE(f.recorder.waitForFinish(2));

    const auto requests = server.requests(QStringLiteral("/ua"));
    // The two entries are indexed below, so their number is asserted first; an extra or missing
    // request would pair the wrong headers.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("User-Agent"), "Registered/1.0");
    EXPECT_EQ(requests[1].header("User-Agent"), "Custom/2.0");
    // Page script must see the same text as the server does, or a page that checks both would get
    // two answers.
    EXPECT_EQ(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("navigator.userAgent")),
              QStringLiteral("Custom/2.0"));
}

TEST(WebView, ContentSizeAndScaleToFit) {
    Fixture f;
    f.view->loadHTMLString(
        QStringLiteral("<html><body style='margin:0'><div "
                       "style='width:1000px;height:2000px'></div></body></html>"));
    ASSERT_TRUE(f.recorder.waitForFinish());
    // The content size can become known later than the finish event, so it is polled. The 1000 by
    // 2000 block exceeds the 320 by 480 view both ways, so the values cannot be the view's own
    // size.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.view->contentSize().height() >= 2000; },
                                       kLoadWaitMs));
    EXPECT_GE(f.view->contentSize().width(), 1000);
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 1.0);
    // Off screen the page still lays out at the view's width.
    EXPECT_EQ(f.view->stringByEvaluatingJavaScriptFromString(QStringLiteral("window.innerWidth")),
              QStringLiteral("320"));

    f.view->setScalesPageToFit(true);
    // The zoom is applied with a delay. Anything under 0.5 means that it has left 1.0, and the
    // exact value is then checked: 320 / 1000 = 0.32, with 0.30 to 0.34 accepted.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.view->zoomFactor() < 0.5; }, kLoadWaitMs));
    EXPECT_NEAR(f.view->zoomFactor(), 320.0 / 1000.0, 0.02);
    f.view->setScalesPageToFit(false);
    // Turning the option off must put the zoom back to 1.0 by the time the call returns, as there
    // is no wait here.
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 1.0);
}

TEST(WebView, NativeWidgetFollowsTheViewOnScreen) {
    platform::Window window;
    window.makeKeyAndVisible();
    auto* holder = new platform::View(QRectF(10, 20, 300, 400));
    // The view tree takes ownership of raw pointers given to `addSubview`; `takeFromSuperview`,
    // used at the end, hands ownership back as a unique_ptr.
    window.addSubview(holder);
    auto* view = new WebView(QRectF(5, 5, 200, 100));
    holder->addSubview(view);
    QGraphicsView* const screen = platform::Screen::mainScreen().view();
    QWidget* const widget = view->nativeWidget();
    ASSERT_NE(widget, nullptr);

    EXPECT_EQ(widget->parentWidget(), screen->viewport());
    EXPECT_TRUE(widget->isVisibleTo(screen->viewport()));
    // Frames add up along the tree: 10 + 5 = 15 and 20 + 5 = 25. The screen's viewport transform
    // then turns points into pixels of the viewport, and `toRect` rounds them to whole pixels.
    EXPECT_EQ(view->nativeGeometry(),
              screen->viewportTransform().mapRect(QRectF(15, 25, 200, 100)).toRect());

    // The superview moves: the widget follows.
    holder->setFrame(QRectF(40, 60, 300, 400));
    // Now 40 + 5 = 45 and 60 + 5 = 65. No events are pumped in between, so the geometry has to be
    // up to date as soon as `setFrame` on the ancestor returns.
    EXPECT_EQ(view->nativeGeometry(),
              screen->viewportTransform().mapRect(QRectF(45, 65, 200, 100)).toRect());
    // The view resizes.
    view->setFrame(QRectF(5, 5, 250, 150));
    // Reads the widget's real geometry instead of the view's calculated one, so the new size must
    // have been passed on to Qt as well.
    EXPECT_EQ(widget->geometry(),
              screen->viewportTransform().mapRect(QRectF(45, 65, 250, 150)).toRect());

    // Whether the widget shows in the screen widget's visible area.
    const auto onScreen = [&] {
        return widget->isVisibleTo(screen->viewport()) &&
               widget->geometry().intersects(screen->viewport()->rect());
    };
    // Hiding an ancestor takes the widget off the screen (it waits beside it, still drawing
    // the page); showing it again brings it back in place.
    holder->setHidden(true);
    EXPECT_FALSE(onScreen());
    holder->setHidden(false);
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(widget->geometry(),
              screen->viewportTransform().mapRect(QRectF(45, 65, 250, 150)).toRect());

    // Removal from the tree takes it off the screen.
    std::unique_ptr<platform::View> taken = view->takeFromSuperview();
    EXPECT_FALSE(widget->isVisibleTo(screen->viewport()));
}

TEST(WebView, DeletingTheViewDeletesItsWidget) {
    platform::Window window;
    window.makeKeyAndVisible();
    auto* view = new WebView(QRectF(0, 0, 100, 100));
    window.addSubview(view);
    // A QPointer turns null when its object is destroyed, so the deletion can be observed without
    // touching freed memory. The check comes right after `delete` with no events pumped, so a
    // deletion put off to the event loop would not pass.
    const QPointer<QWidget> widget = view->nativeWidget();
    ASSERT_FALSE(widget.isNull());
    delete view;
    EXPECT_TRUE(widget.isNull());
}

TEST(WebView, SnapshotShowsThePageOnScreen) {
    platform::Screen::mainScreen().show();
    platform::Window window;
    window.makeKeyAndVisible();
    // Below the status bar, which draws over the top strip of every window.
    auto* view = new WebView(QRectF(0, 40, 200, 200));
    window.addSubview(view);
    Recorder recorder;
    view->setDelegate(&recorder);
    view->loadHTMLString(
        QStringLiteral("<html><body style='margin:0;background:rgb(200,30,40)'></body></html>"));
    ASSERT_TRUE(recorder.waitForFinish());
    QImage shot;
    // A finished load need not have been painted yet, so the page's frame is fetched again until
    // its centre pixel is red. The result is checked only at the end, so a timeout still lets the
    // size and the screen picture be reported.
    const bool red = testsupport::waitUntil(
        [&] {
            shot = view->pageSnapshot();
            return !shot.isNull() &&
                   shot.pixelColor(shot.width() / 2, shot.height() / 2) == QColor(200, 30, 40);
        },
        kLoadWaitMs);
    EXPECT_EQ(shot.size(), QSize(200, 200));
    // A render of the screen's scene shows the page in the view's place.
    const QImage screen = platform::Screen::mainScreen().snapshot(1);
    // The view starts at y = 40, so its centre (100, 100) is (100, 140) on the screen; at scale 1
    // a point is one pixel.
    EXPECT_EQ(screen.pixelColor(100, 140), QColor(200, 30, 40));
    EXPECT_TRUE(red);
}

TEST(WebView, ViewsAboveThePageCutHolesInTheWidget) {
    platform::Window window;
    window.makeKeyAndVisible();
    // Below the status bar, which would otherwise cover the page's top strip.
    auto* view = new WebView(QRectF(0, 40, 200, 300));
    window.addSubview(view);
    QWidget* const widget = view->nativeWidget();
    QGraphicsView* const screen = platform::Screen::mainScreen().view();

    // A clear container above the page hides nothing.
    auto* container = new platform::View(QRectF(0, 40, 200, 300));
    window.addSubview(container);
    testsupport::processEvents();
    // Updating the mask directly means that the check below reads a freshly worked out answer, and
    // not one that is unmasked only because no update has run yet.
    view->updateNativeMask();
    EXPECT_FALSE(view->isNativeWidgetMasked());
    EXPECT_TRUE(widget->mask().isEmpty());

    // A dialog-like box over part of it does; the widget keeps the rest.
    auto* box = new platform::View(QRectF(50, 100, 100, 50));
    box->setBackgroundColor(Qt::white);
    // The container has the same origin as the view, so the box covers x from 50 to 150 and y from
    // 100 to 150 in the view's own points. That puts (60, 110) inside the hole and (10, 10)
    // outside it.
    container->addSubview(box);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->isNativeWidgetMasked(); }));
    // The page's widget sits at the view's place, so its points are the view's (scale 1).
    EXPECT_FALSE(widget->mask().contains(QPoint(60, 110)));
    EXPECT_TRUE(widget->mask().contains(QPoint(10, 10)));
    EXPECT_TRUE(widget->isVisibleTo(screen->viewport()));

    // Covering all of it takes the widget off the screen.
    box->setFrame(QRectF(0, 0, 200, 300));
    ASSERT_TRUE(testsupport::waitUntil([&] { return offScreen(*widget); }));

    // When the box goes, the whole page shows again.
    box->removeFromSuperview();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isNativeWidgetMasked(); }));
    EXPECT_TRUE(widget->mask().isEmpty());
    EXPECT_TRUE(widget->isVisibleTo(screen->viewport()));
}

TEST(WebView, ContentTooLargeForTheEngineFailsInsteadOfLoadingNothing) {
    Fixture f;
    // Well under the limit in characters, over it once each character is percent-encoded.
    const QString huge = QStringLiteral("<p>") +
                         QString(int(WebView::kMaxContentURLLength / 4), QChar(0x4E2D)) +
                         QStringLiteral("</p>");
    f.view->loadHTMLString(huge, QUrl(QStringLiteral("file:///tmp/")));
    EXPECT_TRUE(f.recorder.errors.empty()); // reported at the next turn, never from inside
    ASSERT_TRUE(f.recorder.waitForFailure());
    EXPECT_EQ(f.recorder.errors.front().code, WebViewError::kDataLengthExceedsMaximum);
    // The delegate is not asked at all: the content is turned down before it becomes a navigation,
    // so the only sign of it is the failure.
    EXPECT_TRUE(f.recorder.asked.empty());
    EXPECT_EQ(f.recorder.finished, 0);
}

TEST(WebView, FramesAskTheDelegateToo) {
    Server server;
    server.setReply("/outer", htmlReply("outer", "<iframe src='/inner'></iframe>"));
    server.setReply("/inner", htmlReply("inner"));
    Fixture f;
    const QString inner = server.url(QStringLiteral("/inner")).toString();
    // Only the inner address is refused. The outer page still finishes, and the refusal inside it
    // is not reported as an error of the page.
    f.recorder.refusedPrefixes << inner;
    f.view->loadRequest(server.url(QStringLiteral("/outer")));
    ASSERT_TRUE(f.recorder.waitForFinish());
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.recorder.wasAskedFor(inner); }, kLoadWaitMs));
    settle();
    // The latest request must be the frame's own, marked as not belonging to the main frame, which
    // is how a delegate tells the two apart.
    EXPECT_FALSE(f.recorder.asked.back().isMainFrame);
    EXPECT_EQ(server.requestCount(QStringLiteral("/inner")), 0);
    EXPECT_TRUE(f.recorder.errors.empty());
}

namespace {

// Sends a left-button event to the engine's widget at `local`, as the desktop would.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local) {
    // Qt wants both the button that changed and those held after the event. A press has left for
    // both, a release has left as the changed button and none held, and a move has no changed
    // button while left stays held, which makes it a drag.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), target->mapToGlobal(QPointF(local)), button, held,
                      Qt::NoModifier);
    // `sendEvent` delivers before it returns and does not take ownership, which is why the event
    // can live on the stack and why callers may check results straight afterwards.
    QCoreApplication::sendEvent(target, &event);
}

// A web view on the shown screen, in a holder at `frame` of a white key window, loading `html`.
struct OnScreen {
    Recorder recorder;
    platform::Window window;
    // These two become part of the window's tree in the constructor and are owned there from then
    // on, so this struct does not delete them.
    platform::View* holder = new platform::View();
    WebView* view = new WebView();

    OnScreen(const QRectF& frame, const QString& html) {
        platform::Screen::mainScreen().show();
        window.setBackgroundColor(Qt::white);
        window.makeKeyAndVisible();
        holder->setFrame(frame);
        window.addSubview(holder);
        // The view fills the holder from its origin, so a fade or transform set on the holder
        // reaches the page through an ancestor, without the view's own properties changing.
        view->setFrame(QRectF(QPointF(), frame.size()));
        holder->addSubview(view);
        // Set before the load begins, so the recorder also hears the first start event.
        view->setDelegate(&recorder);
        view->loadHTMLString(html);
    }
    // Loaded, and drawn: the page's frame shows `color` at `point`.
    bool drawn(const QPoint& point, const QColor& color) {
        // Waits first for the load and then for the paint, since a finished page may not have a
        // frame yet. `point` counts in pixels of the page's snapshot, from the view's corner and
        // not the screen's. A load that never finishes skips the second wait.
        return recorder.waitForFinish() && testsupport::waitUntil(
                                               [&] {
                                                   const QImage shot = view->pageSnapshot();
                                                   return !shot.isNull() &&
                                                          shot.pixelColor(point) == color;
                                               },
                                               kLoadWaitMs);
    }
};

} // namespace

TEST(WebView, PressesOnThePageReachTheViewsRecognizersAndThePage) {
    OnScreen page(QRectF(0, 40, 200, 200),
                  QStringLiteral("<html><body style='margin:0;height:300px'"
                                 " onmousedown='window.downs=(window.downs||0)+1'"
                                 " onmouseup='window.ups=(window.ups||0)+1'></body></html>"));
    WebView* const view = page.view;
    ASSERT_TRUE(page.recorder.waitForFinish());
    // Mouse input goes to the widget that the native widget names as its focus proxy. It may not
    // exist straight away, so the test waits for it instead of sending events to the outer widget.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return view->nativeWidget()->focusProxy() != nullptr; }, kLoadWaitMs));
    QWidget* const engine = view->nativeWidget()->focusProxy();

    auto* tap = new platform::TapGestureRecognizer();
    int taps = 0;
    QPointF where;
    tap->addAction([&](platform::GestureRecognizer* recognizer) {
        // Counts only the ended state, so that any other state reported to the action does not add
        // to the number of taps.
        if (recognizer->state() == platform::GestureRecognizer::State::Ended) {
            ++taps;
            where = recognizer->locationInView(nullptr);
        }
    });
    view->addGestureRecognizer(tap);

    sendMouse(engine, QEvent::MouseButtonPress, QPoint(50, 60));
    sendMouse(engine, QEvent::MouseButtonRelease, QPoint(50, 60));
    // Checked without a wait: the recognizer has to see the press and release while they are being
    // delivered. The page's own counters are polled below, because the engine handles its input
    // later.
    EXPECT_EQ(taps, 1);
    // The view's top edge is at y = 40, so (50, 60) in the widget is (50, 100) in window
    // coordinates, which is what a null view asks for.
    EXPECT_EQ(where, QPointF(50, 100));
    // The page had them too.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            // `||0` turns a counter that was never set into 0, so the text is "0,0" before any
            // event. The exact "1,1" also shows that the page got each event only once.
            return view->stringByEvaluatingJavaScriptFromString(
                       QStringLiteral("(window.downs||0)+','+(window.ups||0)")) == u"1,1";
        },
        kLoadWaitMs));

    // A page taken off the screen mid-press lets the finger go.
    sendMouse(engine, QEvent::MouseButtonPress, QPoint(20, 20));
    EXPECT_EQ(platform::TouchDispatcher::shared().activeTouchCount(), 1);
    // Hiding the view must end the open touch right away, as nothing is pumped before the count is
    // read. The release that arrives afterwards has no touch to finish, so the number of taps
    // stays at 1.
    view->setHidden(true);
    EXPECT_EQ(platform::TouchDispatcher::shared().activeTouchCount(), 0);
    sendMouse(engine, QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
}

TEST(WebView, TheEnginesContextMenuCanBeTurnedOff) {
    WebView view(QRectF(0, 0, 100, 100));
    EXPECT_TRUE(view.isEngineContextMenuEnabled());
    view.setEngineContextMenuEnabled(false);
    EXPECT_FALSE(view.isEngineContextMenuEnabled());
    // The setting is carried by Qt's own policy on the widget: with `NoContextMenu` the widget
    // offers no menu and leaves the event to its parent.
    EXPECT_EQ(view.nativeWidget()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(WebView, TakesAnUntrustedCertificateOnlyFromTheExtraAuthority) {
    // A store server seeding a data folder makes a test authority of its own; only the first
    // is named as trusted.
    testsupport::StoreServer trusted;
    ASSERT_TRUE(trusted.isRunning()) << trusted.startError().toStdString();
    // Declared before the server that keeps its data in it, so it is removed only after that
    // server has been destroyed.
    QTemporaryDir strangerData;
    ASSERT_TRUE(strangerData.isValid());
    testsupport::StoreServer::Options options;
    options.dataFolder = strangerData.path();
    // Keeps the second server from putting its own authority into the environment variable. The
    // assertion below confirms that the variable still names the first server's certificate.
    options.setEnvironment = false;
    testsupport::StoreServer stranger(options);
    ASSERT_TRUE(stranger.isRunning()) << stranger.startError().toStdString();
    ASSERT_EQ(qEnvironmentVariable("ZOZURU_CA_CERT"), trusted.caCertificatePath());

    Fixture refused;
    refused.view->loadRequest(stranger.httpsUrl());
    ASSERT_TRUE(refused.recorder.waitForFailure());
    // Reported with the certificate code instead of a plain connection failure, so a caller can
    // tell a refused identity from a server that cannot be reached.
    EXPECT_EQ(refused.recorder.errors.front().code, WebViewError::kServerCertificateUntrusted);
    EXPECT_EQ(refused.recorder.finished, 0);

    // A fixture of its own, so the failure recorded above cannot show up among the errors that are
    // expected to be empty here.
    Fixture accepted;
    accepted.view->loadRequest(trusted.httpsUrl());
    ASSERT_TRUE(accepted.recorder.waitForFinish());
    EXPECT_TRUE(accepted.recorder.errors.empty());

    // The chain itself, as the engine hands it over: only for the hosts it names, only under
    // the named authority.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(
        QDir(trusted.dataFolder()).filePath(QStringLiteral("tls-cert.pem")));
    ASSERT_FALSE(chain.isEmpty());
    using platform::WebViewTrust;
    // Both conditions must hold, and each is broken in turn: the same chain passes for the two
    // names it carries and fails for example.com, and an empty chain fails because it shows
    // nothing.
    EXPECT_TRUE(WebViewTrust::chainEndsInExtraAuthority(chain, QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(WebViewTrust::chainEndsInExtraAuthority(chain, QStringLiteral("localhost")));
    EXPECT_FALSE(WebViewTrust::chainEndsInExtraAuthority(chain, QStringLiteral("example.com")));
    EXPECT_FALSE(WebViewTrust::chainEndsInExtraAuthority({}, QStringLiteral("127.0.0.1")));
    const QList<QSslCertificate> strangeChain = QSslCertificate::fromPath(
        QDir(stranger.dataFolder()).filePath(QStringLiteral("tls-cert.pem")));
    // Asked with a host name that the first chain passed for, so the difference in the answer
    // comes from the authority that issued the certificate.
    EXPECT_FALSE(
        WebViewTrust::chainEndsInExtraAuthority(strangeChain, QStringLiteral("127.0.0.1")));
}

TEST(WebView, FadedOrTurnedViewsDrawThePagesLastFrame) {
    OnScreen page(
        QRectF(0, 40, 200, 200),
        QStringLiteral("<html><body style='margin:0;background:rgb(200,30,40)'></body></html>"));
    WebView* const view = page.view;
    platform::View* const holder = page.holder;
    ASSERT_TRUE(page.drawn(QPoint(100, 100), QColor(200, 30, 40)));
    QWidget* const widget = view->nativeWidget();
    QGraphicsView* const screen = platform::Screen::mainScreen().view();
    EXPECT_FALSE(view->isDrawingStill());

    // Half faded: the widget goes, the scene draws the page blended over the window.
    holder->setAlpha(0.5);
    // The fade is on the holder, not on the view, so alpha has to be taken in from ancestors. A
    // native widget cannot be blended by the scene, which is why the page's last frame is drawn in
    // its place.
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->isDrawingStill(); }));
    EXPECT_TRUE(offScreen(*widget));
    const QColor blended = platform::Screen::mainScreen().snapshot(1).pixelColor(100, 140);
    // Half of the page over the white window: (200 + 255) / 2 = 227 for red and (30 + 255) / 2 =
    // 142 for green, with a margin of 3 for rounding.
    EXPECT_NEAR(blended.red(), (200 + 255) / 2, 3);
    EXPECT_NEAR(blended.green(), (30 + 255) / 2, 3);
    holder->setAlpha(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isDrawingStill(); }));
    EXPECT_TRUE(widget->isVisibleTo(screen->viewport()));

    // Pushed back (scaled about its centre): the frame is drawn smaller, the corner shows the
    // window.
    holder->setTransform(QTransform::fromScale(0.5, 0.5));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->isDrawingStill(); }));
    const QImage pushed = platform::Screen::mainScreen().snapshot(1);
    EXPECT_EQ(pushed.pixelColor(100, 140), QColor(200, 30, 40));
    EXPECT_EQ(pushed.pixelColor(20, 60), QColor(Qt::white));
    holder->setTransform(QTransform());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isDrawingStill(); }));
    // After the detour through the still picture, the widget must be back at its full place with
    // no trace of the scaling.
    EXPECT_EQ(view->nativeGeometry(),
              screen->viewportTransform().mapRect(QRectF(0, 40, 200, 200)).toRect());
}

TEST(WebView, RendersOfTheSceneShowThePageAtTheScreensScale) {
    // Stripes one CSS pixel wide, black and white; the page counts the resizes it sees.
    OnScreen page(QRectF(0, 40, 200, 100),
                  QStringLiteral("<html><body style='margin:0;height:100px;background:"
                                 "repeating-linear-gradient(to right,#000 0px,#000 1px,#fff 1px,"
                                 "#fff 2px)'><script>window.resizes=0;window.ratios=[];"
                                 "addEventListener('resize',function(){++window.resizes;"
                                 "window.ratios.push(devicePixelRatio)});</script></body></html>"));
    WebView* const view = page.view;
    ASSERT_TRUE(page.drawn(QPoint(0, 50), QColor(Qt::black)));
    const qreal scale = platform::Screen::mainScreen().scale();
    // The test says something only if the picture is finer than the widget: with equal ratios, the
    // widget's own frame would already have sharp stripes.
    ASSERT_GT(scale, view->nativeWidget()->devicePixelRatioF());
    const QString width =
        view->stringByEvaluatingJavaScriptFromString(QStringLiteral("window.innerWidth"));
    // Copies taken before the picture is made, so that every later difference would be the work of
    // the snapshot.
    const std::vector<QString> events = page.recorder.events;
    const size_t asked = page.recorder.asked.size();

    // Each CSS pixel is `scale` pixels of the picture, black or white, never a blend.
    const QImage screen = platform::Screen::mainScreen().snapshot(scale);
    EXPECT_FALSE(view->isDrawingStill());
    // 90 points down the screen is the middle of the view, which spans y from 40 to 140.
    const int y = int(90 * scale);
    for (int x = 0; x < int(20 * scale); ++x) {
        // Dividing the pixel by the scale gives the CSS pixel, and even ones are black. At a scale
        // of 3, x = 2 gives 0 and is black, while x = 4 gives 1 and is white.
        const bool black = (x / int(scale)) % 2 == 0;
        EXPECT_EQ(screen.pixelColor(x, y), black ? QColor(Qt::black) : QColor(Qt::white)) << x;
    }
    // The page itself was left alone: its scripts saw no resize, its size and zoom are as
    // they were, and its widget never left its place.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(
                  QStringLiteral("window.resizes+':'+window.ratios.join()")),
              QStringLiteral("0:"));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(QStringLiteral("window.innerWidth")),
              width);
    EXPECT_EQ(view->zoomFactor(), 1.0);
    // Nor did its delegate hear of anything.
    EXPECT_EQ(page.recorder.events, events);
    EXPECT_EQ(page.recorder.asked.size(), asked);
    EXPECT_EQ(view->nativeGeometry(), platform::Screen::mainScreen()
                                          .view()
                                          ->viewportTransform()
                                          .mapRect(QRectF(0, 40, 200, 100))
                                          .toRect());
    EXPECT_TRUE(view->nativeWidget()->isVisible());
}

namespace {

// How much detail `image` holds: the mean squared step between neighbouring pixels' grey
// levels. Edges drawn at a picture's own scale step hard; a smaller picture scaled up spreads
// each step over two pixels or more, which halves it and more than halves its square.
double edgeEnergy(const QImage& image) {
    // One byte per pixel, so a scan line can be indexed directly by x.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    qint64 steps = 0;
    // Each pixel is compared with its right and lower neighbours, so both loops stop one short of
    // the edge. For a row 0, 255 the step squares to 65025; spread out as 0, 127, 255 it gives
    // 16129 + 16384 = 32513, and over two steps.
    for (int y = 0; y + 1 < grey.height(); ++y) {
        const uchar* const line = grey.constScanLine(y);
        const uchar* const below = grey.constScanLine(y + 1);
        for (int x = 0; x + 1 < grey.width(); ++x) {
            const double across = double(line[x + 1]) - line[x];
            const double down = double(below[x]) - line[x];
            sum += across * across + down * down;
            steps += 2;
        }
    }
    // An image less than two pixels wide or high has no such steps; it gives 0 instead of a
    // division by zero.
    return steps > 0 ? sum / double(steps) : 0;
}

} // namespace

TEST(WebView, TextOfThePageIsAsSharpAsANativeLabelInAPictureOfTheScreen) {
    const QString text = QStringLiteral("阅读让生活更美好 Reading 123");
    const QFont font = platform::systemFont(17);
    constexpr qreal kRow = 44;
    // Laid out to match the label: the same font, size, colour and row height, with 16 points of
    // padding where the label starts at x = 16 and is 320 - 32 = 288 wide. The page takes the row
    // right below the label, y from 84 to 128.
    OnScreen page(QRectF(0, 40 + kRow, 320, kRow),
                  QStringLiteral("<html><head><meta charset='utf-8'></head><body style='margin:0;"
                                 "padding:0 16px;font-family:\"%1\";font-size:17px;color:#333;"
                                 "line-height:%2px'>%3</body></html>")
                      .arg(font.family())
                      .arg(kRow)
                      .arg(text.toHtmlEscaped()));
    auto* label = new platform::Label(QRectF(16, 40, 288, kRow));
    label->setFont(font);
    label->setTextColor(QColor(0x33, 0x33, 0x33));
    label->setText(text);
    page.window.addSubview(label);
    WebView* const view = page.view;
    ASSERT_TRUE(page.recorder.waitForFinish());
    // Drawn: some text pixel is dark.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QImage frame = view->pageSnapshot();
            // Looks along the middle row only. The background is light and the text colour #333 is
            // far below 128, so a single dark pixel means that the text has been painted.
            for (int x = 0; x < frame.width(); ++x) {
                if (frame.pixelColor(x, frame.height() / 2).lightness() < 128) {
                    return true;
                }
            }
            return false;
        },
        kLoadWaitMs));
    // On a desktop of the screen's ratio or more, the page's widget draws that sharp itself.
    const qreal scale = platform::Screen::mainScreen().scale();
    const QImage shot = platform::Screen::mainScreen().snapshot(scale);
    // Takes a rectangle in screen points and cuts the matching pixels out of the picture. Origin
    // and size are both multiplied by the scale.
    const auto part = [&](const QRectF& points) {
        return shot.copy(QRectF(points.topLeft() * scale, points.size() * scale).toRect());
    };
    const QImage pageText = part(QRectF(0, 40 + kRow, 320, kRow));
    const QImage labelText = part(QRectF(0, 40, 320, kRow));
    // The page drawn one pixel per point and scaled up, as pictures showed it on a desktop of
    // that ratio.
    const QImage upscaled =
        view->pageSnapshot()
            .scaled(QSize(320, int(kRow)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(pageText.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharp = edgeEnergy(pageText);
    const double blurred = edgeEnergy(upscaled);
    const double native = edgeEnergy(labelText);
    // Well above the scaled-up frame, close to the label drawn by the views themselves.
    EXPECT_GT(sharp, blurred * 2) << sharp << " " << blurred;
    // The engine and the native label draw their glyphs separately, so equality is not expected; a
    // ratio between 0.7 and 1.4 allows for that, while a scaled-up frame must stay below half the
    // page's value.
    EXPECT_GT(sharp, native * 0.7) << sharp << " " << native;
    EXPECT_LT(sharp, native * 1.4) << sharp << " " << native;
}

TEST(WebView, PicturesOfTheScreenShowWhatScriptsChangedOnThePage) {
    // Stripes one CSS pixel wide on a page taller than the view; a script scrolls it, types
    // into its field and paints its canvas blue.
    OnScreen page(QRectF(0, 40, 200, 100),
                  QStringLiteral("<html><body style='margin:0;height:400px;background:"
                                 "repeating-linear-gradient(to right,#000 0px,#000 1px,#fff 1px,"
                                 "#fff 2px)'><div style='height:150px'></div>"
                                 "<canvas id='c' width='40' height='20' style='display:block'>"
                                 "</canvas><input id='f' style='font-size:12px'></body></html>"));
    WebView* const view = page.view;
    ASSERT_TRUE(page.recorder.waitForFinish());
    // The spacer is 150 high and the canvas 20, so after scrolling by 120 the canvas lies from 30
    // to 50 in the view. None of this is in the page's source, so a picture made from the source
    // alone would miss it.
    view->evaluateJavaScript(QStringLiteral(
        "var g=document.getElementById('c').getContext('2d');g.fillStyle='rgb(0,0,255)';"
        "g.fillRect(0,0,40,20);document.getElementById('f').value='typed';scrollTo(0,120);"));
    // Drawn: the canvas's blue shows where the scroll put it (30 points down the view).
    ASSERT_TRUE(page.drawn(QPoint(20, 40), QColor(0, 0, 255)));
    const qreal scale = platform::Screen::mainScreen().scale();
    const QImage shot = platform::Screen::mainScreen().snapshot(scale);
    // The canvas point (20, 40) of the view is (20, 80) on the screen, as the view starts at 40,
    // and is then multiplied by the picture's scale.
    EXPECT_EQ(shot.pixelColor(QPointF(20 * scale, (40 + 40) * scale).toPoint()), QColor(0, 0, 255));
    // Drawn at the picture's scale: the stripes above the canvas are whole pixels.
    const int y = int((40 + 10) * scale);
    for (int x = 0; x < int(20 * scale); ++x) {
        const bool black = (x / int(scale)) % 2 == 0;
        EXPECT_EQ(shot.pixelColor(x, y), black ? QColor(Qt::black) : QColor(Qt::white)) << x;
    }
    // Asked after the picture was made: the live page must still have its scroll position and its
    // typed text.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(
                  QStringLiteral("scrollY+':'+document.getElementById('f').value")),
              QStringLiteral("120:typed"));
}

TEST(WebView, PicturesOfTheScreenKeepThePagesOwnFrameWhenACopyWouldDiffer) {
    // The red is in a frame of the page, which a copy does not load.
    OnScreen page(QRectF(0, 40, 200, 100),
                  QStringLiteral("<html><body style='margin:0'><iframe style='border:0;"
                                 "width:200px;height:100px;display:block' srcdoc=\"<body "
                                 "style='margin:0;background:rgb(200,30,40)'></body>\">"
                                 "</iframe></body></html>"));
    ASSERT_TRUE(page.drawn(QPoint(100, 50), QColor(200, 30, 40)));
    const qreal scale = platform::Screen::mainScreen().scale();
    const QImage shot = platform::Screen::mainScreen().snapshot(scale);
    // The middle of the view, 50 points below its top at 40. A copy without the inner frame could
    // not be red here, so the colour shows that the page's own frame was used.
    EXPECT_EQ(shot.pixelColor(QPointF(100 * scale, 90 * scale).toPoint()), QColor(200, 30, 40));
}

TEST(WebView, TheCopyDrawnForPicturesAsksTheRequestFilterAndNoDelegate) {
    Server server;
    server.setReply("/allowed.png", Server::Reply::ok("x", "image/png"));
    server.setReply("/blocked.png", Server::Reply::ok("x", "image/png"));
    const QString allowed = server.url(QStringLiteral("/allowed.png")).toString();
    const QString blocked = server.url(QStringLiteral("/blocked.png")).toString();
    OnScreen page(QRectF(0, 40, 200, 100),
                  QStringLiteral("<html><body style='margin:0;background:rgb(200,30,40)'>"
                                 "<img src='%1'><img src='%2'></body></html>")
                      .arg(allowed, blocked));
    std::vector<QString> filtered;
    // The load has already been started by `OnScreen`, but the images are asked for only while
    // events are pumped below, so the filter is in place in time for them.
    page.view->setRequestFilter([&](const WebViewRequest& request) {
        filtered.push_back(request.urlText);
        return request.urlText != blocked;
    });
    ASSERT_TRUE(page.drawn(QPoint(150, 80), QColor(200, 30, 40)));
    const auto timesAsked = [&](const QString& url) {
        return std::count(filtered.begin(), filtered.end(), url);
    };
    // A baseline of exactly one question from the page's own load, so that any further one can be
    // put down to the picture.
    ASSERT_EQ(timesAsked(blocked), 1);
    const size_t asked = page.recorder.asked.size();

    // The image is dropped, because only the requests made while drawing it matter here.
    platform::Screen::mainScreen().snapshot(platform::Screen::mainScreen().scale());
    // The copy asked again and was refused again; the delegate heard of no navigation.
    EXPECT_GT(timesAsked(blocked), 1);
    // Counts both the page's load and the copy's, so neither of them reached the server with the
    // refused address.
    EXPECT_EQ(server.requestCount(QStringLiteral("/blocked.png")), 0);
    EXPECT_EQ(page.recorder.asked.size(), asked);
}

} // namespace webviewtest
