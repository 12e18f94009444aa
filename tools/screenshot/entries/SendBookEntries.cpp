// Screenshot entries of sending a book: the gift order screen before and after its payment,
// and the gift page of a paid gift order from the store server, with its four share buttons.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include "app/NKNavigationController.h"
#include "commerce/gifts/SendBookGiftVC.h"
#include "commerce/gifts/SendBookOrderVC.h"
#include "data/BookModel.h"
#include "ui/RXWebView.h"

#include "platform/core/Json.h"
#include "platform/views/Button.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace sendbookentriesentry {

namespace {

void runSendBookEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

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
    screenshot::LoopbackStoreServer server;
    const QString user = QStringLiteral("zozuru");
    server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), user}});
    const QVariantMap added =
        platform::Json::parse(server.post(QStringLiteral("/__test/catalogue/books"),
                                          {{QStringLiteral("title"), QStringLiteral("资治通鉴")},
                                           {QStringLiteral("author"), QStringLiteral("司马光")}}))
            .value.toMap();
    const QVariantMap placed =
        platform::Json::parse(server.post(QStringLiteral("/__test/orders/place"),
                                          {{QStringLiteral("user_name"), user},
                                           {QStringLiteral("book_ids"),
                                            added.value(QStringLiteral("bookId")).toString()},
                                           {QStringLiteral("order_mode"), QStringLiteral("6")}}))
            .value.toMap();
    SendBookStage stage;
    auto* gift =
        new SendBookGiftVC(QStringLiteral("支付成功"),
                           placed.value(QStringLiteral("order_id")).toString().toLongLong());
    stage.navigation->pushViewController(gift, false);
    const QDeadlineTimer deadline(30000);
    RXWebView* web = gift->webView();
    while (!deadline.hasExpired() &&
           !(web && !web->isLoading() && web->title() == QStringLiteral("送书礼包"))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // Until the engine has drawn the page's text: a dark pixel in its frame.
    const auto drawn = [web] {
        const QImage frame = web ? web->pageSnapshot() : QImage();
        for (int y = 0; y < frame.height(); y += 2) {
            for (int x = 0; x < frame.width(); x += 2) {
                const QColor pixel = frame.pixelColor(x, y);
                if (pixel.alpha() == 255 && pixel.red() < 128) {
                    return true;
                }
            }
        }
        return false;
    };
    const QDeadlineTimer painted(20000);
    while (web && !drawn() && !painted.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return stage.snapshot(800);
}

const bool kSendBookEntriesRegistered = screenshot::addInBothEditions({
    {"send-book-order", "The gift order screen of a book, not yet paid", sendBookOrder},
    {"send-book-order-paid", "The gift order screen once paid: the button to send the gift",
     sendBookOrderPaid},
    {"send-book-gift", "The gift page of a paid gift order with its four share buttons",
     sendBookGift},
});

} // namespace

} // namespace sendbookentriesentry
