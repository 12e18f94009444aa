// What the detail page does on the reader's taps: the cart rules (free, unpriced, priced, a card
// product while logged out), the share panel's items with and without the messaging app, the
// messaging description cut at 200 characters, the share text, the review composer per idiom
// and for a visitor, and the pages the rows open.

#include "src/commerce/cart/BookCartManager.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/UIMenuBar.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"

#include "tests/store/detail/page/DetailPageSupport.h"

#include <gtest/gtest.h>

namespace detailactionstest {

namespace {

using detailpage::text;

// Counts the login requests the page raises.
struct LoginRequests {
    int count = 0;
    // The observer's callback captures `this`, so a LoginRequests has to stay where it was built;
    // the QObject member already rules out copying it.
    QObject owner;
    LoginRequests() {
        platform::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("QVMsgUserNeedLogin"), nullptr,
            [this](const platform::Notification&) { ++count; }, &owner);
    }
};

class DetailActions : public detailpage::DetailPageTest {
protected:
    // The messaging client is shared by the whole process. Without the reset, the app presence set
    // in TheShareItemsFollowTheMessagingApp would last into later tests, and that test itself
    // starts by expecting the two items of a device without the app.
    void TearDown() override {
        platform::MessagingPlatformClient::shared().reset();
        DetailPageTest::TearDown();
    }
    // Asks the shared cart and not the page, so a test can compare what is stored with the page's
    // own flag and button.
    bool inCart(qint64 id) {
        return BookCartManager::sharedInstance().cartItemWithBookID(id) != nullptr;
    }
};

struct CartCase {
    const char* name;
    const char* price;
    // Whether the page shows its cart button at this price, and so whether its flag is expected to
    // follow the cart.
    bool shownButton;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CartRules : public DetailActions, public ::testing::WithParamInterface<CartCase> {};

// Both prices put the book in the cart on the first tap. At "0" the test ends there with the
// page's flag still false; at "3.5" the flag and the button turn on, and a second tap has to undo
// all three.
TEST_P(CartRules, OnlyAFreeOrPricedBookGoesIn) {
    const CartCase& c = GetParam();
    const qint64 id = addBook(text("购物车规则"), text("某"));
    // The price must be on the server before the page is made, because the page reads it with the
    // book's detail.
    setPrice(id, QString::fromLatin1(c.price));
    show(new BookSlideVC2(id));
    // show() returns as soon as the book model exists, while reviews and the author's books may
    // still be loading. settle() waits for those too, so a late reply does not change the page
    // between the tap and the checks.
    settle();
    page().OnTabCart();
    EXPECT_TRUE(inCart(id));
    // A free book's cart button is hidden: the page keeps its flag as it was.
    EXPECT_EQ(page().isInCart(), c.shownButton);
    if (!c.shownButton) {
        return;
    }
    EXPECT_TRUE(page().combinationBtn()->cartBtn()->isOnState());
    // A second tap takes it out again.
    page().OnTabCart();
    EXPECT_FALSE(inCart(id));
    EXPECT_FALSE(page().isInCart());
    EXPECT_FALSE(page().combinationBtn()->cartBtn()->isOnState());
}

INSTANTIATE_TEST_SUITE_P(Prices, CartRules,
                         ::testing::Values(CartCase{"Free", "0", false},
                                           CartCase{"Priced", "3.5", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailActions, ABookNotFreeWithoutAPriceStaysOut) {
    const qint64 id = addBook(text("无价"), text("某"));
    // Loading at 3 gives a model that is not free. A price of 0 on the server would load as a free
    // book, as in the "Free" case above, so the price is cleared on the model afterwards.
    setPrice(id, QStringLiteral("3"));
    show(new BookSlideVC2(id));
    settle();
    // The store stops selling it at a price: not free, no price.
    page().bookModel()->setQvPrice(0);
    page().OnTabCart();
    EXPECT_FALSE(inCart(id));
    // The notice is shared between pages; the destructor of Shown dismisses it and moves the test
    // clock on, so it does not reach the next test.
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("此书暂时不能加入购物车!"));
}

TEST_F(DetailActions, ACardProductWhileLoggedOutOnlyAsksForALogin) {
    const qint64 id = addBook(text("卡"), text("某"));
    show(new BookSlideVC2(id));
    settle();
    // The id is replaced after loading, which makes the ordinary book on the page a card product.
    // The reader is logged out because nothing here calls logIn().
    page().bookModel()->setBookID(30104683);
    // Made after the page has settled, so the count covers the tap alone.
    LoginRequests logins;
    page().OnTabCart();
    EXPECT_EQ(logins.count, 1);
    // No notice tells this path from the one for a book without a price, which also leaves the
    // cart unchanged.
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    EXPECT_FALSE(inCart(30104683));
}

TEST_F(DetailActions, TheShareItemsFollowTheMessagingApp) {
    const qint64 id = addBook(text("分享"), text("某"));
    show(new BookSlideVC2(id));
    settle();
    // Reads the destinations afresh on each call, so the same check serves before and after the
    // app's presence changes.
    const auto titles = [] {
        QStringList found;
        for (const auto& destination : BookSlideVC2::shareDestinations()) {
            found << destination.title;
        }
        return found;
    };
    EXPECT_EQ(titles(), (QStringList{text("新浪微博"), text("社区")}));
    page().onTapShareBtn();
    ASSERT_NE(page().shareMenuBar(), nullptr);
    EXPECT_EQ(page().shareMenuBar()->items().size(), 2u);
    platform::MessagingPlatformClient::shared().setAppPresence(true, true);
    EXPECT_EQ(titles(),
              (QStringList{text("新浪微博"), text("微信好友"), text("微信朋友圈"), text("社区")}));
    // Nothing has closed the panel of the first tap, which holds two items; this tap has to leave
    // one with four.
    page().onTapShareBtn();
    ASSERT_NE(page().shareMenuBar(), nullptr);
    EXPECT_EQ(page().shareMenuBar()->items().size(), 4u);
    // Sharing to the timeline makes the message, closes the panel and reports the share.
    page().shareToWechatCircle(text("微信朋友圈"));
    EXPECT_EQ(page().shareMenuBar(), nullptr);
    ASSERT_TRUE(page().lastWXMessage().has_value());
    EXPECT_EQ(page().lastWXMessage()->scene, BookSlideVC2::kWXTimelineScene);
    EXPECT_EQ(page().lastWXMessage()->title, text("分享"));
    // The report goes out as a request of its own, so the server's log is polled for up to 15
    // seconds for a path ending in "/shares".
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            for (const QVariant& entry : server_.requestLog()) {
                if (entry.toMap().value(QStringLiteral("path")).toString().endsWith(u"/shares")) {
                    return true;
                }
            }
            return false;
        },
        15000));
}

