// The send-a-book screens against the store server: the order screen's set-up, its payment
// (the balance event, the exact shortfall, "already paid", one payment at a time, no order),
// the paid button; the gift page's address, its links of the app's scheme (the decoded link,
// the order of the action words, the share state, refused links), text messages with and
// without a composer, the WeChat script, the stack that loses the payment screen and the back
// button's refresh event; and the detail page's road to both.

#include "src/app/QEBWebViewController.h"
#include "src/commerce/gifts/SendBookFromDetail.h"
#include "src/commerce/gifts/SendBookGiftVC.h"
#include "src/commerce/gifts/SendBookInfoView.h"
#include "src/commerce/gifts/SendBookOrderVC.h"
#include "src/commerce/orders/OrderListPaging.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/data/BookModel.h"
#include "src/net/ServerReply.h"
#include "src/store/detail/BookDetailHeadView.h"
#include "src/ui/RXWebView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/sdk/messaging/MessageComposer.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/commerce/sendbook/SendBookTestSupport.h"
#include "tests/support/ClockedWait.h"

namespace sendbookscreenstest {

namespace {

using namespace sendbooktest;
using paymenttest::ScreenStage;
using paymenttest::settle;

const QString kBuyer = QStringLiteral("screenbuyer");
const QString kPurchase = QStringLiteral("/pay/purchase.json");
// The upper limit in milliseconds for each wait on the server or the web page; a wait ends as soon
// as its condition holds.
constexpr int kWaitMs = 20000;

std::shared_ptr<BookModel> bookOf(qint64 id, const QString& title, double price) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(title);
    book->setAuthor(QStringLiteral("作者"));
    // The price is narrowed to float. The prices used here, such as 12.5 or 6, fit it exactly, so
    // no rounding shows in the texts or the balance event.
    book->setQvPrice(float(price));
    return book;
}

// Gives each test a logged-in buyer and short ways to bring a screen to a known point. The points
// manager and the message composer are shared objects that outlive a test, so the state these
// tests change in them is put back around each one.
class SendBookScreens : public SendBookServerTest {
protected:
    void SetUp() override {
        SendBookServerTest::SetUp();
        logIn(kBuyer);
        // The share state lives in the shared points manager; a value left by an earlier test
        // could pass for one set by this test's own link.
        AcountScoreManager::sharedInstance().setShareTpye(0);
    }
    void TearDown() override {
        // One test makes the device able to send texts. Without the reset, a later test that
        // expects the dialog for a device without text messages would get the composer.
        platform::MessageComposer::shared().reset();
        SendBookServerTest::TearDown();
    }
    // An unpaid order of a new book of that price, confirmed for the buyer.
    qint64 unpaidOrder(const QString& title, const QString& price, qint64* bookId = nullptr) {
        // The book is made on the server first because the order needs its id. A caller that must
        // build the matching BookModel passes a pointer to receive that id; the others leave it
        // null.
        const qint64 book = server_.book(title, price);
        if (bookId) {
            *bookId = book;
        }
        return placeOrder(kBuyer, book, false, false);
    }
    // "确定" in the confirmation dialog.
    static void pay(ScreenStage& stage, SendBookOrderVC* screen) {
        // This call only brings up the confirmation. It must have appeared before it can be
        // answered, hence the settling in between; the payment itself starts with the answer.
        screen->paySendBookOrder();
        settle();
        stage.answerDialog(true);
    }
    static SendBookGiftVC* giftOnTop(ScreenStage& stage) {
        // Null while any other screen is on top, so the tests can also use it as the condition of
        // a wait.
        return qobject_cast<SendBookGiftVC*>(stage.top());
    }
    // Moves the clock on until the gift page shows its page, loaded.
    static bool waitForGiftPage(SendBookGiftVC* gift) {
        // Three signs are needed together: a web view that has not begun also says it is not
        // loading, so the path must be the gift page's and the document complete. The clock is
        // moved 100 ms per round, since timers on the test clock would otherwise stand still.
        return testsupport::waitUntilWithClock(
            [&] {
                RXWebView* web = gift->webView();
                return web && !web->isLoading() &&
                       web->requestURL().path() == QLatin1String(SendBookGiftVC::kPagePath) &&
                       web->stringByEvaluatingJavaScriptFromString(
                           QStringLiteral("document.readyState")) == QStringLiteral("complete");
            },
            [] { testsupport::testClock().advance(100); }, kWaitMs);
    }
    // Asks the page about an app link as its web view would for a main-frame navigation.
    static bool ask(SendBookGiftVC* gift, const QString& address, bool mainFrame = true) {
        platform::WebViewRequest request;
        request.url = QUrl(address);
        request.urlText = address;
        request.isMainFrame = mainFrame;
        // The result is the web view's permission to load: false means the page stays where it is,
        // whether the link was acted on or refused, so callers must look at the state to tell the
        // two apart.
        return gift->webViewShouldStartLoadWithRequest(
            gift->webView(), request, platform::WebViewDelegate::NavigationType::LinkClicked);
    }
    static QString appLink(const QString& words, const QString& json) {
        // The JSON is encoded whole, so that its quotes, colons and any "&" stay inside the one
        // data parameter. Both values are put in by a single arg call, so a percent sign in the
        // encoded text is never taken for a place marker.
        return QStringLiteral("zurozad.oruzoza://buySendBook/%1?data=%2")
            .arg(words, QString::fromLatin1(QUrl::toPercentEncoding(json)));
    }
};

} // namespace

