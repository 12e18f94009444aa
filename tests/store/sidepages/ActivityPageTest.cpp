// The campaign web page on the real web engine against the store server: the address asked at
// creation and loaded 0.3 s after its reply (with the source the first time only), and the
// links of the app's scheme the campaign page offers: buying listed books, a login, closing to
// the store, a book's detail page; the same links from a page on another host are refused.
// Also the paper-book page's back and close.

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/data/BookModel.h"
#include "src/net/ServerReply.h"
#include "src/share/StoreMobileSite.h"
#include "src/store/BannerActivityDAO.h"
#include "src/store/detail/BannerActivityVC.h"
#include "src/store/detail/PaperBookBuyVC.h"
#include "src/ui/RXWebView.h"
#include "src/util/QEBConstants.h"

#include "tests/store/StoreTestSupport.h"
#include "tests/support/ClockedWait.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

namespace activitypagetest {

using storetest::text;

// The upper limit for a single wait, in real milliseconds. The waits end as soon as their
// condition holds.
constexpr int kLoadWaitMs = 20000;
constexpr int kSendBook = BannerActivityDAO::kTypeSendBook;
constexpr int kOneClickBuy = BannerActivityDAO::kTypeOneClickBuy;

// Puts a navigation controller with an empty root page into a window, so that tests can tell
// "closed" (the root is on top) from "another page pushed". Login and bought-books requests are
// only counted here, through the notifications the campaign page posts.
class ActivityPage : public storetest::StoreServerTest {
protected:
    // The base fixture comes first, since it brings up the server. The observers are added before
    // a page exists, so no request of a page is missed.
    void SetUp() override {
        storetest::StoreServerTest::SetUp();
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
            [this](const platform::Notification&) { ++loginRequests_; }, &observer_);
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(RXWillOpenBoughtEbooksNotification), nullptr,
            [this](const platform::Notification&) { ++shelfRequests_; }, &observer_);
    }

    // Opens the page of that kind and source and waits for its campaign page to load.
    BannerActivityVC* open(int kind, int source) {
        // Pushed without animation and laid out at once, so that the page's view exists and its
        // loading can begin. Both kinds of campaign are served under the same path.
        page_ = new BannerActivityVC(platform::TableView::Style::Plain, kind, source);
        navigation_->pushViewController(page_, false);
        window_->layoutIfNeeded();
        EXPECT_TRUE(waitForPage(QStringLiteral("/activity/page")));
        return page_;
    }

    // Moves the clock on until the page shows a page whose address has `path`, loaded (the
    // document's own address and state agree: the load has started and ended).
    bool waitForPage(const QString& path) {
        // The page delays its load on the test clock, so each turn moves that clock by 100 ms.
        // With a clock standing still the load would not begin and the wait would run out.
        return testsupport::waitUntilWithClock(
            [&] {
                RXWebView* web = page_->webView();
                // The cheap checks come first, and the script runs only once the engine reports
                // the right address and no loading. For the campaign page it must return
                // "/activity/page|complete".
                return web && web->requestURL().path() == path && !web->isLoading() &&
                       web->stringByEvaluatingJavaScriptFromString(
                           QStringLiteral("location.pathname + '|' + document.readyState")) ==
                           path + QStringLiteral("|complete");
            },
            [] { testsupport::testClock().advance(100); }, kLoadWaitMs);
    }

    // Taps the page's link of that id, in the engine.
    void tap(const char* id) {
        // Only starts the click. The engine reports the navigation to the page later, so callers
        // have to wait for its effect.
        page_->webView()->evaluateJavaScript(
            QStringLiteral("document.getElementById('%1').click()").arg(QString::fromLatin1(id)));
    }

    // What the campaign page's link of that id leads to.
    QUrl linkOf(const char* id) {
        return QUrl(page_->webView()->stringByEvaluatingJavaScriptFromString(
            QStringLiteral("document.getElementById('%1').href").arg(QString::fromLatin1(id))));
    }

    // Puts a link to the page's delegate as the engine would after a click, without any navigation
    // in the engine. True means that the engine may load the link, false that the page handled or
    // refused it.
    bool ask(const QString& address) {
        platform::WebViewRequest request;
        request.url = QUrl(address);
        request.urlText = address;
        return page_->webViewShouldStartLoadWithRequest(
            page_->webView(), request, platform::WebViewDelegate::NavigationType::LinkClicked);
    }

    // Lets the clock run a while, with the app's requests answered meanwhile.
    void settle() {
        // The condition counts its own calls and holds on the 11th, so the clock moves on by about
        // a second in steps of 100 ms.
        int turns = 0;
        testsupport::waitUntilWithClock([&] { return ++turns > 10; },
                                        [] { testsupport::testClock().advance(100); }, kLoadWaitMs);
    }

    std::unique_ptr<platform::Window> window_ = std::make_unique<platform::Window>();
    // Must stay declared before navigation_, which is built from it: members are initialised in
    // the order of their declaration.
    platform::ViewController* root_ = new platform::ViewController();
    platform::NavigationController* navigation_ = new platform::NavigationController(root_);
    // Turns null once the page has been closed and destroyed, so a test must check it before use
    // if its link may close the page.
    QPointer<BannerActivityVC> page_;
    QObject observer_;
    int loginRequests_ = 0;
    int shelfRequests_ = 0;
};

