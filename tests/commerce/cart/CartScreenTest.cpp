// The cart screen offscreen against the store server: the empty cart, a logged-in user's
// server cart priced in suits, books the order service no longer lists, selecting and the
// amounts asked, removing, and ordering (the confirmation's reply given whole through the
// fault queue), on a phone and on a tablet.

#include "src/commerce/cart/BookCartHeadView.h"
#include "src/commerce/cart/BookInCartCell.h"
#include "src/commerce/cart/BookStoreCartVC.h"
#include "src/commerce/cart/CartListDao.h"
#include "src/commerce/cart/SuitCartEntity.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/data/BookModel.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include "tests/commerce/cart/CartTestSupport.h"

#include <QtCore/QJsonDocument>

namespace carttest {
namespace {

using platform::IndexPath;

// The cart alone in a navigation controller in a window, as the phone presents it.
struct ShownCart {
    // The window is made visible and given its root before the layout, so the screen gets real
    // sizes. The closing settle() lets the first requests start; tests still have to wait for
    // their replies.
    ShownCart() {
        window->makeKeyAndVisible();
        cart = new BookStoreCartVC();
        navigation = new platform::NavigationController(cart, window.get());
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
    }
    // The window goes first and by hand, so that events still pending are handled with the screen
    // gone but this object alive. The progress HUD is shared by the whole process and is dismissed
    // last, or it would still be showing for the next screen.
    ~ShownCart() {
        window.reset();
        settle(1000);
        platform::ProgressHud::dismiss();
    }
    platform::TableView* table() const { return cart->tableView(); }
    // True when neither the screen's three DAOs nor the cart manager's uploads are running. A DAO
    // the screen has not created yet counts as idle. The state can also hold between two requests,
    // so tests that expect a certain result wait for the rows or the server cart along with it.
    bool idle() const {
        // The element type is spelled out because the three pointers have different classes, from
        // which the list type could not be deduced.
        for (QVBaseDAO* dao : std::initializer_list<QVBaseDAO*>{
                 cart->shoppingCartDao(), cart->cartListDao(), cart->totalCostDao()}) {
            if (dao && dao->loadingData()) {
                return false;
            }
        }
        return uploadsDone();
    }
    bool waitIdle() {
        return waitFor([&] { return idle(); });
    }
    int rows() const {
        int count = 0;
        for (int section = 0; section < table()->numberOfSections(); ++section) {
            count += table()->numberOfRows(section);
        }
        return count;
    }
    // Reads the titles in the order of the bar items; an item whose custom view is no Button is
    // left out.
    QStringList rightItems() const {
        QStringList titles;
        for (platform::BarButtonItem* item : cart->navigationItem()->rightBarButtonItems()) {
            if (auto* button = qobject_cast<platform::Button*>(item->customView())) {
                titles << button->currentTitle();
            }
        }
        return titles;
    }
    // The question is a direct subview of the window, not of the screen's view. Hidden ones are
    // passed over, and null means that none is showing.
    QVOptionalToastView* dialog() const {
        for (platform::View* view : window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view);
                toast && !toast->isHidden()) {
                return toast;
            }
        }
        return nullptr;
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // These two only observe. A QPointer turns null when its object is destroyed, so neither
    // dangles after the window has been reset.
    QPointer<platform::NavigationController> navigation;
    QPointer<BookStoreCartVC> cart;
};

// Visibility is asked first, so a text left over from a HUD already dismissed does not count.
bool hudShows(const char* utf8) {
    return platform::ProgressHud::isVisible() &&
           platform::ProgressHud::sharedView()->status() == text(utf8);
}

class CartScreen : public CartServerTest {
protected:
    void TearDown() override {
        platform::ProgressHud::dismiss();
        CartServerTest::TearDown();
    }
    // Logs the reader in and waits until the login's merge is done.
    void logInSettled() {
        logInReader();
        // A fatal failure in here ends only this helper, not the test that called it; the test
        // goes on and fails at its own waits.
        ASSERT_TRUE(
            waitFor([] { return uploadsDone() && !BookCartManager::sharedInstance().syncFlag(); }));
    }
    // The "TheSkus" ids of each "cart" request the server saw, oldest first.
    QList<QList<qint64>> priceCalls() {
        QList<QList<qint64>> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            // Compared as a whole, so the "shoppingCart" requests in the same log are not counted.
            if (map.value(QStringLiteral("functionId")).toString() != u"cart") {
                continue;
            }
            QList<qint64> ids;
            for (const QVariant& sku : map.value(QStringLiteral("body"))
                                           .toMap()
                                           .value(QStringLiteral("TheSkus"))
                                           .toList()) {
                ids.append(sku.toMap().value(QStringLiteral("Id")).toLongLong());
            }
            found.append(ids);
        }
        return found;
    }
    void confirmRepliesWith(const QVariantMap& reply) {
        // The confirmation is matched by its path, unlike the cart's requests, which are matched
        // by their function id. Queue the reply before tapping the order button.
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("path"), QString::fromLatin1(CartPayConfirmDao::kResource)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"), QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(
                                          QJsonDocument::Compact))}}));
    }
    // A book as the order reply names it; the keys differ from those of the price reply.
    static QVariantMap bookInfo(qint64 id, double price) {
        return {{QStringLiteral("book_id"), id},
                {QStringLiteral("book_name"), QStringLiteral("b%1").arg(id)},
                {QStringLiteral("book_price"), price}};
    }
};