TEST_F(DetailActions, TheMessagingDescriptionIsCutAfter200Characters) {
    // `sent` is the expected length of the description: 1 + 1 + 198 = 200 goes out whole, while 1
    // + 1 + 199 = 201 is cut to 200 characters plus the ellipsis, which is 201 again. The length
    // alone can't show the cut, so the ending and the first 200 characters are checked as well.
    for (const auto& [length, sent] : {std::pair{198, 200}, std::pair{199, 201}}) {
        SCOPED_TRACE(length);
        // "甲", a line break and the summary: 200 or 201 characters.
        const QString summary = QString(length, QChar(u'字'));
        // Calls the hook directly because addBook() has no parameter for a summary.
        const auto made = server_.hook("POST", QStringLiteral("/catalogue/books"),
                                       {{QStringLiteral("title"), text("长简介")},
                                        {QStringLiteral("author"), text("甲")},
                                        {QStringLiteral("summary"), summary}});
        ASSERT_TRUE(made.ok());
        show(new BookSlideVC2(made.json.value(QStringLiteral("bookId")).toLongLong()));
        const QString description = page().shareBookToWx(text("微信好友")).description;
        if (sent <= 200) {
            EXPECT_EQ(description, text("甲") + QStringLiteral("\n") + summary);
        } else {
            EXPECT_EQ(description.size(), 201);
            EXPECT_TRUE(description.endsWith(text("…")));
            const QString whole = text("甲") + QStringLiteral("\n") + summary;
            EXPECT_EQ(description.left(200), whole.left(200));
        }
        // show() builds the new window before it lets go of the old one. Resetting here keeps two
        // pages from living side by side, and the old one's clean-up from running after the new
        // page is up.
        shown_.reset();
    }
}