TEST_F(ActivityPage, TheFirstAddressCarriesTheSourceAndLaterOnesDoNot) {
    BannerActivityVC* page = open(kOneClickBuy, 4);
    // The source comes at the very end of the address, after the other parameters.
    EXPECT_TRUE(page->addressToLoad().endsWith(QStringLiteral("&operationSource=4")))
        << page->addressToLoad().toStdString();
    EXPECT_EQ(page->webView()->requestURL().query().contains(QStringLiteral("operationSource=4")),
              true);
    EXPECT_EQ(page->bannerTitle(), text("一键购"));
    EXPECT_EQ(page->title(), text("一键购"));
    // A login from the page asks again; that answer is loaded as it comes.
    ASSERT_TRUE(server_.clearRequestLog());
    // Stands in for a finished login: the page hears the notification and asks the server for its
    // address again.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !sent(BannerActivityDAO::kOneClickBuyFunction).isEmpty(); }, kLoadWaitMs));
    // Equal to the bare address, so nothing was appended this time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->addressToLoad() == page->baseLoadUrl(); },
                                       kLoadWaitMs));
    EXPECT_FALSE(page->addressToLoad().contains(QStringLiteral("operationSource")));
    // The new address is known before the engine has it. waitForPage() alone would not do, because
    // the page still showing has the same path and is already complete.
    ASSERT_TRUE(testsupport::waitUntilWithClock(
        [&] { return page->webView()->requestURL() == QUrl(page->addressToLoad()); },
        [] { testsupport::testClock().advance(100); }, kLoadWaitMs));
    ASSERT_TRUE(waitForPage(QStringLiteral("/activity/page")));
    EXPECT_EQ(page->title(), text("一键购"));
}

TEST_F(ActivityPage, OneClickBuyOrdersTheListedBooksAndOpensThePayment) {
    open(kOneClickBuy, 4);
    const QUrl buy = linkOf("buy");
    ASSERT_EQ(buy.scheme(), QString::fromLatin1(BannerActivityVC::kAppScheme));
    // Takes what stands between "bookIds=" and the next "&", so "bookIds=3,5&t=1" would give
    // "3,5".
    const QString listed =
        buy.toString().section(QStringLiteral("bookIds="), 1).section(u'&', 0, 0);
    // Makes sure that the comparison below is between two real ids and not between two empty
    // lists.
    ASSERT_EQ(listed.split(u',').size(), 2);
    ASSERT_TRUE(server_.clearRequestLog());
    tap("buy");
    // The payment page opens only after the server has answered the order, so the wait lets
    // requests finish and moves the clock as well.
    ASSERT_TRUE(testsupport::waitUntilWithClock(
        [&] { return qobject_cast<PayOrderViewController*>(navigation_->topViewController()); },
        [] { testsupport::testClock().advance(100); }, kLoadWaitMs));
    auto* pay = qobject_cast<PayOrderViewController*>(navigation_->topViewController());
    EXPECT_FALSE(pay->orderID().isEmpty());
    EXPECT_GT(pay->orderCost(), 0);
    QStringList ordered;
    for (const auto& book : pay->orderedBooks()) {
        ordered << QString::number(book->bookID());
    }
    // Compares the order of the books too, not only which ones they are.
    EXPECT_EQ(ordered, listed.split(u','));
    // Without ids the link asks for a login once the page has loaded.
    navigation_->popViewControllerAnimated(false);
    window_->layoutIfNeeded();
    // The campaign page must be on top again and still loaded, as its second link is tapped next.
    ASSERT_EQ(navigation_->topViewController(), page_.data());
    // Buying with ids asked for no login, so the single request counted below comes from the link
    // without ids.
    EXPECT_EQ(loginRequests_, 0);
    tap("buy-login");
    ASSERT_TRUE(testsupport::waitUntil([&] { return loginRequests_ == 1; }, kLoadWaitMs));
}

