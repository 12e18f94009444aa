// The card purchase page on the real web engine against the store server's card page: the
// link decisions (scheme, both words, a trailing "=", a non-numeric book id), the visitor's
// choice and its buttons in order, a visitor's purchase that joins the account at the next
// login, the pending link handled once, links of frames refused, and the untitled page.

#include "src/app/ScreenFactory.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/subscription/ReadCardIntroduceVC.h"
#include "src/subscription/SyncAnonymousZestCardDAO.h"
#include "src/ui/RXWebView.h"

#include "platform/components/BlockAlertView.h"
#include "platform/views/NavigationController.h"

#include "tests/commerce/iap/IAPTestSupport.h"

namespace cardpagetest {

namespace {

using iaptest::text;
using testsupport::StoreKitLoopback;

// One limit for page loads and for alerts that follow a click in the page, since both wait on the
// real web engine.
constexpr int kLoadWaitMs = 20000;

// Detail pages as plain pages that say which book they show.
struct DetailFactory : ScreenFactory {
    // Leaves the book id in a dynamic property and the kind of page in the object name. The link
    // test reads both back, so it can check the navigation without a real detail page.
    std::unique_ptr<platform::ViewController> makeBookSlideVC2(qint64 bookId) override {
        auto page = std::make_unique<platform::ViewController>();
        page->setObjectName(QStringLiteral("BookSlideVC2"));
        page->setProperty("bookId", bookId);
        return page;
    }
};

// Keeps the answer for the test to poll. An answer without user info is stored as an empty map, so
// finished holds a value after any success and stays unset until then.
struct SyncOutcome : DAODelegate {
    std::optional<QVariantMap> finished;
    bool failed = false;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        finished = userInfo.value_or(QVariantMap());
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap&) override { failed = true; }
};

// The fixture drives the page in two ways: tap() clicks inside the loaded document and goes
// through the engine, while ask() calls the delegate method directly and gets its decision back at
// once.
class CardPage : public iaptest::IAPTest {
protected:
    void SetUp() override {
        iaptest::IAPTest::SetUp();
        ScreenFactory::install(std::make_shared<DetailFactory>());
        pageUrl_ = ServerAddresses::webDomain() + QStringLiteral("/readCardInfo.html");
    }
    // The order matters. Popping needs window_, which comes from the base fixture, and the
    // settling lets work of the popped pages end while the detail factory is still installed.
    void TearDown() override {
        navigation()->popToRootViewControllerAnimated(false);
        settle(1000);
        ScreenFactory::install(nullptr);
        iaptest::IAPTest::TearDown();
    }
    // The cast gives null for any other kind of root controller, so the helpers here depend on a
    // navigation controller being the window's root.
    platform::NavigationController* navigation() const {
        return qobject_cast<platform::NavigationController*>(window_->rootViewController());
    }
    // The pending link is set before the push, so it is in place by the time the page starts
    // loading. A failed load is reported with EXPECT because a fatal assertion can't be used in a
    // function that returns a value; the page is returned either way.
    ReadCardIntroduceVC* open(const QString& title, const QString& buyUrl = {}) {
        page_ = new ReadCardIntroduceVC(pageUrl_, title);
        page_->setBuyUrl(buyUrl);
        navigation()->pushViewController(page_, false);
        settle(1000);
        EXPECT_TRUE(loaded());
        return page_;
    }
    // Polls until the view and the document agree. The request path and isLoading() describe the
    // view, and the script asks the document itself, so a blank or half-built document doesn't
    // count. The test clock moves on by 100 during the wait, so timers that follow it can fire.
    bool loaded() {
        return testsupport::waitUntilWithClock(
            [&] {
                RXWebView* web = page_ ? page_->webView() : nullptr;
                return web && web->requestURL().path() == QLatin1String("/readCardInfo.html") &&
                       !web->isLoading() &&
                       web->stringByEvaluatingJavaScriptFromString(
                           QStringLiteral("location.pathname + '|' + document.readyState")) ==
                           QStringLiteral("/readCardInfo.html|complete");
            },
            [] { testsupport::testClock().advance(100); }, kLoadWaitMs);
    }
    // The id is pasted into the script between single quotes without escaping, so it must not
    // contain a quote itself.
    void tap(const QString& id) {
        page_->webView()->evaluateJavaScript(
            QStringLiteral("document.getElementById('%1').click()").arg(id));
    }
    // Returns the page's own decision: true lets the web view load the address, false means the
    // page kept it. Passing false for mainFrame imitates a link followed inside an embedded frame.
    bool ask(const QString& address, bool mainFrame = true) {
        platform::WebViewRequest request;
        request.url = QUrl(address);
        request.urlText = address;
        request.isMainFrame = mainFrame;
        return page_->webViewShouldStartLoadWithRequest(
            page_->webView(), request, platform::WebViewDelegate::NavigationType::LinkClicked);
    }
    // Looks through the direct subviews of the window. With several alerts the last one in subview
    // order is returned, and null means that none is there.
    platform::BlockAlertView* alert() const {
        platform::BlockAlertView* found = nullptr;
        for (platform::View* view : window_->subviews()) {
            if (auto* shown = qobject_cast<platform::BlockAlertView*>(view)) {
                found = shown;
            }
        }
        return found;
    }
    // Button 0 cancels, 1 goes to the login and 2 buys as a visitor. The ASSERT leaves this helper
    // alone, so after a missing alert the calling test still runs on. Settling gives the button's
    // action time to take effect before the caller checks it.
    void answerAlert(int button) {
        platform::BlockAlertView* shown = alert();
        ASSERT_NE(shown, nullptr);
        shown->dismissWithClickedButtonIndex(button, false);
        settle(1000);
    }
    QString topName() const { return navigation()->topViewController()->objectName(); }

