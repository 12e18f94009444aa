// The lucky-draw page on the real web engine against the store server's points lottery page:
// loaded logged in through the login bridge (over HTTPS, also for an HTTP address), its bar
// buttons, the reload, the way back (a pop, or closing the slide panel it sits in), the
// share-back links and their parameters, and app links from a frame or a page on another host,
// which are refused.

#include "src/account/UserManager.h"
#include "src/app/RXRightSlide.h"
#include "src/commerce/gifts/LuckyDrawVC.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXWebView.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/commerce/giftpacks/GiftPackTestSupport.h"
#include "tests/support/ClockedWait.h"

#include <gtest/gtest.h>

namespace luckydrawpagetest {

using giftpacktest::text;

// Upper limit for the waits of this suite. They poll a condition and go on as soon as it holds, so
// a passing run does not spend it.
constexpr int kLoadWaitMs = 20000;
constexpr char kPagePath[] = "/score_lottery.html";

// Pins how a link is cut into parameters, without a page or a server. The cut at the equals sign
// has two sides: the key ends at the first one, the value starts after the last one.
TEST(LuckyDrawLinks, ParametersComeAfterTheLastSchemeMarkerAndValuesAfterTheLastEquals) {
    struct Case {
        const char* link;
        QVariantMap expected;
    };
    // In the second case the url parameter holds two raw equals signs, so only "1" is left of it,
    // while content keeps "a=b" because its %3D is decoded after the cut. In the third, everything
    // before the last scheme marker is dropped, back included. In the fourth, "lonely" has no
    // equals sign and gives no entry, but "shareType=" gives an empty one.
    const std::vector<Case> cases{
        {"zurozad.oruzoza://share?shareType=%E5%BE%AE%E4%BF%A1%E5%A5%BD%E5%8F%8B&title=%E6%8A%BD",
         {{QStringLiteral("shareType"), text("微信好友")}, {QStringLiteral("title"), text("抽")}}},
        {"zurozad.oruzoza://share?url=https://a.example/x?y=1&content=a%3Db",
         {{QStringLiteral("url"), QStringLiteral("1")},
          {QStringLiteral("content"), QStringLiteral("a=b")}}},
        {"https://w.example/?back=zurozad.oruzoza://x&zurozad.oruzoza://shareType=sina",
         {{QStringLiteral("shareType"), QStringLiteral("sina")}}},
        {"zurozad.oruzoza://share?lonely&shareType=", {{QStringLiteral("shareType"), QString()}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LuckyDrawVC::shareParameters(QString::fromLatin1(c.link)), c.expected) << c.link;
    }
}

class LuckyDrawPage : public accounttest::AccountServerTest {
protected:
    // The base set-up comes first because the login and the address both need its server. The
    // trailing slash is stripped since kPagePath brings its own, which keeps page_url_ comparable
    // as plain text.
    void SetUp() override {
        accounttest::AccountServerTest::SetUp();
        useJointLogin(false);
        logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
        page_url_ =
            server_.httpsUrl().toString(QUrl::StripTrailingSlash) + QLatin1String(kPagePath);
    }

    // A page in a navigation controller of a key window, loaded.
    LuckyDrawVC* open(const QString& url, bool backToStore = false) {
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        // page_ has to be set before waitForPage, which reads the page through it. The
        // back-to-store flag is given before the push, ahead of the page being shown.
        page_ = new LuckyDrawVC(url, text("积分抽奖"));
        page_->setIsShowBackBookStore(backToStore);
        navigation_->pushViewController(page_, false);
        window_->layoutIfNeeded();
        // EXPECT and not ASSERT, because the fatal form can only be used in a function that
        // returns void. After a failed load the test therefore goes on with the page as it is.
        EXPECT_TRUE(waitForPage(QString::fromLatin1(kPagePath)));
        return page_;
    }

    // Holds only when the requested path, the loading state and the document itself agree, the
    // last by a script answer such as "/score_lottery.html|complete". Only the path is compared,
    // so a query such as the token's does no harm, but a page with the same path on another host
    // would pass too.
    bool waitForPage(const QString& path) {
        return testsupport::waitUntilWithClock(
            [&] {
                RXWebView* web = page_ ? page_->webView() : nullptr;
                return web && web->requestURL().path() == path && !web->isLoading() &&
                       web->stringByEvaluatingJavaScriptFromString(
                           QStringLiteral("location.pathname + '|' + document.readyState")) ==
                           path + QStringLiteral("|complete");
            },
            [] { testsupport::testClock().advance(100); }, kLoadWaitMs);
    }
    QString script(const QString& js) {
        return page_->webView()->stringByEvaluatingJavaScriptFromString(js);
    }
    // Clicks inside the page and hands back no result, so callers wait for the effect. The id goes
    // into the script unescaped and must not hold a quote.
    void tap(const char* id) {
        page_->webView()->evaluateJavaScript(
            QStringLiteral("document.getElementById('%1').click()").arg(QString::fromLatin1(id)));
    }
    QString linkOf(const char* id) {
        return script(
            QStringLiteral("document.getElementById('%1').href").arg(QString::fromLatin1(id)));
    }
    // Puts the question to the page's delegate method directly, so an answer of true loads nothing
    // here. False is the answer both for a link the page has acted on and for one it refused;
    // tests tell the two apart by the effects.
    bool ask(const QString& address, bool mainFrame = true) {
        platform::WebViewRequest request;
        request.url = QUrl(address);
        request.urlText = address;
        request.isMainFrame = mainFrame;
        return page_->webViewShouldStartLoadWithRequest(
            page_->webView(), request, platform::WebViewDelegate::NavigationType::LinkClicked);
    }
    // Until `done`, with the clock moved on while no request is on its way.
    bool until(const std::function<bool()>& done) {
        return testsupport::waitUntilWithClock(
            done, [] { testsupport::testClock().advance(100); }, kLoadWaitMs);
    }
    // Lets ten polls go by and ends on the eleventh, when turns reaches 11. It gives late effects
    // a chance to show before a test asserts that nothing happened.
    void settle() {
        int turns = 0;
        testsupport::waitUntilWithClock([&] { return ++turns > 10; },
                                        [] { testsupport::testClock().advance(100); }, kLoadWaitMs);
    }
    // Counts over the whole log since it was last cleared, so a test must clear the log first or
    // compare with an earlier count. Each comparison adds 0 or 1.
    int callsOf(const char* function) {
        int count = 0;
        for (const QVariant& entry : server_.requestLog()) {
            count += entry.toMap().value(QStringLiteral("functionId")).toString() ==
                     QString::fromLatin1(function);
        }
        return count;
    }
    // "?" stands for a missing or foreign bar item, which keeps it apart from an item whose title
    // is empty.
    static QString leftTitle(LuckyDrawVC* page) {
        auto* item = qobject_cast<NaviBarItem*>(page->navigationItem()->leftBarButtonItem());
        return item ? item->customView()->titleForState(0) : QStringLiteral("?");
    }

    // Declared before the window and so destroyed after it: the delegate and the recording shell
    // stay installed while the window goes away.
    giftpacktest::ShellStage stage_;
    QString page_url_;
    std::unique_ptr<platform::Window> window_ = std::make_unique<platform::Window>();
    platform::ViewController* root_ = new platform::ViewController();
    platform::NavigationController* navigation_ = new platform::NavigationController(root_);
    // Turns null when the page is deleted, for instance after a pop, which the null check in
    // waitForPage relies on.
    QPointer<LuckyDrawVC> page_;
};

TEST_F(LuckyDrawPage, LoadsLoggedInThroughTheBridgeAndTheBackLinkPops) {
    // Drops what the set-up's login left in the log, so that the bridge count below covers this
    // page load alone.
    ASSERT_TRUE(server_.clearRequestLog());
    LuckyDrawVC* page = open(page_url_);
    EXPECT_EQ(page->title(), text("积分抽奖"));
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_EQ(script(QStringLiteral("document.getElementById('user').textContent")),
              text("已登录：") + UserManager::currentUserPin());
    EXPECT_EQ(callsOf("loginBridge"), 1);
    bool tokenCame = false;
    // One matching entry is enough: the page's path may be logged more than once, and not every
    // such request needs to carry the token.
    for (const QVariant& entry : server_.requestLog()) {
        const QVariantMap map = entry.toMap();
        tokenCame =
            tokenCame ||
            (map.value(QStringLiteral("path")).toString() == QLatin1String(kPagePath) &&
             map.value(QStringLiteral("fields")).toMap().contains(QStringLiteral("tokenKey")));
    }
    EXPECT_TRUE(tokenCame) << "the page was asked for with the bridge's token";
    EXPECT_EQ(leftTitle(page), QString()) << "the back arrow";
    auto* right = qobject_cast<NaviBarItem*>(page->navigationItem()->rightBarButtonItem());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->customView()->titleForState(0), text("去抽奖"));

    tap("back");
    EXPECT_TRUE(until([&] { return navigation_->topViewController() == root_; }));
    EXPECT_TRUE(stage_.shell->calls.isEmpty());
}

TEST_F(LuckyDrawPage, AnAddressOverPlainHttpIsAskedForOverHttps) {
    const QString plain =
        server_.httpUrl().toString(QUrl::StripTrailingSlash) + QLatin1String(kPagePath);
    // Without a plain address to start from, the checks below would pass without any rewriting.
    ASSERT_EQ(QUrl(plain).scheme(), QStringLiteral("http"));
    EXPECT_EQ(LuckyDrawVC::secureDrawUrl(plain), page_url_);
    // Addresses of other hosts and HTTPS ones are asked for as they are.
    EXPECT_EQ(LuckyDrawVC::secureDrawUrl(QStringLiteral("http://elsewhere.example/draw")),
              QStringLiteral("http://elsewhere.example/draw"));
    EXPECT_EQ(LuckyDrawVC::secureDrawUrl(page_url_), page_url_);
    LuckyDrawVC* page = open(plain, true);
    EXPECT_EQ(page->webView()->requestURL().scheme(), QStringLiteral("https"));
    // The port is checked as well as the scheme, since the rewritten address must lead to the
    // server's HTTPS port and not keep the plain one.
    EXPECT_EQ(page->webView()->requestURL().port(), server_.httpsUrl().port());
    EXPECT_EQ(leftTitle(page), text("去书城"));
}

TEST_F(LuckyDrawPage, ShareLinksReachTheirServicesWithTheirParameters) {
    open(page_url_);
    struct ShareCase {
        const char* id;
        const char* call;
        const char* channel;
    };
    for (const ShareCase& share :
         {ShareCase{"share-sina", "shareToSinaWithParam", "新浪微博"},
          ShareCase{"share-wechat-friend", "shareToWechatWithParam", "微信好友"},
          ShareCase{"share-wechat-moments", "shareToWechatWithParam", "微信朋友圈"}}) {
        // Cleared in each round, or the wait would end at once on the previous share and front()
        // would return its parameters.
        stage_.shell->calls.clear();
        stage_.shell->shares.clear();
        tap(share.id);
        // Fatal on failure, because front() on an empty list is undefined. The shell records the
        // call and its parameters together, so a recorded call means there is a share to read.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return !stage_.shell->calls.isEmpty(); }, kLoadWaitMs))
            << share.id;
        EXPECT_EQ(stage_.shell->calls, QStringList{QString::fromLatin1(share.call)});
        const QVariantMap& param = stage_.shell->shares.front();
        EXPECT_EQ(param.value(QStringLiteral("shareType")).toString(), text(share.channel));
        EXPECT_EQ(param.value(QStringLiteral("title")).toString(), text("积分抽奖，好礼等你拿"));
        EXPECT_EQ(param.value(QStringLiteral("url")).toString(), page_url_);
        // The ampersand and equals sign inside this one value show that the picture's address was
        // encoded in the link; raw ones would have been taken as separators.
        EXPECT_TRUE(
            param.value(QStringLiteral("imgURL")).toString().contains(QStringLiteral("&scale=2")));
    }
    // The page stays; another share kind does nothing and loads nothing.
    stage_.shell->calls.clear();
    EXPECT_FALSE(ask(QStringLiteral("zurozad.oruzoza://share?shareType=QQ&title=x")));
    EXPECT_TRUE(stage_.shell->calls.isEmpty());
    EXPECT_EQ(navigation_->topViewController(), page_.data());
    // Other links of the app's scheme load as they are; web links too.
    EXPECT_TRUE(ask(QStringLiteral("zurozad.oruzoza://somethingElse")));
    EXPECT_TRUE(ask(page_url_));
}

TEST_F(LuckyDrawPage, AppLinksFromAFrameOrAPageOnAnotherHostAreRefused) {
    open(page_url_);
    const QString back = QStringLiteral("zurozad.oruzoza://comeBackToAcountScore");
    // Read while the store's own page is loaded, so the very link that works there is tried from a
    // frame and from the other host.
    const QString share = linkOf("share-sina");
    EXPECT_FALSE(ask(back, false));
    EXPECT_FALSE(ask(share, false));
    // The same page reached by another name of the server is not the store's.
    QUrl other = server_.httpsUrl();
    other.setHost(other.host() == QLatin1String("localhost") ? QStringLiteral("127.0.0.1")
                                                             : QStringLiteral("localhost"));
    other.setPath(QString::fromLatin1(kPagePath));
    page_->webView()->loadRequest(other);
    ASSERT_TRUE(testsupport::waitUntilWithClock(
        [&] {
            // Waits on the host, because waitForPage compares only the path and the old page would
            // already satisfy it.
            return page_->webView()->requestURL().host() == other.host() &&
                   !page_->webView()->isLoading();
        },
        [] { testsupport::testClock().advance(100); }, kLoadWaitMs));
    tap("back");
    tap("share-sina");
    // A web navigation after them: once it has come, the engine has asked about both links.
    QUrl after = other;
    // The query makes this load distinguishable from the one before it, which has the same host
    // and path.
    after.setQuery(QStringLiteral("after=1"));
    page_->webView()->evaluateJavaScript(
        QStringLiteral("location.href = '%1'").arg(after.toString(QUrl::FullyEncoded)));
    ASSERT_TRUE(until([&] {
        return page_->webView()->requestURL().query() == QLatin1String("after=1") &&
               !page_->webView()->isLoading();
    }));
    EXPECT_FALSE(ask(back));
    EXPECT_FALSE(ask(share));
    settle();
    EXPECT_EQ(navigation_->topViewController(), page_.data());
    EXPECT_TRUE(stage_.shell->calls.isEmpty());
}

TEST_F(LuckyDrawPage, DrawAgainReloadsLoggedInAfreshBehindTheBlankView) {
    LuckyDrawVC* page = open(page_url_);
    RXWebView* web = page->webView();
    // The first load already used the bridge, so the reload is measured against this count.
    const int bridges = callsOf("loginBridge");
    page->onDrawAgain();
    EXPECT_TRUE(web->isHidden());
    EXPECT_EQ(web->superview(), nullptr);
    // The wait accepts any rise in the count; the exact check further down catches a second bridge
    // call.
    ASSERT_TRUE(until([&] { return callsOf("loginBridge") > bridges && web->superview(); }));
    ASSERT_TRUE(until([&] { return !web->isHidden(); })) << "shown when the load ends";
    ASSERT_TRUE(waitForPage(QString::fromLatin1(kPagePath)));
    EXPECT_EQ(page->webView(), web);
    EXPECT_EQ(web->superview(), page->view());
    EXPECT_FALSE(web->isHidden());
    EXPECT_EQ(callsOf("loginBridge"), bridges + 1);
    // The page hears the links again.
    tap("back");
    EXPECT_TRUE(until([&] { return navigation_->topViewController() == root_; }));
}

TEST_F(LuckyDrawPage, InASlidePanelTheWayBackClosesThePanel) {
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    // Follows the override so that the next question about the device type sees the tablet. The
    // same call at the end keeps the tablet answer from reaching later tests.
    QEBConstants::forgetDeviceType();
    auto* host = new platform::ViewController();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    root_->presentViewController(host, false);
    settle();
    page_ = new LuckyDrawVC(page_url_, text("积分抽奖"));
    RXRightSlide::revealSlideVC(*host, page_);
    ASSERT_TRUE(until([&] { return RXRightSlide::currentRevealVC(*host) == page_.data(); }));
    ASSERT_TRUE(waitForPage(QString::fromLatin1(kPagePath)));
    // False alone could also mean a refusal; the panel closing in the next check shows that the
    // link was acted on.
    EXPECT_FALSE(ask(QStringLiteral("zurozad.oruzoza://comeBackToAcountScore")));
    EXPECT_TRUE(until([&] { return RXRightSlide::currentRevealVC(*host) == nullptr; }));
    QEBConstants::forgetDeviceType();
}

} // namespace luckydrawpagetest