// With no summary, the author's details follow the author and the title in the text.
TEST_F(DetailActions, TheShareTextTakesTheAuthorsWordsWithoutASummary) {
    const qint64 id = addBook(text("无简介"), text("乙"));
    setDetails(id, {{QStringLiteral("author_info"), text("乙的生平")}});
    show(new BookSlideVC2(id));
    EXPECT_EQ(page().getShareText(), text("乙 -《无简介》乙的生平"));
}

TEST_F(DetailActions, TheReviewComposerNeedsALoginAndFollowsTheIdiom) {
    const qint64 id = addBook(text("书评"), text("某"));
    // Counts through the whole test: the visitor's tap makes it 1, and the last check finds it
    // still 1 after the two taps of a signed-in reader.
    LoginRequests logins;
    show(new BookSlideVC2(id));
    settle();
    page().onTapCommentBtn();
    EXPECT_EQ(logins.count, 1);
    EXPECT_EQ(page().bookRateVC(), nullptr);
    shown_.reset();
    logIn(QStringLiteral("reader"));
    for (const char* device : {detailpage::phone(), detailpage::tablet()}) {
        SCOPED_TRACE(device);
        // Must exist before the page is made, since the page takes its idiom from the device in
        // use.
        detailpage::Device shown{QString::fromLatin1(device)};
        show(new BookSlideVC2(id));
        settle();
        page().onTapCommentBtn();
        ASSERT_NE(page().bookRateVC(), nullptr);
        EXPECT_EQ(page().bookRateVC()->objectName(), u"AddBookReviewVC");
        ASSERT_NE(page().navi(), nullptr);
        const bool pad = QString::fromLatin1(device) == QLatin1String("tablet");
        EXPECT_EQ(page().navi()->modalPresentationStyle() ==
                      platform::ViewController::ModalPresentationStyle::FormSheet,
                  pad);
        page().dismissReviewVC();
        EXPECT_EQ(page().navi(), nullptr);
        // The page has to go before `shown` leaves its scope and the device override ends.
        shown_.reset();
    }
    EXPECT_EQ(logins.count, 1);
}

TEST_F(DetailActions, TheRowsOpenTheirPages) {
    const qint64 id = addBook(text("行"), text("丙"));
    setPaperBook(id, 870001);
    setDetails(id, {{QStringLiteral("author_info"), text("丙的生平")},
                    {QStringLiteral("catalog"), text("第一章")}});
    for (int at = 0; at < 4; ++at) {
        addBook(text("丙之书%1").arg(at), text("丙"));
    }
    addReviews(id, 5);
    show(new BookSlideVC2(id));
    // settle() treats a request that was never made as finished, so the rows are awaited first to
    // be sure the author's books did arrive.
    ASSERT_TRUE(waitForRows(BookSlideVC2::AuthorBooksSection, 5));
    settle();
    struct Opens {
        std::function<void()> tap;
        // The object name expected of the page on top, not a type that is checked.
        const char* page;
    };
    const Opens cases[] = {
        {[&] { page().onTapItemWithTitle(text("作者"), text("丙")); }, "BookSummaryVC"},
        {[&] { page().onTapItemWithTitle(text("查看目录"), QString()); }, "BookSummaryVC"},
        {[&] { page().openMoreBookInfo(); }, "BookInfoDetailsVC"},
        {[&] { page().onTapReviewSection(); }, "BookCommentsVC"},
        {[&] { page().onTapAuthorBooksSection(); }, "AuthorMoreBooksVC"},
        {[&] { page().OnTabPaperBuy(); }, "PaperBookBuyVC"},
        {[&] { page().bookDetailToolBarClickTryReadBtn(); }, "BorrowAndTryReadProcessVC"},
    };
    for (const Opens& c : cases) {
        SCOPED_TRACE(c.page);
        c.tap();
        testsupport::processEvents();
        // The tap must have pushed something; if the detail page were still on top, comparing
        // names would say less about the failure.
        ASSERT_NE(top(), &page());
        EXPECT_EQ(top()->objectName(), QString::fromLatin1(c.page));
        // Goes back without animation so that the next case starts from the detail page; otherwise
        // a page left from the case before could pass the check above.
        shown_->navigation->popToRootViewControllerAnimated(false);
        testsupport::processEvents();
    }
}

} // namespace

} // namespace detailactionstest