    QString pageUrl_;
    // A QPointer turns null when the page is destroyed, which is why loaded() tests it before use.
    QPointer<ReadCardIntroduceVC> page_;
};

} // namespace

TEST_F(CardPage, LinksAreDecidedByTheirSchemeAndWords) {
    // The decisions need no page loaded: links handed over by the app are trusted as the store
    // page's are.
    auto* page = new ReadCardIntroduceVC(QString(), text("了解Zest卡"));
    navigation()->pushViewController(page, false);
    settle(1000);
    EXPECT_EQ(page->title(), text("了解Zest卡"));
    struct Case {
        const char* link;
        // The value decideOnLink() must return: true when the web view may go on and load the
        // link.
        bool loads;
        const char* productID; // after the link
        bool asksVisitor;
        qint64 detail; // -1: no detail page
    };
    // The expected ids match the text after the last "=": "x=1&buyZestReadCard=p3" gives p3, a
    // trailing "=" gives an empty id, and a link without "=" gives the whole link. When both words
    // occur, as in the p3 row, buying wins over the detail page.
    const Case cases[] = {
        {"zurozad.oruzoza://buyZestReadCard?productId=zozuru_card90_30104683", false,
         "zozuru_card90_30104683", true, -1},
        {"zurozad.oruzoza://buyzestreadcard?productId=p1", false, "p1", true, -1},
        {"https://elsewhere.example/buyZestReadCard?productId=p2", true, "p1", false, -1},
        {"zurozad.oruzoza://buyZestReadCard=", false, "", true, -1},
        {"zurozad.oruzoza://openZestReadCardDetail?x=1&buyZestReadCard=p3", false, "p3", true, -1},
        {"zurozad.oruzoza://openZestReadCardDetail?bookId=17", false, "17", false, 17},
        {"zurozad.oruzoza://openZestReadCardDetail?bookId=abc", false, "abc", false, 0},
        {"zurozad.oruzoza://somethingElse", true, "zurozad.oruzoza://somethingElse", false, -1},
    };
    // All rows run on the same page, so their order counts. The https row expects p1, the id left
    // by the row before it, which shows that a link of another scheme doesn't touch the stored id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromLatin1(c.link);
        EXPECT_EQ(page->decideOnLink(QUrl(link), link, true), c.loads);
        settle(1000);
        EXPECT_EQ(page->productID(), QString::fromLatin1(c.productID));
        EXPECT_EQ(alert() != nullptr, c.asksVisitor);
        // Cancelling clears the window, so an alert found in the next row must come from that
        // row's link.
        if (alert()) {
            answerAlert(0);
        }
        // Zero is a real expectation here: "bookId=abc" still opens a detail page, with book id 0.
        // That is why -1 marks the rows without one.
        if (c.detail >= 0) {
            ASSERT_EQ(topName(), QStringLiteral("BookSlideVC2"));
            EXPECT_EQ(navigation()->topViewController()->property("bookId").toLongLong(), c.detail);
            navigation()->popViewControllerAnimated(false);
            settle(1000);
        }
        EXPECT_EQ(navigation()->topViewController(), page);
    }
    EXPECT_TRUE(store_->purchases().isEmpty());
}