// Runs the same set-up on both devices. The order number and the book are made up here, as
// building the screen and reading its layout needs no order on the server.
TEST_F(SendBookScreens, TheOrderScreenShowsThePackageAndItsTwoButtons) {
    const struct {
        const char* device;
        QRectF card;
        qreal buttonWidth;
    } cases[] = {{"phone", QRectF(32, 16, 375 - 64, 375 - 64), 240},
                 {"tablet", QRectF(48, 20, 0, 0), 284}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        ScreenStage stage(c.device);
        auto* screen = new SendBookOrderVC(QStringLiteral("20160000001"),
                                           bookOf(7, QStringLiteral("书名"), 3));
        stage.push(screen);
        EXPECT_EQ(screen->title(), text("送书订单"));
        const QRectF card = screen->infoView()->frame();
        EXPECT_EQ(card.topLeft(), c.card.topLeft());
        EXPECT_EQ(card.width(), card.height());
        // The tablet row has 0 for the width, meaning that only the corner and the square shape
        // are checked. On the phone the width is 375 - 64 = 311, which leaves 32 on either side.
        if (c.card.width() > 0) {
            EXPECT_EQ(card.width(), c.card.width());
        }
        EXPECT_EQ(screen->infoView()->titleLabel()->text(), QStringLiteral("书名"));
        EXPECT_EQ(screen->textLabel()->text(), text("您的图书礼包已打包成功!"));
        EXPECT_EQ(screen->descLabel()->text(), text("支付后即可通过社交平台送出~"));
        EXPECT_EQ(screen->payOrderBtn()->frame().width(), c.buttonWidth);
        // The two buttons lie on the same spot, so exactly one may show: before the payment it is
        // the pay button.
        EXPECT_EQ(screen->payOrderBtn()->frame(), screen->paySuccessBtn()->frame());
        EXPECT_FALSE(screen->payOrderBtn()->isHidden());
        EXPECT_TRUE(screen->payOrderBtn()->isEnabled());
        EXPECT_TRUE(screen->paySuccessBtn()->isHidden());
        EXPECT_EQ(screen->paySuccessBtn()->titleForState(platform::Control::StateNormal),
                  text("已结算，去赠书"));
        EXPECT_EQ(screen->giftRuleBtn()->titleForState(platform::Control::StateNormal),
                  text("查看礼包规则"));
        // The rule link is measured from the bottom edge: 32 above it on the phone, 48 on the
        // tablet.
        EXPECT_EQ(screen->giftRuleBtn()->frame().bottom(),
                  screen->view()->bounds().height() -
                      (QString::fromLatin1(c.device) == u"phone" ? 32 : 48));
        if (QString::fromLatin1(c.device) != u"phone") {
            continue; // a tablet slides its pages into its tab's panel
        }
        screen->gotoGiftRule();
        settle(1000);
        auto* rules = qobject_cast<QEBWebViewController*>(stage.top());
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->title(), text("送书规则"));
        // Only the end of the address is compared, as the host belongs to the set-up and not to
        // the screen.
        EXPECT_TRUE(rules->urlToLoad().toString().endsWith(QStringLiteral("/m/buySendRule.html")))
            << rules->urlToLoad().toString().toStdString();
    }
}

