#pragma once
// How the logged-in reader stands towards one book, asked of the community server: on the wish
// list or not, the reader's own rating, and whether (and under which order) the reader bought
// it. Each reply overwrites the four answers (a key the reply lacks reads as no, 0 or none); a
// failure keeps them. The detail page asks again on every refresh. Main thread.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QString>

#include <memory>

class RXRequest;

class BookStateDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/books/status";
    static constexpr char kBookIdKey[] = "book_id";
    // The reply's keys.
    static constexpr char kWishStatusKey[] = "wish_status";
    static constexpr char kRatingKey[] = "rating";
    static constexpr char kBuyInfoKey[] = "buy_info";
    static constexpr char kIsAlreadyBuyKey[] = "is_already_buy";
    static constexpr char kOrderIdKey[] = "order_id";
    // The failure report's keys ("messgae" is spelled so by the pages that read it).
    static constexpr char kCodeKey[] = "code";
    static constexpr char kMessageKey[] = "messgae";

    explicit BookStateDao(qint64 bookID);
    // Detaches from the request; its callbacks then find no receiver.
    ~BookStateDao() override;

    bool isWished() const { return isWished_; }
    bool isAlreadyBuy() const { return isAlreadyBuy_; }
    qint64 mineRating() const { return mineRating_; }
    // Null when the reply named no order.
    const QString& orderID() const { return orderID_; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    qint64 bookID() const { return bookID_; }

    // Asks for the book's state; with a book id of 0 or below nothing is sent and nothing is
    // reported.
    void requestBookState();

private:
    void onReply(const QString& reply);
    void onFailure(const QString& message, qint64 code);

    bool isWished_ = false;
    bool isAlreadyBuy_ = false;
    qint64 mineRating_ = 0;
    QString orderID_;
    std::shared_ptr<RXRequest> request_;
    qint64 bookID_ = 0;
    // Lets the request's callbacks find out that this object is gone.
    std::shared_ptr<BookStateDao*> self_;
};
