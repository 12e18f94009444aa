#pragma once
// The book detail page's send-a-book road: it keeps the user's paid gift orders of the book
// that were not sent yet (fetched each time the page shows while someone is logged in) and, on
// the send button, opens the gift page of the first of them, or else places a gift order of the
// book ("/pay/confirm" with business type 2, which orders a book the buyer already owns too)
// and opens its payment screen. A visitor is asked to log in first. Main thread.

#include "src/commerce/gifts/SendableOrdersDao.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <memory>
#include <optional>

class BookModel;
class RXRequest;

namespace platform {
class ViewController;
}

class SendBookFromDetail {
public:
    static constexpr char kGiftPageTitle[] = "送书";
    static constexpr char kConfirmResource[] = "/pay/confirm";
    static constexpr char kBookIdsKey[] = "book_ids";
    static constexpr char kBusinessTypeKey[] = "businessType";
    static constexpr qint64 kSendBookBusiness = 2;
    static constexpr char kOrderKey[] = "order";
    static constexpr char kOrderIdKey[] = "id";
    static constexpr char kFailedText[] = "送书失败，请稍后重试";

    // `page` (not owned) shows what the road opens.
    explicit SendBookFromDetail(platform::ViewController* page);
    ~SendBookFromDetail();
    SendBookFromDetail(const SendBookFromDetail&) = delete;
    SendBookFromDetail& operator=(const SendBookFromDetail&) = delete;

    SendableOrdersDao& sendableOrdersDao() { return sendableOrdersDao_; }
    const std::shared_ptr<RXRequest>& confirmRequest() const { return confirmRequest_; }

    // The page shows the book: the list is fetched again while someone is logged in.
    void pageDidAppear(qint64 bookID);
    // The send button of `book`.
    void sendBook(const std::shared_ptr<BookModel>& book);

private:
    void decide(const std::shared_ptr<BookModel>& book, const std::optional<QVariantList>& list);
    void placeGiftOrder(const std::shared_ptr<BookModel>& book);

    QPointer<platform::ViewController> page_;
    SendableOrdersDao sendableOrdersDao_;
    std::shared_ptr<RXRequest> confirmRequest_;
    // Guards the callbacks against a road that went with its page.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