// Takes one order of 12.5 from the confirmation to the gift page and then looks back: one purchase
// sent, one balance event, and a stack in which the order list stands where the payment screen
// was.
TEST_F(SendBookScreens, APaymentPostsMinusTheTotalAndOpensTheGiftPageWhichTakesItsPlace) {
    qint64 book = 0;
    const qint64 order = unpaidOrder(QStringLiteral("十二块五"), QStringLiteral("12.5"), &book);
    // 20 covers the price of 12.5, so the low-balance road is not taken.
    server_.setBalance(QStringLiteral("20"), kBuyer);
    paymenttest::BalanceEvents events;
    ScreenStage stage;
    // The guarded pointer turns null when the screen is destroyed; that is how the test can later
    // tell, without touching a dead object, that nothing kept it.
    QPointer<SendBookOrderVC> screen =
        new SendBookOrderVC(QString::number(order), bookOf(book, QStringLiteral("十二块五"), 12.5));
    stage.push(screen);
    // Done step by step instead of through pay(), because the dialog's wording has to be read
    // before it is answered.
    screen->paySendBookOrder();
    settle();
    ASSERT_NE(stage.dialog(), nullptr);
    EXPECT_EQ(stage.dialog()->title(), text("确认支付"));
    EXPECT_EQ(stage.dialog()->subTitle(), text("用钱包余额支付12.50Kora币？"));
    stage.answerDialog(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return giftOnTop(stage) != nullptr; }, kWaitMs));
    // The gift page is on top before the push has come to rest; the stack and the payment screen's
    // end are looked at only after that.
    settle(1000);
    ASSERT_EQ(events.values.size(), 1u);
    // The event carries the change, -12.5, and not the new balance, which would be 7.5.
    EXPECT_DOUBLE_EQ(events.values[0].toDouble(), -12.5);
    EXPECT_FALSE(screen) << "the payment screen went with its place in the stack";
    SendBookGiftVC* gift = giftOnTop(stage);
    EXPECT_EQ(gift->vcTitle(), text("支付成功"));
    EXPECT_EQ(gift->orderId(), order);
    // The payment screen left the stack for the order list: back never returns to it.
    const auto stack = stage.navigation->viewControllers();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0], stage.under);
    EXPECT_EQ(stack[1]->title(), text("订单"));
    EXPECT_EQ(stack[2], gift);
    EXPECT_EQ(server_.sent(kPurchase).size(), 1);
    EXPECT_EQ(server_.sent(kPurchase)[0].value(QStringLiteral("businessType")).toString(),
              QStringLiteral("2"));

    EXPECT_EQ(server_.sent(kPurchase).size(), 1);
}

TEST_F(SendBookScreens, ThePaidButtonOpensTheGiftPageOfThePaidOrder) {
    ScreenStage stage;
    auto* screen =
        new SendBookOrderVC(QStringLiteral("20160000007"), bookOf(3, QStringLiteral("已付"), 1));
    stage.push(screen);
    // Deliberately another number than the one given to the constructor: the gift page must open
    // for the order set here, 20160000042, and not for 20160000007.
    screen->setQvOrderId(20160000042);
    screen->paySuccessBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    ASSERT_NE(giftOnTop(stage), nullptr);
    EXPECT_EQ(giftOnTop(stage)->orderId(), 20160000042);
    EXPECT_EQ(giftOnTop(stage)->vcTitle(), text("支付成功"));
    // The button only leads on to the gift page; no purchase may be sent for an order that is
    // already paid.
    EXPECT_TRUE(server_.sent(kPurchase).isEmpty());
}