TEST_F(CartScreen, AnEmptyCartShowsTheWayToTheStore) {
    for (const char* device : {"phone", "tablet"}) {
        // The device is set before the screen is built, since bar items, tool bar and header view
        // are chosen by it.
        Device shown(device);
        ShownCart screen;
        ASSERT_TRUE(screen.waitIdle());
        EXPECT_EQ(screen.cart->title(), text("购物车"));
        EXPECT_TRUE(screen.rightItems().isEmpty()) << device;
        EXPECT_TRUE(!screen.cart->toolBar() || screen.cart->toolBar()->isHidden()) << device;
        EXPECT_EQ(screen.table()->numberOfSections(), 1);
        EXPECT_EQ(screen.rows(), 0);
        // The empty cart still has one section, without rows, and the way to the store is that
        // section's footer.
        auto* empty = qobject_cast<ResultSectionView*>(screen.table()->footerViewForSection(0));
        ASSERT_NE(empty, nullptr) << device;
        EXPECT_EQ(screen.table()->tableHeaderView(), nullptr);
        EXPECT_TRUE(priceCalls().isEmpty()) << "an empty cart asks no prices";
        // The log runs on across the loop, so it is emptied for the next device's check to see its
        // own requests only.
        ASSERT_TRUE(server_.clearRequestLog());
    }
}

TEST_F(CartScreen, AServerCartOfTwoBooksIsLoadedSelectedWithItsSuit) {
    Device shown("phone");
    setServerCart(QStringLiteral("5,6"));
    logInSettled();
    ShownCart screen;
    ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() == 2; }));
    EXPECT_EQ(idsOf(*BookCartManager::sharedInstance().cartItems()), (QList<qint64>{5, 6}));
    for (const auto& item : *BookCartManager::sharedInstance().cartItems()) {
        EXPECT_TRUE(item->isSelected());
    }
    // 西游记 in its promotion's suit (alone, below the threshold), 红楼梦 single.
    ASSERT_EQ(screen.cart->entitys().size(), 2);
    EXPECT_NE(screen.cart->entitys().front()->promotionEntity(), nullptr);
    // A section with a promotion has the taller header, 52 against 32 for the singles.
    EXPECT_DOUBLE_EQ(*screen.cart->heightForHeader(screen.table(), 0), 52);
    EXPECT_DOUBLE_EQ(*screen.cart->heightForHeader(screen.table(), 1), 32);
    // 13.49 + 9.49 = 22.98. The suit holds only 13.49, short of its threshold of 20, so nothing
    // comes off.
    EXPECT_NEAR(screen.cart->totalCost(), 22.98, 1e-9);
    EXPECT_TRUE(screen.cart->isCheckAll());
    EXPECT_EQ(screen.rightItems(), QStringList{text("删除")});
    ASSERT_NE(screen.cart->toolBar(), nullptr);
    EXPECT_FALSE(screen.cart->toolBar()->isHidden());
    EXPECT_EQ(screen.cart->toolBar()->priceLabel()->text(), text("合计：22.98 Kora币"));
    EXPECT_EQ(screen.cart->toolBar()->countLabel()->text(), text("共 2本"));
    // A phone cart with a promotion shows the three amount lines above the list.
    ASSERT_EQ(screen.table()->tableHeaderView(), screen.cart->headView());
    EXPECT_EQ(screen.cart->headView()->totalPrice()->text(), text("合计金额：22.98 Kora币"));
}

TEST_F(CartScreen, ABookThePricesNoLongerListLeavesBothCarts) {
    setServerCart(QStringLiteral("6,999999"));
    logInSettled();
    ShownCart screen;
    ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() == 1; }));
    // The row count is right as soon as the prices are in, but the removal of 999999 is a later
    // upload of its own, so the server's cart is awaited as well.
    ASSERT_TRUE(waitFor([&] { return screen.idle() && serverCart() == QStringLiteral("6"); }));
    EXPECT_EQ(idsOf(*BookCartManager::sharedInstance().cartItems()), (QList<qint64>{6}));
    EXPECT_EQ(cartCallsOfType(ShoppingCartDao::kTypeDelete).back(), QStringLiteral("999999"));
}

