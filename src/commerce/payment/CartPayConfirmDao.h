#pragma once
// Turns a list of store book ids into an order on the community server ("/pay/confirm")
// before anything is paid: one request for books to be paid and one for free books, whose
// last list is remembered so the same free books are confirmed once. The delegate gets the
// decoded reply whole (didFinishDAO) or {"code", "message"} (didFailDAO). Main thread.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class BookModel;
class RXRequest;

class CartPayConfirmDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/pay/confirm";
    static constexpr char kBookIdsKey[] = "book_ids";
    // Keys of the reply the delegates read.
    static constexpr char kOrderKey[] = "order";
    static constexpr char kOrderIdKey[] = "id";
    static constexpr char kTotalPriceKey[] = "total_price";
    static constexpr char kTradeStatusKey[] = "trade_status";
    static constexpr char kTradeSuccess[] = "success";
    static constexpr char kBookInfosKey[] = "book_infos";
    static constexpr char kBoughtBooksKey[] = "bought_books";
    static constexpr char kBookIdKey[] = "book_id";
    static constexpr char kBookNameKey[] = "book_name";
    static constexpr char kBookPriceKey[] = "book_price";
    static constexpr char kPromotionKey[] = "promotion_desc";
    static constexpr char kBookOrderIdKey[] = "order_id";

    CartPayConfirmDao();
    // Replies still on their way are dropped.
    ~CartPayConfirmDao() override;

    // Confirms books to be paid; an empty list sends nothing. A call while one runs cancels
    // the earlier exchange: only the last list's reply reaches the delegate.
    void requestPayConfirmWithBookIDs(const QList<qint64>& bookIDs);
    // Confirms free books; an empty list, or the list last sent (running or confirmed), sends
    // nothing. A failure forgets the list, so it may be sent again.
    void requestPayConfirmWithFreeBookIDs(const QList<qint64>& bookIDs);

    const std::shared_ptr<RXRequest>& request() const { return request_; }
    const std::shared_ptr<RXRequest>& requestFreeBooks() const { return requestFreeBooks_; }

    // The ids as the server reads them: decimal texts joined by "," in the given order.
    static QString joinedBookIDs(const QList<qint64>& bookIDs);

    // Readers of a confirmation reply, for the delegates. Amounts are read as doubles.
    static QVariantMap order(const QVariantMap& reply);
    static QString orderID(const QVariantMap& reply);
    static double totalPrice(const QVariantMap& reply);
    static bool isTradeSuccess(const QVariantMap& reply);
    // The entries of "book_infos" / "bought_books" as books with id, title, price, promotion
    // and order id; entries that are not objects are skipped.
    static QList<std::shared_ptr<BookModel>> orderedBooks(const QVariantMap& reply);
    static QList<std::shared_ptr<BookModel>> boughtBooks(const QVariantMap& reply);
    static QList<std::shared_ptr<BookModel>> booksFromInfos(const QVariant& infos);

private:
    void send(const std::shared_ptr<RXRequest>& request, const QString& joined, bool free);

    std::shared_ptr<RXRequest> request_;
    std::shared_ptr<RXRequest> requestFreeBooks_;
};