// With a balance of 3 and a price of 10 the dialog must name both the 3.00 and the missing 10 - 3
// = 7.00. The answer then decides what becomes of the pay button.
TEST_F(SendBookScreens, ALowBalanceShowsTheShortfallAndTheWalletStopsTheButton) {
    qint64 book = 0;
    const qint64 order = unpaidOrder(QStringLiteral("十块"), QStringLiteral("10"), &book);
    server_.setBalance(QStringLiteral("3"), kBuyer);
    ScreenStage stage;
    auto* screen =
        new SendBookOrderVC(QString::number(order), bookOf(book, QStringLiteral("十块"), 10));
    stage.push(screen);
    // Refusing comes first because it leaves the screen on top with its button enabled, so the
    // payment can be tried again. After the second answer the wallet covers the screen and the
    // button is disabled.
    for (const bool topUp : {false, true}) {
        SCOPED_TRACE(topUp);
        pay(stage, screen);
        // The confirmation was a dialog too, so the wait looks for the title and not merely for
        // some dialog.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return stage.dialog() && stage.dialog()->title() == text("余额不足"); },
            kWaitMs));
        settle();
        EXPECT_EQ(stage.dialog()->subTitle(), text("余额3.00 Kora币，还差7.00。"));
        EXPECT_EQ(stage.dialog()->doneButton()->titleForState(platform::Control::StateNormal),
                  text("马上充值"));
        stage.answerDialog(topUp);
        EXPECT_EQ(screen->payOrderBtn()->isEnabled(), !topUp);
        EXPECT_EQ(stage.top() != screen, topUp) << "the wallet is pushed";
    }
    // The balance is the first argument and the price the second; swapped, the text would name
    // 10.00 as the balance.
    EXPECT_EQ(SendBookOrderVC::lowBalanceText(3, 10), text("余额3.00 Kora币，还差7.00。"));
}

// Two orders that cannot be paid end differently. One already paid counts as a success for the
// reader and opens its gift page; an empty order number fails on the spot, with no request and no
// change of screen.
TEST_F(SendBookScreens, AnOrderPaidBeforeOpensItsGiftPageAndAMissingOrderFails) {
    const qint64 book = server_.book(QStringLiteral("早已付"), QStringLiteral("2"));
    const qint64 paidGift = placeOrder(kBuyer, book, true);
    {
        ScreenStage stage;
        auto* screen = new SendBookOrderVC(QString::number(paidGift),
                                           bookOf(book, QStringLiteral("早已付"), 2));
        stage.push(screen);
        pay(stage, screen);
        ASSERT_TRUE(testsupport::waitUntil([&] { return giftOnTop(stage) != nullptr; }, kWaitMs));
        EXPECT_EQ(giftOnTop(stage)->orderId(), paidGift);
        EXPECT_EQ(hudText(), text("订单已支付"));
    }
    // The next part reads the HUD again; the old message must be gone, so that the text found
    // there is its own.
    platform::ProgressHud::dismiss();
    {
        // The first part may have sent a purchase, so the count is compared with its value here
        // and not with 0.
        const int sentBefore = int(server_.sent(kPurchase).size());
        ScreenStage stage;
        auto* screen = new SendBookOrderVC(QString(), bookOf(book, QStringLiteral("早已付"), 2));
        stage.push(screen);
        pay(stage, screen);
        EXPECT_EQ(hudText(), text("支付失败"));
        EXPECT_EQ(stage.top(), screen);
        EXPECT_EQ(server_.sent(kPurchase).size(), sentBefore);
        // Order 0 stands for no paid order known, and the call has to leave the stack as it is.
        screen->gotoSendBookGiftWithOrderId(0);
        settle(1000);
        EXPECT_EQ(stage.top(), screen) << "no paid order known: no gift page";
    }
}

