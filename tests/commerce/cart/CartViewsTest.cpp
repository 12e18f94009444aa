// The cart's views offscreen: the bar button's badge and width for a count, its following the
// cart's count, its tap; the row's box, price and book; the amounts header in its two forms.

#include "src/account/AccountRequestServices.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/commerce/BookInCartView.h"
#include "src/commerce/cart/BookCartHeadView.h"
#include "src/commerce/cart/BookInCartCell.h"
#include "src/commerce/cart/BookStoreCartVC.h"
#include "src/commerce/cart/BookStoreCartView.h"
#include "src/commerce/cart/CartNaviItem.h"
#include "src/data/BookModel.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/NotificationIndicator.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

#include "tests/commerce/cart/CartTestSupport.h"

namespace carttest {
namespace {

// Ends at the cap: 99, 100 and 120 all read "99", without a plus sign, while 0 hides the badge
// altogether instead of showing "0".
TEST(CartButton, TheBadgeShowsTheCountUpTo99) {
    const struct {
        long count;
        bool badge;
        QString text;
    } cases[] = {{0, false, {}},
                 {5, true, QStringLiteral("5")},
                 {120, true, QStringLiteral("99")},
                 {99, true, QStringLiteral("99")},
                 {100, true, QStringLiteral("99")}};
    // Each row starts with a new button at 3, a count that is not in the table, so setCount is a
    // real change every time. Starting from a count in the table would leave that row untested,
    // because an unchanged count does nothing.
    for (const auto& row : cases) {
        auto button = BookStoreCartView::bookStoreCartViewWithCount(3);
        button->setCount(row.count);
        NotificationIndicator* badge = button->indicator();
        EXPECT_EQ(!badge->isHidden(), row.badge) << row.count;
        if (row.badge) {
            EXPECT_EQ(badge->text(), row.text) << row.count;
            // The expected width is worked out from the badge's own frame, not from a fixed
            // number, so it holds for one digit and for two.
            EXPECT_DOUBLE_EQ(button->frame().width(), badge->frame().width() -
                                                          BookStoreCartView::kBadgeWidthOverlap +
                                                          BookStoreCartView::kEmptyWidth)
                << row.count;
        } else {
            EXPECT_DOUBLE_EQ(button->frame().width(), BookStoreCartView::kEmptyWidth);
        }
    }
}

// The width is used as a marker. 70 is set by hand, and a second setCount(5) that laid the button
// out again would replace it with the fitted width.
TEST(CartButton, AnUnchangedCountLeavesTheButtonAsItIs) {
    auto empty = BookStoreCartView::bookStoreCartViewWithCount(0);
    const QRectF fitted = empty->frame();
    empty->setCount(0);
    EXPECT_EQ(empty->frame(), fitted) << "the fitted picture size stays until the count changes";
    empty->setCount(5);
    QRectF moved = empty->frame();
    moved.setWidth(70);
    empty->setFrame(moved);
    empty->setCount(5);
    EXPECT_DOUBLE_EQ(empty->frame().width(), 70);
}

// Both items listen to the one shared cart, and the counts checked are absolute, so the cart has
// to be empty when the case starts. Deleting 5 and 6 empties it again.
TEST(CartButton, EveryButtonFollowsTheCartAndATapAsksForTheCart) {
    std::unique_ptr<CartNaviItem> first(CartNaviItem::cartNaviItem());
    std::unique_ptr<CartNaviItem> second(CartNaviItem::cartNaviItem());
    BookCartManager::sharedInstance().addCartItemWithBookID(5);
    BookCartManager::sharedInstance().addCartItemWithBookID(6);
    EXPECT_EQ(first->wrapperView()->count(), 2);
    EXPECT_EQ(second->wrapperView()->count(), 2);
    BookCartManager::sharedInstance().deleteCartItemWithBookIDs({5, 6}, false);
    EXPECT_EQ(first->wrapperView()->count(), 0);
    EXPECT_TRUE(second->wrapperView()->indicator()->isHidden());

    int asked = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(CartNaviItem::kNeedShowCartVCNotification), nullptr,
        [&](const platform::Notification&) { ++asked; });
    // The event is sent straight to the control and the observer is expected to have run by the
    // time the call returns, so there is no wait before the check.
    first->wrapperView()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(asked, 1);
    bool reported = false;
    // The whole record list is searched, so the check does not depend on where the tap's record
    // stands among others. Both the category and the label have to match in the same record.
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        reported = reported || (record.name == text(CartNaviItem::kEventCategory) &&
                                record.label == text(CartNaviItem::kEventLabel));
    }
    EXPECT_TRUE(reported);
}

TEST(CartButton, TheBadgeDimsWhileTheButtonIsDisabled) {
    auto button = BookStoreCartView::bookStoreCartViewWithCount(5);
    EXPECT_DOUBLE_EQ(button->indicator()->alpha(), 1);
    button->setEnabled(false);
    EXPECT_DOUBLE_EQ(button->indicator()->alpha(), BookStoreCartView::kDimmedBadgeAlpha);
    button->setEnabled(true);
    EXPECT_DOUBLE_EQ(button->indicator()->alpha(), 1);
}