TEST_F(CardPage, LinksOfAFrameOrAnotherHostAreRefusedAndDoNothing) {
    open(QString());
    EXPECT_EQ(page_->title(), text("购买Zest卡")) << "untitled";
    const QString buy = QStringLiteral("zurozad.oruzoza://buyZestReadCard?productId=frame");
    // The store's page is still loaded at this point, so the frame flag is the reason for this
    // refusal.
    EXPECT_FALSE(ask(buy, false));
    // The same page reached by another name of the server is not the store's.
    QUrl other = server_.httpUrl();
    other.setPath(QStringLiteral("/readCardInfo.html"));
    other.setHost(other.host() == QLatin1String("localhost") ? QStringLiteral("127.0.0.1")
                                                             : QStringLiteral("localhost"));
    page_->webView()->loadRequest(other);
    // loaded() can't be used for this wait: it compares the path and not the host, so the page
    // already shown would satisfy it.
    ASSERT_TRUE(testsupport::waitUntilWithClock(
        [&] {
            return page_->webView()->requestURL().host() == other.host() &&
                   !page_->webView()->isLoading();
        },
        [] { testsupport::testClock().advance(100); }, kLoadWaitMs));
    EXPECT_FALSE(ask(buy));
    EXPECT_FALSE(ask(QStringLiteral("zurozad.oruzoza://openZestReadCardDetail?bookId=3")));
    // An alert or a pushed page could appear late, so time passes before the test checks that
    // nothing happened.
    settle(1000);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(page_->productID().isEmpty());
    EXPECT_EQ(navigation()->topViewController(), page_.data());
}