TEST_F(CartScreen, DeselectingAsksTheAmountsOfTheRestAndNoneAsksNothing) {
    Device shown("phone");
    setServerCart(QStringLiteral("5,6,7"));
    logInSettled();
    ShownCart screen;
    ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() == 3; }));
    // Drops the price request made on opening, so the counts below cover the taps alone.
    ASSERT_TRUE(server_.clearRequestLog());
    // Rows: the suit's 5 and 7, then 6.
    screen.cart->didSelectRow(screen.table(), IndexPath(0, 0));
    // The select-all state changes with the tap itself, before the new amounts have arrived.
    EXPECT_FALSE(screen.cart->isCheckAll());
    ASSERT_TRUE(screen.waitIdle());
    // The ids follow the rows on screen, the suit's 7 before the single 6, and not the cart's
    // order 5, 6, 7.
    EXPECT_EQ(priceCalls(), (QList<QList<qint64>>{{7, 6}}));
    // 17.99 + 9.49 = 27.48. With 5 deselected the suit counts only 17.99, below 20, and loses its
    // reduction.
    EXPECT_NEAR(screen.cart->totalCost(), 27.48, 1e-9);
    EXPECT_FALSE(BookCartManager::sharedInstance().cartItemWithBookID(5)->isSelected());
    screen.cart->didSelectRow(screen.table(), IndexPath(0, 1));
    ASSERT_TRUE(screen.waitIdle());
    screen.cart->didSelectRow(screen.table(), IndexPath(1, 0));
    ASSERT_TRUE(screen.waitIdle());
    // The two calls are {7, 6} and, after the second tap, {6}. The third tap leaves nothing
    // selected, and the amounts are set to zero without a request.
    EXPECT_EQ(priceCalls().size(), 2) << "nothing selected asks nothing";
    EXPECT_DOUBLE_EQ(screen.cart->totalCost(), 0);
    EXPECT_DOUBLE_EQ(screen.cart->originPrice(), 0);
    EXPECT_EQ(screen.cart->selectedCount(), 0);
    EXPECT_EQ(screen.cart->toolBar()->priceLabel()->text(), text("合计：0.00 Kora币"));
    // With nothing selected, removing and ordering only say so.
    screen.cart->OnTapDelete();
    EXPECT_TRUE(hudShows("暂无选中的图书"));
    EXPECT_EQ(screen.dialog(), nullptr);
    // Cleared in between, so the next check sees the message of the order tap and not the one left
    // by the removal.
    platform::ProgressHud::dismiss();
    screen.cart->OnTapConfrim(nullptr);
    EXPECT_TRUE(hudShows("暂无选中的图书"));
    EXPECT_FALSE(screen.cart->isBusy());
    // Select-all selects every book again.
    screen.cart->OnTapCheckAll(nullptr);
    ASSERT_TRUE(screen.waitIdle());
    EXPECT_TRUE(screen.cart->isCheckAll());
    // All three books bring the suit back over its threshold: 40.97 - 5 = 35.97.
    EXPECT_NEAR(screen.cart->totalCost(), 35.97, 1e-9);
}

TEST_F(CartScreen, RemovingTheSelectedBooksAsksFirst) {
    setServerCart(QStringLiteral("5,6,7"));
    logInSettled();
    ShownCart screen;
    ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() == 3; }));
    screen.cart->didSelectRow(screen.table(), IndexPath(1, 0)); // 6 stays
    ASSERT_TRUE(screen.waitIdle());
    screen.cart->OnTapDelete();
    QVOptionalToastView* question = screen.dialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), text("确认删除"));
    EXPECT_EQ(question->subTitle(), text("确定要删除 2 本书吗?"));
    // Sends the button's action directly, as a tap would. Up to here nothing has been removed.
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // Lets the confirmed removal start before idle() is asked, which could otherwise be true too
    // early.
    settle();
    ASSERT_TRUE(waitFor([&] { return screen.idle() && serverCart() == QStringLiteral("6"); }));
    // Both books of the suit, 5 and 7, were selected, so its section is removed with them and only
    // the single 6 is left.
    EXPECT_EQ(screen.cart->entitys().size(), 1) << "the emptied suit went";
    EXPECT_EQ(screen.rows(), 1);
    EXPECT_EQ(idsOf(*BookCartManager::sharedInstance().cartItems()), (QList<qint64>{6}));
}