// The author is filled in on purpose: the row must leave its author line empty even when the book
// has one.
std::shared_ptr<BookModel> book(qint64 id, float price) {
    auto model = std::make_shared<BookModel>();
    model->setBookID(id);
    model->setTitle(QStringLiteral("book %1").arg(id));
    model->setAuthor(QStringLiteral("author"));
    model->setQvPrice(price);
    return model;
}

TEST(CartRows, TheRowShowsThePriceAndTheBox) {
    for (const char* device : {"phone", "tablet"}) {
        // Must come before the cell, which is then built under this device. As the earlier local
        // it is also destroyed after the cell, at the end of each round.
        Device shown(device);
        BookInCartCell cell;
        cell.setFrame(QRectF(0, 0, 375, BookInCartCell::cellHeight()));
        const struct {
            float price;
            QString text;
        } prices[] = {{0, text("免费")}, {12.5f, text("12.50 Kora币")}};
        for (const auto& row : prices) {
            // The id is one more than the whole part of the price, giving 1 for the free book and
            // 13 for 12.5. The second call therefore brings a different book and is not skipped as
            // a repeat.
            cell.setBook(book(1 + qint64(row.price), row.price));
            EXPECT_EQ(cell.bookView()->recommendation()->text(), row.text) << device;
            EXPECT_EQ(cell.bookView()->author()->text(), QString()) << device;
        }
        cell.setBookSelected(true);
        EXPECT_TRUE(cell.actionBtn()->isOnState());
        // The box only displays the state that setBookSelected gives it; it takes no touches of
        // its own.
        EXPECT_FALSE(cell.actionBtn()->isUserInteractionEnabled());
        // The frames below are read right away, so the layout has to be forced first.
        cell.layoutIfNeeded();
        // The box is 54 wide on a phone and 62 on a tablet, and the book starts exactly where the
        // box ends.
        const qreal side = QString::fromLatin1(device) == u"tablet" ? 62 : 54;
        EXPECT_DOUBLE_EQ(cell.actionBtn()->frame().width(), side) << device;
        EXPECT_DOUBLE_EQ(cell.bookView()->frame().left(), side) << device;
    }
}

// The title is changed inside the model the row already shows. Setting that same model again keeps
// "book 5", so a change made in place does not reach the row this way.
TEST(CartRows, TheSameBookAgainDoesNotRebuildTheRow) {
    BookInCartCell cell;
    const auto shown = book(5, 3);
    cell.setBook(shown);
    shown->setTitle(QStringLiteral("changed"));
    cell.setBook(shown);
    EXPECT_EQ(cell.bookView()->title()->text(), QStringLiteral("book 5"));
}

// Three lines appear on a phone or with a promotion. Otherwise the origin and return prices are
// not created, so their accessors give null and must not be used.
TEST(CartRows, TheHeaderHasThreeLinesButOnATabletWithoutPromotion) {
    const struct {
        const char* device;
        bool promotion;
        bool threeLines;
        qreal firstTop;
    } cases[] = {{"phone", false, true, 31},
                 {"phone", true, true, 31},
                 {"tablet", true, true, 48},
                 {"tablet", false, false, 48}};
    for (const auto& row : cases) {
        Device shown(row.device);
        BookCartHeadView head(QRectF(0, 0, 400, 195), row.promotion);
        EXPECT_EQ(head.originPrice() != nullptr, row.threeLines) << row.device << row.promotion;
        EXPECT_EQ(head.returnPrice() != nullptr, row.threeLines) << row.device << row.promotion;
        head.layoutIfNeeded();
        // Whichever line comes first takes the same top, so on a tablet the lone total price
        // starts at 48, just as the origin price does with a promotion.
        const QRectF first =
            row.threeLines ? head.originPrice()->frame() : head.totalPrice()->frame();
        EXPECT_DOUBLE_EQ(first.top(), row.firstTop) << row.device;
        if (row.threeLines) {
            // Each line hangs from the bottom of the one before, with gaps of 7 and then 8, so a
            // taller line pushes down those below it.
            EXPECT_DOUBLE_EQ(head.returnPrice()->frame().top(), first.bottom() + 7);
            EXPECT_DOUBLE_EQ(head.totalPrice()->frame().top(),
                             head.returnPrice()->frame().bottom() + 8);
        }
    }
}

TEST(CartPlaces, TheShellAndTheAccountReachTheCart) {
    std::unique_ptr<platform::BarButtonItem> item(ShellManagers::shared().makeCartNaviItem());
    EXPECT_NE(qobject_cast<CartNaviItem*>(item.get()), nullptr) << "the store bar's cart button";
    std::unique_ptr<platform::ViewController> screen =
        ScreenFactory::shared().makeBookStoreCartVC();
    EXPECT_NE(qobject_cast<BookStoreCartVC*>(screen.get()), nullptr);
    // The reader's trial offer adds through the account's services.
    AccountServices::install(std::make_shared<AccountRequestServices>());
    // The cart button made above is still alive at this point, so an add through the account's
    // services has to reach both the cart's list and that button's count.
    AccountServices::shared().addCartItemWithBookID(5);
    EXPECT_EQ(idsOf(*BookCartManager::sharedInstance().cartItems()), (QList<qint64>{5}));
    EXPECT_EQ(qobject_cast<CartNaviItem*>(item.get())->wrapperView()->count(), 1);
}

} // namespace
} // namespace carttest