// One link and all that may follow from it. The fields that expect nothing are checked too, so a
// link that does more than it should fails its case.
struct LinkCase {
    const char* name;
    const char* address;
    bool loads;        // the delegate lets the engine have it
    int loginRequests; // QVMsgUserNeedLogin posted
    bool opensDetail;  // a detail page pushed
    // Compared only when a detail page is expected; 0 in the other cases.
    qint64 detailId;
    bool closes;           // the page popped
    // Compared only when the page stays open, since a closed page can no longer be asked.
    const char* storedIds; // sendBookBookIds afterwards
    int shelfRequests = 0; // the bought books asked for, after the page closed
};

class ActivityLinks : public ActivityPage, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ActivityLinks, FromTheStoresPage) {
    const LinkCase& c = GetParam();
    open(kSendBook, 1);
    // The answer comes at once, but pages are pushed or popped with a delay, so the rest is
    // checked after settle().
    const bool loads = ask(QString::fromLatin1(c.address));
    EXPECT_EQ(loads, c.loads);
    settle();
    EXPECT_EQ(loginRequests_, c.loginRequests);
    platform::ViewController* top = navigation_->topViewController();
    EXPECT_EQ(top && top->objectName() == QStringLiteral("BookSlideVC2"), c.opensDetail);
    if (c.opensDetail) {
        EXPECT_EQ(top->property("bookId").toLongLong(), c.detailId);
    }
    // Holds in both directions: the root is on top exactly when the link should close the page.
    EXPECT_EQ(c.closes, top == root_);
    EXPECT_EQ(shelfRequests_, c.shelfRequests);
    if (!c.closes) {
        ASSERT_TRUE(page_);
        EXPECT_EQ(page_->sendBookBookIds(), QString::fromLatin1(c.storedIds));
    }
}

// In "storeAndDetail" the address holds two commands, and the one for the store wins: the page
// closes and no detail page opens. "highPraise" keeps "&bookIds=9" with its leading "&", ready to
// be appended to an address, and asks for a login. An unknown word in the app's scheme is left to
// the engine like a web link.
INSTANTIATE_TEST_SUITE_P(
    Links, ActivityLinks,
    ::testing::Values(
        LinkCase{"storeAndDetail", "zurozad.oruzoza://comeToBookStore?openBookDetail?id=7", false,
                 0, false, 0, true, ""},
        LinkCase{"shelf", "zurozad.oruzoza://comeToBookShelfAlreadyBought", false, 0, false, 0,
                 true, "", 1},
        LinkCase{"detail", "zurozad.oruzoza://openBookDetail?bookId=7", false, 0, true, 7, false,
                 ""},
        LinkCase{"highPraise", "zurozad.oruzoza://highPraise?&bookIds=9", false, 1, false, 0, false,
                 "&bookIds=9"},
        LinkCase{"buyWithoutIdsAfterLoading", "zurozad.oruzoza://oneClickBuy?t=1", false, 1, false,
                 0, false, ""},
        LinkCase{"unknownWord", "zurozad.oruzoza://somethingElse", true, 0, false, 0, false, ""},
        LinkCase{"webLink", "https://example.invalid/page", true, 0, false, 0, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityPage, WhileLoadingALinkToBuyWithoutIdsLoads) {
    open(kOneClickBuy, 4);
    // Loads the same address again to bring a finished page back into its loading state.
    page_->webView()->loadRequest(page_->webView()->requestURL());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page_->isPageLoading(); }, kLoadWaitMs));
    // The same address is answered with false and a login request once the page has loaded, as the
    // case "buyWithoutIdsAfterLoading" shows. The wait above is therefore what this result depends
    // on.
    EXPECT_TRUE(ask(QStringLiteral("zurozad.oruzoza://oneClickBuy?t=1")));
    EXPECT_EQ(loginRequests_, 0);
}