TEST_F(CartScreen, ASwipeKeepsTheSuitsHeader) {
    Device shown("tablet");
    setServerCart(QStringLiteral("5,6"));
    logInSettled();
    ShownCart screen;
    ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() == 2; }));
    // A tablet has ordering, removing and select-all in the navigation bar; the last reads "取消全选"
    // because every book is selected.
    EXPECT_EQ(screen.rightItems(), (QStringList{text("结算"), text("移除"), text("取消全选")}));
    screen.cart->commitEditingStyle(screen.table(), platform::TableViewCell::EditingStyle::Delete,
                                    IndexPath(0, 0));
    ASSERT_TRUE(screen.waitIdle());
    // Unlike a removal through the question, a swipe on the suit's last book keeps the section: no
    // rows, but still the header of 52.
    EXPECT_EQ(screen.table()->numberOfSections(), 2);
    EXPECT_EQ(screen.table()->numberOfRows(0), 0);
    EXPECT_DOUBLE_EQ(*screen.cart->heightForHeader(screen.table(), 0), 52);
    EXPECT_NEAR(screen.cart->totalCost(), 9.49, 1e-9);
    ASSERT_TRUE(waitFor([&] { return serverCart() == QStringLiteral("6"); }));
}

TEST_F(CartScreen, AConfirmedOrderOpensThePaymentAndBoughtBooksLeave) {
    setServerCart(QStringLiteral("5,6,7"));
    logInSettled();
    const struct {
        const char* status;
        const char* page;
    } cases[] = {{"wait", "PayOrderViewController"}, {"success", "PaySuccessVC"}};
    for (const auto& row : cases) {
        ShownCart screen;
        // The first round opens with three rows and the second with two, as book 7 left the cart
        // in the first. The second reply names 7 as bought all the same, which covers a bought
        // book that is not in the cart.
        ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() >= 2; }));
        confirmRepliesWith(
            {{QStringLiteral("code"), 0},
             {QStringLiteral("order"),
              QVariantMap{{QStringLiteral("id"), QStringLiteral("20161214001")},
                          {QStringLiteral("total_price"), 300000.14},
                          {QStringLiteral("trade_status"), QString::fromLatin1(row.status)},
                          {QStringLiteral("book_infos"), QVariantList{bookInfo(5, 13.49)}},
                          {QStringLiteral("bought_books"), QVariantList{bookInfo(7, 17.99)}}}}});
        screen.cart->OnTapConfrim(nullptr);
        // Busy from the tap on, before any reply; it ends by the time the next page has been
        // pushed.
        EXPECT_TRUE(screen.cart->isBusy());
        ASSERT_TRUE(waitFor([&] { return screen.navigation->viewControllers().size() == 2; }))
            << row.status;
        EXPECT_FALSE(screen.cart->isBusy());
        // The order's trade status picks the page: "wait" leads to the payment, "success" straight
        // to the success page.
        EXPECT_EQ(screen.navigation->topViewController()->objectName(),
                  QString::fromLatin1(row.page));
        EXPECT_EQ(screen.cart->orderID(), QStringLiteral("20161214001"));
        EXPECT_DOUBLE_EQ(screen.cart->orderCost(), 300000.14);
        // "book_infos" becomes the ordered books, while "bought_books" only names what has to
        // leave the cart; 7 is therefore not among the ordered ones.
        ASSERT_EQ(screen.cart->orderedBooks().size(), 1);
        EXPECT_EQ(screen.cart->orderedBooks().front()->bookID(), 5);
        EXPECT_EQ(BookCartManager::sharedInstance().cartItemWithBookID(7), nullptr)
            << "a book bought already leaves the cart";
        // The removal of 7 has to reach the server before this screen closes and the next one
        // loads the cart.
        ASSERT_TRUE(waitFor(uploadsDone));
    }
}

TEST_F(CartScreen, AFailedConfirmationShowsTheServersMessage) {
    // No login here: a guest's cart is priced as well, and the confirmation is sent for it.
    BookCartManager::sharedInstance().addCartItemWithBookID(5);
    ShownCart screen;
    ASSERT_TRUE(waitFor([&] { return screen.idle() && screen.rows() == 1; }));
    // Queued on the server directly, since this fault is matched by path and carries a message
    // besides its code.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("path"), QString::fromLatin1(CartPayConfirmDao::kResource)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("1")},
         {QStringLiteral("message"), text("没有可购买的图书")}}));
    screen.cart->OnTapConfrim(nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen.cart->isBusy(); }));
    EXPECT_TRUE(hudShows("没有可购买的图书"));
    // Still the cart alone: a failed confirmation opens no page.
    EXPECT_EQ(screen.navigation->viewControllers().size(), 1u);
}

} // namespace
} // namespace carttest
