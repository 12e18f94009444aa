/*
 * Decides what sending a book means for the user and carries it out. The order list is fetched
 * ahead when the page appears; a press uses it at once if it is ready, or else waits for a new
 * fetch, and both ways meet in decide. From there either the gift page of an existing order is
 * pushed, or a new order is posted and its reply opens the payment screen. Callbacks that come
 * back later check a weak token before they touch this object.
 */
#include "src/commerce/gifts/SendBookFromDetail.h"

#include "src/app/RXRightSlide.h"
#include "src/commerce/gifts/SendBookGiftVC.h"
#include "src/commerce/gifts/SendBookOrderVC.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/RXExtention.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

SendBookFromDetail::SendBookFromDetail(platform::ViewController* page)
    : page_(page) {}

SendBookFromDetail::~SendBookFromDetail() {
    *alive_ = false;
    if (confirmRequest_) {
        confirmRequest_->cancel();
    }
}

void SendBookFromDetail::pageDidAppear(qint64 bookID) {
    if (UserPinProvider::loggedIn() && bookID > 0) {
        sendableOrdersDao_.fetchOrderListWithBookID(bookID);
    }
}

void SendBookFromDetail::sendBook(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    if (!UserPinProvider::loggedIn()) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return;
    }
    // A finished load is used even when it brought no orders; decide then places a new one.
    if (sendableOrdersDao_.finishedLoadData()) {
        decide(book, sendableOrdersDao_.orderList());
        return;
    }
    // This object holds the only strong reference to the token, so the weak one expires with it
    // and the callback never reaches a dead `this`. The book is captured by shared pointer and
    // stays alive until the answer.
    std::weak_ptr<bool> alive = alive_;
    // The callback is set before the fetch starts, so that even an immediate answer finds it.
    sendableOrdersDao_.setCompleteBlock(
        [this, alive, book](const std::optional<QVariantList>& list) {
            if (!alive.expired()) {
                decide(book, list);
            }
        });
    sendableOrdersDao_.fetchOrderListWithBookID(book->bookID());
}

void SendBookFromDetail::decide(const std::shared_ptr<BookModel>& book,
                                const std::optional<QVariantList>& list) {
    if (!page_) {
        return;
    }
    // Only the first entry counts: if its id is 12, the gift page opens for order 12 whatever
    // follows. No list, an empty list or an id below 1 leads to a new order.
    const qint64 orderId =
        list && !list->isEmpty() ? SendableOrdersDao::orderIdOf(list->first()) : 0;
    if (orderId < 1) {
        placeGiftOrder(book);
        return;
    }
    auto* gift = new SendBookGiftVC(QString::fromUtf8(kGiftPageTitle), orderId);
    platform::NavigationController* navigation = page_->navigationController();
    if (!navigation || !navigation->pushViewController(gift, true)) {
        // Without a navigation controller, or when the push is refused, nobody has taken the new
        // page over, so it is deleted here.
        delete gift;
    }
}

void SendBookFromDetail::placeGiftOrder(const std::shared_ptr<BookModel>& book) {
    // A second press while the request is running is ignored, which keeps a double tap from
    // placing two orders.
    if (confirmRequest_ && confirmRequest_->isRunning()) {
        return;
    }
    confirmRequest_ =
        RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kConfirmResource));
    confirmRequest_->setIsNeedLogin(true);
    confirmRequest_->setParameters(
        {{QString::fromLatin1(kBookIdsKey), QString::number(book->bookID())},
         {QString::fromLatin1(kBusinessTypeKey), kSendBookBusiness}});
    std::weak_ptr<bool> alive = alive_;
    confirmRequest_->setCompletionBlock([this, alive, book](const QString& replyText) {
        if (alive.expired() || !page_) {
            return;
        }
        const QVariantMap reply = platform::Json::parse(replyText.toUtf8()).value.toMap();
        const QVariant id = reply.value(QString::fromLatin1(kOrderKey))
                                .toMap()
                                .value(QString::fromLatin1(kOrderIdKey));
        // The id may arrive as text or as a number: "123" and 123 both give "123". A missing or
        // null id gives an empty text, which is reported as a failure below.
        const QString orderID =
            id.typeId() == QMetaType::QString
                ? id.toString()
                : (id.isValid() && !id.isNull() ? QString::number(id.toLongLong()) : QString());
        if (orderID.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kFailedText), 1);
            return;
        }
        RXRightSlide::revealSlideVC(*page_, new SendBookOrderVC(orderID, book));
    });
    confirmRequest_->setFailBlock([alive](const QString& message, qint64) {
        if (!alive.expired()) {
            RXExtention::showErrorWithStatusDuration(
                message.isEmpty() ? QString::fromUtf8(kFailedText) : message, 1);
        }
    });
    confirmRequest_->start();
}