// The server holds back the first purchase, so that the second call surely falls within its run.
// Once released, the first must still lead to the gift page, with one request sent in all.
TEST_F(SendBookScreens, ASecondPaymentWhileOneRunsSendsNothing) {
    qint64 book = 0;
    const qint64 order = unpaidOrder(QStringLiteral("一次"), QStringLiteral("1"), &book);
    server_.setBalance(QStringLiteral("5"), kBuyer);
    ScreenStage stage;
    auto* screen =
        new SendBookOrderVC(QString::number(order), bookOf(book, QStringLiteral("一次"), 1));
    stage.push(screen);
    ASSERT_TRUE(server_.hold(kPurchase));
    // Calls the request directly, past the confirmation, because the dialog would keep the second
    // call from coming while the first one runs.
    screen->requestPayPurchase();
    // Without waiting for the arrival, the second call might come before the first request had
    // reached the server, and the count would say less.
    ASSERT_TRUE(server_.heldArrived());
    screen->requestPayPurchase();
    server_.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return giftOnTop(stage) != nullptr; }, kWaitMs));
    settle(1000);
    EXPECT_EQ(server_.sent(kPurchase).size(), 1);
}

// Goes from the page's own button to links handed in by the test. An accepted link fills the gift
// page's fields and the points manager's share state; a refused one must leave both the state and
// the screen alone, which is why the state is zeroed before each such check.
TEST_F(SendBookScreens, TheGiftPageFollowsOnlyItsOwnAppLinks) {
    const qint64 book = server_.book(QStringLiteral("好书"), QStringLiteral("8"));
    const qint64 order = placeOrder(kBuyer, book, true);
    // The base address may end with a slash and the path begins with one, so the slash is stripped
    // to avoid a double one.
    EXPECT_EQ(SendBookGiftVC::pageAddress(order, false),
              server_.store.httpsUrl().toString(QUrl::StripTrailingSlash) +
                  QStringLiteral("/buySendBook/buySendBook_toPage.action?client=iphone&"
                                 "send_order_id=%1")
                      .arg(order));
    EXPECT_TRUE(SendBookGiftVC::pageAddress(order, true).contains(QStringLiteral("client=ipad&")));
    ScreenStage stage;
    auto* gift = new SendBookGiftVC(text("送书"), order);
    stage.push(gift);
    EXPECT_EQ(gift->title(), text("送书"));
    ASSERT_TRUE(waitForGiftPage(gift));
    // Without WeChat the page was asked to switch its WeChat buttons off.
    ASSERT_TRUE(testsupport::waitUntilWithClock(
        [&] {
            return gift->webView()->stringByEvaluatingJavaScriptFromString(QStringLiteral(
                       "document.body.getAttribute('data-wechat')")) == QStringLiteral("off");
        },
        [] { testsupport::testClock().advance(100); }, kWaitMs));

    // The page's own text-message button, through the engine: the decoded link and no SMS.
    gift->webView()->evaluateJavaScript(QStringLiteral("document.getElementById('sms').click()"));
    ASSERT_TRUE(testsupport::waitUntilWithClock([&] { return stage.dialog() != nullptr; },
                                                [] { testsupport::testClock().advance(100); },
                                                kWaitMs));
    EXPECT_EQ(gift->bookName(), QStringLiteral("好书"));
    EXPECT_TRUE(
        gift->shareUrl().startsWith(server_.store.httpsUrl().toString(QUrl::StripTrailingSlash) +
                                    QStringLiteral("/buySendBook/claim.action?token=")))
        << gift->shareUrl().toStdString();
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    EXPECT_EQ(points.shareTpye(), 2u);
    EXPECT_EQ(points.shareBookId(), book);
    EXPECT_EQ(points.sentOrderId(), order);
    EXPECT_EQ(stage.dialog()->title(), text("提示"));
    EXPECT_EQ(stage.dialog()->subTitle(), text("设备没有短信功能"));
    // The share state is 2 while the dialog is up and must fall back to 0 with the answer, or the
    // manager would go on believing that a share is under way.
    stage.answerDialog(true);
    EXPECT_EQ(points.shareTpye(), 0u) << "the text-message road ended";

    const QString json = QStringLiteral(
        R"({"shareUrl":"https://x/claim","bookName":"书","ebookId":77,"t":1700000000123})");
    const struct {
        const char* words;
        bool weChat;
        int scene;
    } actions[] = {
        {"share", false, 0},
        {"sendToWXTimeline/sendToWXSession", true, 0},
        {"sendToWXTimeline", true, 1},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.words);
        // Zeroed for every row, so that the 2 found below was set by this row's link.
        points.setShareTpye(0);
        EXPECT_FALSE(ask(gift, appLink(QString::fromLatin1(a.words), json)));
        EXPECT_EQ(gift->lastWXMessage().has_value(), a.weChat);
        if (a.weChat) {
            EXPECT_EQ(gift->lastWXMessage()->scene, a.scene);
            EXPECT_EQ(gift->lastWXMessage()->webpageUrl, QStringLiteral("https://x/claim"));
            EXPECT_EQ(gift->lastWXMessage()->title, text("我买了本好书送给你，快来戳我领取吧！"));
            EXPECT_FALSE(gift->lastWXMessage()->bText);
        }
        // Share or not, the points manager knows the send-a-book share under way.
        EXPECT_EQ(points.shareTpye(), 2u);
        EXPECT_EQ(points.shareBookId(), 77);
        EXPECT_EQ(points.tTime(), 1700000000123);
        EXPECT_EQ(points.sentOrderId(), order);
    }
    // Here too the place in the link does not decide: with the text-message word before it, the
    // Weibo word is the one chosen.
    EXPECT_EQ(SendBookGiftVC::shareActionOf(QStringLiteral("x/sendToSms/sendToWeibo")),
              SendBookGiftVC::ShareAction::Weibo);

    // An empty link asks for nothing and loads; frames and other hosts are refused.
    points.setShareTpye(0);
    points.setShareBookId(0);
    // True lets the web view load the link as an ordinary address; an empty shareUrl starts no
    // share, and the numbers zeroed above must stay at 0.
    EXPECT_TRUE(
        ask(gift, appLink(QStringLiteral("sendToSms"), QStringLiteral(R"({"shareUrl":""})"))));
    // The same words with a complete link, but asked for by a frame: refused because only the main
    // frame may start a share.
    EXPECT_FALSE(ask(gift, appLink(QStringLiteral("sendToSms"), json), false));
    EXPECT_EQ(points.shareTpye(), 0u);
    EXPECT_EQ(points.shareBookId(), 0);
    settle();
    EXPECT_EQ(stage.dialog(), nullptr);
    QUrl elsewhere = server_.store.httpsUrl();
    // Swaps the loopback address for its name or the other way round. The same server answers
    // under both, so the page loads, yet its host is no longer the store's.
    elsewhere.setHost(elsewhere.host() == QLatin1String("127.0.0.1") ? QStringLiteral("localhost")
                                                                     : QStringLiteral("127.0.0.1"));
    elsewhere.setPath(QStringLiteral("/activity/elsewhere"));
    gift->webView()->loadRequest(elsewhere);
    // The page now showing decides whether a link is followed, so the foreign page must be fully
    // in place before the link is tried.
    ASSERT_TRUE(testsupport::waitUntilWithClock(
        [&] {
            return gift->webView()->requestURL().path() == elsewhere.path() &&
                   !gift->webView()->isLoading();
        },
        [] { testsupport::testClock().advance(100); }, kWaitMs));
    // The link's contents are unchanged from the ones followed above; only the page it comes from
    // differs, and that is enough to refuse it.
    EXPECT_FALSE(ask(gift, appLink(QStringLiteral("sendToSms"), json)));
    settle();
    EXPECT_EQ(stage.dialog(), nullptr);
    EXPECT_EQ(points.shareTpye(), 0u);
}

