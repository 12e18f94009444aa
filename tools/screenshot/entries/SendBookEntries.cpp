// Screenshot entries of sending a book: the gift order screen before and after its payment,
// and the gift page of a paid gift order from the store server, with its four share buttons.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"
#include "tools/screenshot/entries/SignedInReader.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "app/NKNavigationController.h"
#include "commerce/gifts/SendBookGiftVC.h"
#include "commerce/gifts/SendBookOrderVC.h"
#include "data/BookModel.h"
#include "ui/RXWebView.h"

#include "platform/core/Json.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace sendbookentriesentry {

namespace {

// Stages the gift screens in a real window and returns pictures of them. The order screen is built
// from a local sample book and takes its paid look from its buttons being switched by hand. The
// gift page instead needs a loopback store server on which a book and then an order have been
// made. Both ways run the event loop for a while before the picture, and the gift page also
// installs a shared session that it removes before it returns.
void runSendBookEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The navigation is a raw pointer into what the window shows, so it is good only while the stage
// lives.
struct SendBookStage {
    SendBookStage() {
        navigation = new NKNavigationController(new platform::ViewController());
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    QImage snapshot(int ms = 400) {
        runSendBookEventsFor(ms);
        return screenshot::snapshot(*window);
    }

    // Declared before the window: members are built in this order and destroyed in reverse, so it
    // is in force before the window exists and until after it has gone.
    screenshot::StillFrame still;
    std::unique_ptr<platform::Window> window;
    NKNavigationController* navigation = nullptr;
};

std::shared_ptr<BookModel> giftBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(1001);
    book->setTitle(QStringLiteral("红楼梦（上下册）"));
    book->setAuthor(QStringLiteral("曹雪芹"));
    book->setQvPrice(12.5f);
    return book;
}

QImage orderScreen(bool paid) {
    SendBookStage stage;
    auto* screen = new SendBookOrderVC(QStringLiteral("20160000042"), giftBook());
    stage.navigation->pushViewController(screen, false);
    runSendBookEventsFor(100);
    if (paid) {
        // No payment runs here. These are the same digits the constructor got as text, now as a
        // number too large for 32 bits. The two buttons below are used without a null check, so
        // they must exist by now, after the push and 100 ms of events.
        screen->setQvOrderId(20160000042);
        screen->payOrderBtn()->setHidden(true);
        screen->paySuccessBtn()->setHidden(false);
    }
    return stage.snapshot();
}

QImage sendBookOrder() {
    return orderScreen(false);
}

QImage sendBookOrderPaid() {
    return orderScreen(true);
}

QImage sendBookGift() {
    screenshot::StoreStage stage;
    const screenshot::LoopbackStoreServer& server = stage.server;
    const QString user = QStringLiteral("zozuru");
    // The gift page is the buyer's own: the app asks for it signed in.
    const auto reader = std::make_shared<screenshot::SignedInReader>(server, "zozuru");
    UserPinProvider::install(reader);
    // The book has to be added first, because the order below needs the bookId from this answer.
    // An answer that is no JSON object becomes an empty map, and the id then an empty string.
    const QVariantMap added =
        platform::Json::parse(server.post(QStringLiteral("/__test/catalogue/books"),
                                          {{QStringLiteral("title"), QStringLiteral("资治通鉴")},
                                           {QStringLiteral("author"), QStringLiteral("司马光")}}))
            .value.toMap();
    // The order is placed for the same user name the session was made with, so the reader who
    // opens the page is its buyer.
    const QVariantMap placed =
        platform::Json::parse(server.post(QStringLiteral("/__test/orders/place"),
                                          {{QStringLiteral("user_name"), user},
                                           {QStringLiteral("book_ids"),
                                            added.value(QStringLiteral("bookId")).toString()},
                                           {QStringLiteral("order_mode"), QStringLiteral("6")}}))
            .value.toMap();
    // The id goes through text to a 64-bit number; without an order_id in the answer it would be
    // 0.
    auto* gift =
        new SendBookGiftVC(QStringLiteral("支付成功"),
                           placed.value(QStringLiteral("order_id")).toString().toLongLong());
    stage.showPushed(gift);
    // A web view that has not begun to load is not loading either, so the title is checked as well
    // to tell that the gift page itself has arrived.
    screenshot::StoreStage::processEventsUntil([gift] {
        RXWebView* web = gift->webView();
        return web && !web->isLoading() && web->title() == QStringLiteral("送书礼包");
    });
    screenshot::StoreStage::processEventsFor(800);
    QImage image = stage.snapshot();
    UserPinProvider::install(nullptr);
    return image;
}

// The entries are added as a side effect of initialising this constant at program start. The
// functions are only handed over here, not called.
const bool kSendBookEntriesRegistered = screenshot::addInBothEditions({
    {"send-book-order", "The gift order screen of a book, not yet paid", sendBookOrder},
    {"send-book-order-paid", "The gift order screen once paid: the button to send the gift",
     sendBookOrderPaid},
    {"send-book-gift", "The gift page of a paid gift order with its four share buttons",
     sendBookGift},
});

} // namespace

} // namespace sendbookentriesentry
