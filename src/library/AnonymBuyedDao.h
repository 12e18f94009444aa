#pragma once
// The books bought on this device without an account, from the community server, a page at a
// time (the request carries the device id when nobody is logged in). Every record becomes a
// book entity in `dataArr`; a reload keeps the rows until its first page replaces them.
// Main thread.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class BookModel;
class RXRequest;

class AnonymBuyedDao : public QVBaseDAO {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kResource[] = "/books/bought";
    // The failure report's keys.
    static constexpr char kMessageKey[] = "message";
    static constexpr char kCodeKey[] = "code";

    AnonymBuyedDao();
    // Detaches from the request; its callbacks then find no receiver.
    ~AnonymBuyedDao() override;

    bool refresh() const { return refresh_; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    Books books() const;

    // Page 1 again and cancels the request in flight; the rows stay until the next reply.
    void reloadData() override;
    // Asks for currentPage with pageSize records a page.
    void fetchData() override;

    // An anonymous-purchase record as a book (bought in-app, on sale, no owner pin).
    static std::shared_ptr<BookModel> bookWithRecord(const QVariantMap& record);

private:
    void onReply(const QString& reply);
    void onFailure(const QString& message, qint64 code);

    std::shared_ptr<RXRequest> request_;
    bool refresh_ = false;
    // Lets the request's callbacks find out that this object is gone.
    std::shared_ptr<AnonymBuyedDao*> self_;
};