// The composer takes the place of the dialog. While it is open the share state is 2, and either
// way of closing it brings the state back to 0; only a message that was sent is reported in a HUD.
TEST_F(SendBookScreens, ATextMessageGoesThroughTheComposerWhenTheDeviceHasOne) {
    const qint64 book = server_.book(QStringLiteral("短信书"), QStringLiteral("3"));
    const qint64 order = placeOrder(kBuyer, book, true);
    // Set before the gift page is built, so the page meets a device with text messages from the
    // start.
    platform::MessageComposer::shared().setCanSendText(true);
    ScreenStage stage;
    auto* gift = new SendBookGiftVC(text("送书"), order);
    stage.push(gift);
    ASSERT_TRUE(waitForGiftPage(gift));
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    const struct {
        platform::MessageComposeResult result;
        const char* hud;
    } cases[] = {{platform::MessageComposeResult::Sent, "发送成功"},
                 {platform::MessageComposeResult::Cancelled, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        // Clears the HUD of the row before. The cancelled row expects an empty text and would
        // otherwise find the old success message.
        platform::ProgressHud::dismiss();
        settle(1000);
        EXPECT_FALSE(ask(
            gift,
            appLink(QStringLiteral("sendToSms"),
                    QStringLiteral(R"({"shareUrl":"https://x/c?token=ab","bookName":"短信书"})"))));
        const auto& shown = platform::MessageComposer::shared().presented();
        ASSERT_TRUE(shown.has_value());
        // No recipient is filled in; whom to send the book to is left to the user.
        EXPECT_TRUE(shown->recipients.isEmpty());
        EXPECT_EQ(shown->title, text("送书短信分享"));
        EXPECT_EQ(
            shown->body,
            text("红包已经out啦，我在Quiva阅读买了本电子书《短信书》送给你，戳我领取就可以免费"
                 "阅读啦：https://x/c?token=ab。我买你读就是这么任性！"));
        EXPECT_EQ(points.shareTpye(), 2u);
        // True says that a composer was up to be finished. Its result reaches the gift page here,
        // so the HUD and the share state can be read right after.
        ASSERT_TRUE(platform::MessageComposer::shared().finish(c.result));
        EXPECT_EQ(hudText(), text(c.hud));
        EXPECT_EQ(points.shareTpye(), 0u);
    }
}

TEST_F(SendBookScreens, BackPostsTheRefreshEventAndLeavesThePage) {
    const qint64 book = server_.book(QStringLiteral("回去"), QStringLiteral("3"));
    const qint64 order = placeOrder(kBuyer, book, true);
    // Declared before the observer, so it is destroyed after it; the block counts into this
    // variable by reference.
    int refreshes = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(OrderListPaging::kRefreshOrderListNotification), nullptr,
        [&](const platform::Notification&) { ++refreshes; }, &observer);
    ScreenStage stage;
    auto* gift = new SendBookGiftVC(text("送书"), order);
    stage.push(gift);
    // Opening the page must not post the event: the order list is to refresh because of the way
    // back.
    EXPECT_EQ(refreshes, 0);
    gift->onBackBtnPressed();
    settle(1000);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(stage.top(), stage.under);
}

// No payment runs here. The gift page is pushed onto a payment screen by hand, which shows that
// its arrival alone swaps that screen for the order list and sets the flag for the profile.
TEST_F(SendBookScreens, TheTabletAsksTheProfileToOpenTheOrdersAndListsThemInstead) {
    const qint64 book = server_.book(QStringLiteral("平板"), QStringLiteral("3"));
    const qint64 order = placeOrder(kBuyer, book, true);
    // The flag is in the shared manager, so it is cleared first; true at the end can then only
    // come from the push.
    AcountScoreManager::sharedInstance().setIsGoSeeOrder(false);
    ScreenStage stage("tablet");
    auto* payment =
        new SendBookOrderVC(QString::number(order), bookOf(book, QStringLiteral("平板"), 3));
    stage.push(payment);
    stage.push(new SendBookGiftVC(text("支付成功"), order));
    const auto stack = stage.navigation->viewControllers();
    // Still three screens: the middle one was replaced, not merely removed.
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(qobject_cast<SendBookOrderVC*>(stack[1]), nullptr);
    EXPECT_EQ(stack[1]->title(), text("订单"));
    EXPECT_TRUE(AcountScoreManager::sharedInstance().isGoSeeOrder());
}

// Takes the detail page's button through its three answers in turn: a visitor is asked to log in,
// a buyer with nothing to send gets a new order, and a buyer with a paid, unsent gift gets that
// gift's page without a further order.
TEST_F(SendBookScreens, TheDetailPageSendsAnUnsentGiftOrBuysANewOne) {
    const qint64 book = server_.book(QStringLiteral("详情书"), QStringLiteral("6"));
    auto model = bookOf(book, QStringLiteral("详情书"), 6);
    int loginAsks = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++loginAsks; }, &observer);
    ScreenStage stage;
    SendBookFromDetail road(stage.under);
    // A visitor is asked to log in.
    logOut();
    road.sendBook(model);
    settle();
    EXPECT_EQ(loginAsks, 1);
    EXPECT_EQ(stage.top(), stage.under);
    // Nothing to send yet: a gift order is placed and its payment screen opens.
    logIn(kBuyer);
    // The page's appearance starts the look for gifts that can still be sent. For this buyer there
    // is none, so the button has to place an order.
    road.pageDidAppear(book);
    road.sendBook(model);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<SendBookOrderVC*>(stage.top()) != nullptr; }, kWaitMs));
    auto* payment = qobject_cast<SendBookOrderVC*>(stage.top());
    EXPECT_FALSE(payment->orderID().isEmpty());
    // The payment screen must hold the very model it was started with, since the pointers are
    // compared and not the contents.
    EXPECT_EQ(payment->orderedBook(), model);
    stage.navigation->popToRootViewControllerAnimated(false);
    settle(1000);
    // A paid gift that was not sent: its gift page opens instead.
    const qint64 unsent = placeOrder(kBuyer, book, true);
    // The gift was placed after the first look, so the page has to appear again for the list to be
    // fetched anew.
    road.pageDidAppear(book);
    ASSERT_TRUE(testsupport::waitUntil([&] { return road.sendableOrdersDao().finishedLoadData(); },
                                       kWaitMs));
    road.sendBook(model);
    settle(1000);
    ASSERT_NE(giftOnTop(stage), nullptr);
    EXPECT_EQ(giftOnTop(stage)->orderId(), unsent);
    // The title tells the two roads apart: a gift opened from the detail page has this one, while
    // after a payment the page is called 支付成功.
    EXPECT_EQ(giftOnTop(stage)->vcTitle(), text("送书"));
}

