// Screenshot entries of the orders: the phone's order screen (the last month's orders, the
// older ones, and an empty list), the tablet's order page and its older-orders page, the
// order detail (a plain order, a gift nobody claimed, a claimed gift) and the customer-service
// picker (each page, and empty). The orders are this device's, placed on the store server next
// to the tool.

#include "commerce/orders/KKOdersViewController.h"
#include "commerce/orders/OrderDetailVC.h"
#include "commerce/orders/OrderModel.h"
#include "commerce/orders/OrderVC.h"
#include "commerce/orders/OrderVCForIpad.h"
#include "commerce/orders/OutOneMonthOrderVC.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"
#include "util/ZODOdevUtils.h"

#include "app/NKNavigationController.h"
#include "platform/core/Json.h"

namespace orderentriesentry {

namespace {

// Draws the order screens as picture sheets, each sheet made from one stage that holds a store
// server and a window. Orders are placed on the server over its test address, then each screen is
// put in a fresh window, its data is waited for and a snapshot is taken. The server keeps its
// orders for the life of the stage, so a picture of an empty list has to be taken before any order
// is placed. The finished pictures are joined side by side, and the last statement registers the
// functions that make them.
constexpr int kGiftMode = 6;
constexpr int kClaimed = 2;

// The books of the seeded catalogue the orders hold.
const QString kOrderedBooks = QStringLiteral("5,7");

// An order of this device `daysAgo` days ago; its id.
QString place(screenshot::StoreStage& stage, int daysAgo, int mode = 0) {
    // The order is filed under this device's own id. Mode 0, the default, is a plain order.
    const QByteArray reply =
        stage.server.post(QStringLiteral("/__test/orders/place"),
                          {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                           {QStringLiteral("book_ids"), kOrderedBooks},
                           {QStringLiteral("order_mode"), QString::number(mode)},
                           {QStringLiteral("days_ago"), QString::number(daysAgo)}});
    // A reply without an order_id gives an empty string, which detailOf would turn into order
    // number 0.
    return platform::Json::parse(reply).value.toMap().value(QStringLiteral("order_id")).toString();
}

void placeOrders(screenshot::StoreStage& stage) {
    // The ages fall clearly on both sides of one month: 1, 3 and 12 days are recent, 40 and 75
    // days are older. Each side gets one gift, so both lists show the two kinds of row.
    place(stage, 1);
    place(stage, 3, kGiftMode);
    place(stage, 12);
    place(stage, 40);
    place(stage, 75, kGiftMode);
}

// `screen` at the root of a navigation controller in the stage's window, once its lists came.
template <class Screen>
QImage show(screenshot::StoreStage& stage, Screen* screen,
            const std::function<bool(Screen&)>& loaded) {
    // The screen may be deleted while events run. The guarded pointer then turns null and ends the
    // wait, where a plain pointer would be read after its object is gone.
    QPointer<Screen> shown(screen);
    stage.window = std::make_unique<platform::Window>();
    // The app's own bar, under which no page lies.
    stage.window->setRootViewController(new NKNavigationController(screen));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    // The condition is called again and again between events and may act on the screen too, as the
    // picker's does when it turns the page.
    screenshot::StoreStage::processEventsUntil([&] { return !shown || loaded(*shown); });
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

// Waits on the screen's "got it" flags and not on filled lists, because an empty list is a valid
// result here and would never end a wait for rows.
QImage phoneList(screenshot::StoreStage& stage, qint64 segment) {
    auto* screen = new OrderVC();
    screen->setSelectedIndex(segment);
    return show<OrderVC>(stage, screen, [segment](OrderVC& shown) {
        return segment == 0 ? shown.isGetInOneMonthOrder() : shown.isGetOutOneMonthOrder();
    });
}

QImage ordersPhone() {
    screenshot::StoreStage stage;
    // Taken while the server has no orders, though it stands last in the sheet.
    const QImage empty = phoneList(stage, 0);
    placeOrders(stage);
    const QImage recent = phoneList(stage, 0);
    const QImage older = phoneList(stage, 1);
    return screenshot::sideBySide({recent, older, empty}, QColor(191, 191, 191));
}

QImage ordersTablet() {
    screenshot::StoreStage stage;
    // Must come before both pages: their conditions wait for a list that is not empty, so without
    // orders they would not be met.
    placeOrders(stage);
    const QImage recent =
        show<OrderVCForIpad>(stage, new OrderVCForIpad(), [](OrderVCForIpad& shown) {
            return !shown.inOneMonthOrderDatas().isEmpty();
        });
    const QImage older =
        show<OutOneMonthOrderVC>(stage, new OutOneMonthOrderVC(), [](OutOneMonthOrderVC& shown) {
            return !shown.outOneMonthOrderDatas().isEmpty();
        });
    return screenshot::sideBySide({recent, older}, QColor(191, 191, 191));
}

// The order's head is filled in by hand with fixed dates, so the picture does not change from day
// to day. The detail rows are not in this map; the page gets them separately, and they are what
// the wait is for.
QImage detailOf(screenshot::StoreStage& stage, const QString& orderId, int mode, int sent) {
    auto order = std::make_shared<OrderModel>(
        QVariantMap{{QStringLiteral("orderId"), orderId.toLongLong()},
                    {QStringLiteral("orderMode"), mode},
                    {QStringLiteral("sentStatus"), sent},
                    {QStringLiteral("orderTime"), QStringLiteral("2016-05-04 10:20:00")},
                    {QStringLiteral("sentNickName"), QStringLiteral("reader_lin")},
                    {QStringLiteral("acceptTime"), QStringLiteral("2016-05-05 09:00:00")}});
    auto* page = new OrderDetailVC();
    page->setOrderModel(order);
    return show<OrderDetailVC>(
        stage, page, [](OrderDetailVC& shown) { return !shown.orderDetailDatas().isEmpty(); });
}

QImage orderDetail() {
    screenshot::StoreStage stage;
    const QString plain = place(stage, 1);
    // One gift serves two pictures: only the sentStatus given to the model differs, 0 for
    // unclaimed and 2 for claimed, and nothing is claimed on the server.
    const QString gift = place(stage, 2, kGiftMode);
    return screenshot::sideBySide({detailOf(stage, plain, 0, 0),
                                   detailOf(stage, gift, kGiftMode, 0),
                                   detailOf(stage, gift, kGiftMode, kClaimed)},
                                  QColor(191, 191, 191));
}

QImage pickerPage(screenshot::StoreStage& stage, qint64 pageIndex) {
    auto* picker = new KKOdersViewController();
    return show<KKOdersViewController>(stage, picker, [pageIndex](KKOdersViewController& shown) {
        // The page is turned from inside the wait, when the picker already stands in its window.
        // That check answers false, so a later one, finding the page current, goes on to ask
        // whether its list came.
        if (shown.currentPage() != pageIndex) {
            shown.setCurrentPage(pageIndex, false);
            return false;
        }
        // The third page has no flag to ask, so it counts as ready as soon as it is current.
        return pageIndex == 0   ? shown.inOneMonthPage()->isGetInOneMonthOrder()
               : pageIndex == 1 ? shown.outOneMonthPage()->isGetOutOneMonthOrder()
                                : true;
    });
}

QImage csPicker() {
    screenshot::StoreStage stage;
    const QImage empty = pickerPage(stage, 0);
    placeOrders(stage);
    return screenshot::sideBySide(
        {pickerPage(stage, 0), pickerPage(stage, 1), pickerPage(stage, 2), empty},
        QColor(191, 191, 191));
}

// The constant exists for its initialiser, which registers the four entries when the program
// starts; the drawing functions are only handed over here, not run.
const bool kOrdersRegistered = screenshot::addInBothEditions(
    {{"orders-phone",
      "The phone's order screen: the last month's orders (a gift among them), the older orders "
      "and the empty last month",
      ordersPhone},
     {"orders-tablet", "The tablet's order page and its page of the older orders", ordersTablet},
     {"order-detail", "The order detail: a plain order, a gift nobody claimed, a claimed gift",
      orderDetail},
     {"cs-picker",
      "The customer-service picker: the last month's orders, the older orders, the card's books "
      "and the empty order page",
      csPicker}});

} // namespace

} // namespace orderentriesentry