TEST_F(ActivityPage, AStoredPraiseGoesWithTheNextSendBookAddress) {
    open(kSendBook, 1);
    // Praising needs a login, so the page keeps the book ids of the link until the login has
    // succeeded.
    tap("praise");
    ASSERT_TRUE(testsupport::waitUntil([&] { return loginRequests_ == 1; }, kLoadWaitMs));
    const QString stored = page_->sendBookBookIds();
    ASSERT_TRUE(stored.startsWith(QStringLiteral("&bookIds=")));
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    // The kept text is appended as it is to the new address, which works because it starts with
    // "&".
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return page_->addressToLoad() == page_->baseLoadUrl() + stored; }, kLoadWaitMs));
    EXPECT_FALSE(page_->addressToLoad().contains(QStringLiteral("operationSource")));
}

TEST_F(ActivityPage, AppLinksFromAPageOnAnotherHostAreRefused) {
    open(kSendBook, 1);
    const QUrl elsewhere = linkOf("elsewhere");
    // The test depends on this: with the same host the links below would be accepted.
    ASSERT_NE(elsewhere.host(), page_->webView()->requestURL().host());
    // A web link of the page loads inside it.
    tap("elsewhere");
    ASSERT_TRUE(waitForPage(QStringLiteral("/activity/elsewhere")));
    EXPECT_EQ(page_->webView()->requestURL().host(), elsewhere.host());
    // Its app links do nothing: neither through the engine nor asked directly.
    tap("detail");
    tap("store");
    tap("praise");
    settle();
    // False alone does not show a refusal, because a link the page carries out is answered with
    // false too. The checks after settle() do: no page opened or closed, no login asked and no ids
    // kept.
    EXPECT_FALSE(ask(linkOf("detail").toString()));
    EXPECT_FALSE(ask(QStringLiteral("zurozad.oruzoza://comeToBookStore")));
    settle();
    EXPECT_EQ(navigation_->topViewController(), page_.data());
    EXPECT_EQ(loginRequests_, 0);
    EXPECT_TRUE(page_->sendBookBookIds().isEmpty());
}

// ---- Paper-book page ----

TEST_F(ActivityPage, ThePaperBookPageShowsTheProductPageOfTheMobileSite) {
    const qint64 book = addBook(text("纸上的书"), text("某人"));
    // Ties printed id 9001 to the book. No book has 9002, so its address leads to the site's page
    // for a missing product.
    setPaperBook(book, 9001);
    for (const auto& [paperId, title] : {std::pair<qint64, QString>{9001, text("纸上的书")},
                                         std::pair<qint64, QString>{9002, text("页面不存在")}}) {
        auto* page =
            new PaperBookBuyVC(StoreMobileSite::productPage(paperId), std::nullopt, nullptr);
        navigation_->pushViewController(page, false);
        window_->layoutIfNeeded();
        // No title given: the document's.
        ASSERT_TRUE(testsupport::waitUntil([&] { return page->title() == title; }, kLoadWaitMs))
            << page->title().toStdString();
        EXPECT_EQ(page->webView()->requestURL().path(),
                  QStringLiteral("/m/product/%1.html").arg(paperId));
        // Popped so that the second id starts from the same stack as the first.
        navigation_->popViewControllerAnimated(false);
    }
}

TEST_F(ActivityPage, ThePaperBookPageGoesBackOnAStackAndClosesAsItsRoot) {
    const QString address = StoreMobileSite::productPage(1);
    auto* pushed = new PaperBookBuyVC(address, text("购买纸质书"), nullptr);
    navigation_->pushViewController(pushed, false);
    window_->layoutIfNeeded();
    // A title given at creation is there at once, before anything has loaded.
    EXPECT_EQ(pushed->title(), text("购买纸质书"));
    ASSERT_TRUE(pushed->navigationItem()->leftBarButtonItem());
    // Here a page lies below on the stack, so going back pops this one and uncovers the root.
    pushed->back();
    settle();
    EXPECT_EQ(navigation_->topViewController(), root_);

    // Now the page is the root of its own presented stack. There is nothing below to pop to, so
    // close() has to dismiss the whole stack.
    auto* own = new PaperBookBuyVC(address, text("购买纸质书"), nullptr);
    auto* stack = new platform::NavigationController(own);
    root_->presentViewController(stack, false);
    settle();
    ASSERT_EQ(root_->presentedViewController(), stack);
    own->close();
    // Gives the dismissal an extra second on the test clock before the presenting page is checked.
    testsupport::testClock().advance(1000);
    settle();
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

} // namespace activitypagetest