// The button needs an e-book that can be bought, is not free and has a price. The first row meets
// all of these; the others break the rule in one respect each, with the last showing that a price
// of 0 hides the button even when the book is not marked free.
TEST_F(SendBookScreens, TheDetailHeaderOffersToSendOnlyAnEbookForSaleAtAPrice) {
    const struct {
        const char* name;
        bool ebook;
        bool canBuy;
        bool free;
        float price;
        bool shown;
    } cases[] = {
        {"for sale", true, true, false, 6, true},       {"printed", false, true, false, 6, false},
        {"not for sale", true, false, false, 6, false}, {"free", true, true, true, 0, false},
        {"no price", true, true, false, 0, false},
    };
    ScreenStage stage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new header for every row, so that a button hidden by one book cannot stay hidden for
        // the next.
        auto header = std::make_unique<BookDetailHeadView>(
            QRectF(0, 0, 375, BookDetailHeadView::heightForHeadView()));
        auto model = bookOf(42, QStringLiteral("书"), c.price);
        model->setIsEBook(c.ebook);
        model->setIsCanBuy(c.canBuy);
        model->setIsFreeBook(c.free);
        header->setBookModel(model);
        ASSERT_NE(header->sendBookBtn(), nullptr);
        EXPECT_EQ(!header->sendBookBtn()->isHidden(), c.shown);
        EXPECT_EQ(header->sendBookBtn()->titleForState(platform::Control::StateNormal),
                  text("送书"));
    }
}

} // namespace sendbookscreenstest
