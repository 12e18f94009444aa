// Screenshot entries of the payment road: the payment screen with its promotion dialog, the
// low-balance dialog of a real payment against the store server, and the success page.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include "app/NKNavigationController.h"
#include "commerce/payment/CartPayConfirmDao.h"
#include "commerce/payment/PayOrderViewController.h"
#include "commerce/payment/PaySuccessVC.h"
#include "data/BookModel.h"
#include "ui/QVOptionalToastView.h"
#include "util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace paymententriesentry {

namespace {

// Draws the payment screen, its low-balance dialog and the success page, each pushed over an empty
// page in a navigation controller. Two of them are built from fixed values; the low-balance one
// sets up a book, a price and a balance on a local store server and then goes through a payment.
// Replies and dialogs arrive through the event loop, so the code here runs events by hand, either
// for a set time or until a condition holds or a deadline passes. The steps of the payment depend
// on their order: the server's data first, then the confirmed order, then the screen and its taps.
void runPaymentEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A window with a page standing where the cart stands.
struct PaymentStage {
    // The plain controller at the root gives the payment pages something to be pushed onto.
    PaymentStage() {
        navigation = new NKNavigationController(new platform::ViewController());
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    // Looks only at the window's direct subviews and does not stop at the first match, so with
    // several dialogs the last one in the list is returned, and null when there is none.
    QVOptionalToastView* dialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }
    QImage snapshot() {
        // Gives the page and any dialog it opens 400 ms of events before the picture.
        runPaymentEventsFor(400);
        return screenshot::snapshot(*window);
    }

    // Declared before the window, so it is in place before the window is made and outlives it.
    screenshot::StillFrame still;
    std::unique_ptr<platform::Window> window;
    NKNavigationController* navigation = nullptr;
};

// A null promotion leaves the book's promotion unset.
std::shared_ptr<BookModel> orderedBook(qint64 id, const char* title, float price,
                                       const char* promotion) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(QString::fromUtf8(title));
    book->setQvPrice(price);
    if (promotion) {
        book->setPromotion(QString::fromUtf8(promotion));
    }
    return book;
}

QImage payOrder() {
    PaymentStage stage;
    // The prices agree with the total passed below: the two books under the promotion make 25,
    // which is over 20 and takes off 5, and the third adds 3.2, giving 23.2.
    const QList<std::shared_ptr<BookModel>> books{
        orderedBook(1001, "红楼梦（上下册）", 12.5f, "满20元减5元"),
        orderedBook(1002, "三国演义", 12.5f, "满20元减5元"),
        orderedBook(1003, "世说新语", 3.2f, nullptr)};
    stage.navigation->pushViewController(new PayOrderViewController(QStringLiteral("20160000042"),
                                                                    23.2, books,
                                                                    QStringLiteral("满20元减5元")),
                                         false);
    return stage.snapshot();
}

QImage payBalanceLow() {
    screenshot::LoopbackStoreServer server;
    const QVariantMap added =
        platform::Json::parse(server.post(QStringLiteral("/__test/catalogue/books"),
                                          {{QStringLiteral("title"), QStringLiteral("资治通鉴")},
                                           {QStringLiteral("author"), QStringLiteral("司马光")}}))
            .value.toMap();
    const QString bookId = added.value(QStringLiteral("bookId")).toString();
    server.post(
        QStringLiteral("/__test/catalogue/price"),
        {{QStringLiteral("book_id"), bookId}, {QStringLiteral("price"), QStringLiteral("10")}});
    // The balance of 3.5 is set for this device's id and lies below the book's price of 10, which
    // is what makes the payment fail for lack of money.
    server.post(QStringLiteral("/__test/account/balance"),
                {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                 {QStringLiteral("balance"), QStringLiteral("3.5")}});
    // An unset reply means no answer yet. A failure stores an empty map, so it ends the wait just
    // as a success does.
    struct Confirmed : DAODelegate {
        std::optional<QVariantMap> reply;
        void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& info) override {
            reply = info.value_or(QVariantMap());
        }
        void didFailDAO(QVBaseDAO&, const QVariantMap&) override { reply = QVariantMap(); }
    } confirmed;
    CartPayConfirmDao dao;
    // The delegate is declared before the request object and so outlives it, and it is set before
    // the request can answer.
    dao.setDelegate(&confirmed);
    dao.requestPayConfirmWithBookIDs({bookId.toLongLong()});
    const QDeadlineTimer deadline(15000);
    while (!confirmed.reply && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // After a failure or 15 seconds without an answer this is an empty map, and the screen is
    // built from that.
    const QVariantMap reply = confirmed.reply.value_or(QVariantMap());
    PaymentStage stage;
    auto* screen = new PayOrderViewController(CartPayConfirmDao::orderID(reply),
                                              CartPayConfirmDao::totalPrice(reply),
                                              CartPayConfirmDao::orderedBooks(reply), QString());
    stage.navigation->pushViewController(screen, false);
    runPaymentEventsFor(200);
    // Calls the screen's confirm handler directly. If a dialog then asks for confirmation, its
    // done button is pressed in code below; if none came up, the run goes straight on to the wait.
    screen->OnTapConfrim(nullptr);
    runPaymentEventsFor(200);
    if (QVOptionalToastView* ask = stage.dialog()) {
        ask->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    }
    const QDeadlineTimer answered(15000);
    // The title is compared because the dialog that asked may still be on the window, and finding
    // just any dialog would end the wait too early.
    const auto lowBalanceShown = [&] {
        const QVOptionalToastView* shown = stage.dialog();
        return shown &&
               shown->title() == QString::fromUtf8(PayOrderViewController::kLowBalanceTitle);
    };
    // When the time runs out the snapshot is still taken, of whatever the window shows by then.
    while (!lowBalanceShown() && !answered.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return stage.snapshot();
}

// Needs no server: price and order number are set before the page is pushed, and match those of
// the pay-order entry.
QImage paySuccess() {
    PaymentStage stage;
    auto* page = new PaySuccessVC();
    page->setPayPrice(23.2);
    page->setOrderID(QStringLiteral("20160000042"));
    stage.navigation->pushViewController(page, false);
    return stage.snapshot();
}

// Initialising this constant registers the three entries at program start.
const bool kPaymentEntriesRegistered = screenshot::addInBothEditions({
    {"pay-order", "The payment screen of three books with the promotion dialog", payOrder},
    {"pay-balance-low", "A payment of 10 from a balance of 3.50: the low-balance dialog",
     payBalanceLow},
    {"pay-success", "The payment-success page of an order", paySuccess},
});

} // namespace

} // namespace paymententriesentry