TEST_F(CardPage, AVisitorBuysACardThatJoinsTheAccountAtTheNextLogin) {
    open(text("购买Zest卡"));
    // The page offers each card product; its links reach the app.
    tap(QString::fromLatin1(StoreKitLoopback::kCardProduct));
    // The click travels through the engine to the app, so the alert doesn't exist yet when tap()
    // returns.
    ASSERT_TRUE(testsupport::waitUntilWithClock([&] { return alert() != nullptr; },
                                                [] { testsupport::testClock().advance(100); },
                                                kLoadWaitMs));
    platform::BlockAlertView* shown = alert();
    EXPECT_TRUE(shown->title().isEmpty());
    EXPECT_EQ(shown->message(), text("游客模式下购买,仅限当前设备使用,建议登录Quiva账号购买。"));
    ASSERT_EQ(shown->numberOfButtons(), 3);
    EXPECT_EQ(shown->buttonTitleAtIndex(0), text("取消购买"));
    EXPECT_EQ(shown->buttonTitleAtIndex(1), text("登录Quiva账号（推荐）"));
    EXPECT_EQ(shown->buttonTitleAtIndex(2), text("游客模式购买"));
    int needLogin = 0;
    // The observer is registered with this object. Being declared after the counter, it is
    // destroyed before the counter that the lambda writes to.
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++needLogin; }, &owner);
    // The login button posts the login request once and must not start a payment, so no store
    // sheet may have been shown.
    answerAlert(1);
    EXPECT_EQ(needLogin, 1);
    EXPECT_EQ(store_->sheetsShown(), 0);

    // "游客模式购买" buys the product of the last link the page intercepted.
    tap(QString::fromLatin1(StoreKitLoopback::kCardProduct));
    ASSERT_TRUE(testsupport::waitUntilWithClock([&] { return alert() != nullptr; },
                                                [] { testsupport::testClock().advance(100); },
                                                kLoadWaitMs));
    answerAlert(2);
    // The line break and the spaces before the second line belong to the expected text.
    EXPECT_EQ(waitForResult(), QStringLiteral("月卡30天\n       购买成功！"));
    closeDialog();
    ASSERT_EQ(store_->purchases().size(), 1);
    EXPECT_EQ(store_->purchases().front().toMap().value(QStringLiteral("product")).toString(),
              QString::fromLatin1(StoreKitLoopback::kCardProduct));

    // Logged in, the device's card becomes the account's.
    useJointLogin(false);
    // The login comes after the purchase on purpose: the card was bought without an account, and
    // the sync below is what moves it.
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    SyncAnonymousZestCardDAO sync;
    SyncOutcome outcome;
    sync.setDelegate(&outcome);
    sync.syncZestCard();
    // Waiting for either outcome ends the wait on a failure too; the next check then tells which
    // one came.
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.finished || outcome.failed; }, 15000));
    ASSERT_TRUE(outcome.finished.has_value());
    EXPECT_EQ(outcome.finished->value(QStringLiteral("code")).toLongLong(), 0);
    // Asks the server for the account's cards instead of reading app state, so the check covers
    // what was really attached.
    const auto cards = gateway(QStringLiteral("myReadCard"), ServerAddresses::cardService());
    ASSERT_TRUE(cards.has_value());
    const QVariantList list = cards->value(QStringLiteral("readCardList")).toList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front().toMap().value(QStringLiteral("amountType")).toString(),
              QStringLiteral("4"));
}

TEST_F(CardPage, APendingLinkIsHandledOnceWhenThePageHasLoaded) {
    const QString link = QStringLiteral("zurozad.oruzoza://buyZestReadCard?productId=pending_1");
    ReadCardIntroduceVC* page = open(text("购买Zest卡"), link);
    ASSERT_TRUE(testsupport::waitUntilWithClock([&] { return alert() != nullptr; },
                                                [] { testsupport::testClock().advance(100); },
                                                kLoadWaitMs));
    EXPECT_EQ(page->productID(), QStringLiteral("pending_1"));
    // The page empties the stored link once it has acted on it, so the reload below finds nothing
    // left to handle.
    EXPECT_TRUE(page->buyUrl().isEmpty());
    answerAlert(0);
    // A reload starts nothing again.
    page->webView()->reload();
    ASSERT_TRUE(loaded());
    settle(1000);
    EXPECT_EQ(alert(), nullptr);

    // Logged in, a trailing "=" buys an empty product id: the store knows no such product.
    useJointLogin(false);
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    EXPECT_FALSE(ask(QStringLiteral("zurozad.oruzoza://buyZestReadCard=")));
    EXPECT_TRUE(page->productID().isEmpty());
    // Any result text will do here; what matters is that the purchase ended with a message and
    // never reached the store's payment sheet.
    EXPECT_FALSE(waitForResult().isEmpty());
    EXPECT_EQ(store_->sheetsShown(), 0);
    EXPECT_TRUE(store_->purchases().isEmpty());
    closeDialog();
}

} // namespace cardpagetest
