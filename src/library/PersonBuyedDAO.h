#pragma once
// The logged-in user's bought and gifted e-books from the gateway, 30 a page; every record
// becomes a book entity in `dataArr`. A reload keeps the rows until its first page replaces
// them, so a failed reload leaves the list as it was. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class BookModel;

class PersonBuyedDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kFunctionId[] = "newBuyedEbookOrderList";
    // Sent whatever `pageSize` holds.
    static constexpr qint64 kRequestPageSize = 30;
    // The failure report's key: the error's code.
    static constexpr char kCodeKey[] = "code";

    PersonBuyedDAO();
    // Cancels the request in flight and detaches from it.
    ~PersonBuyedDAO() override;

    bool refresh() const { return refresh_; }
    // The books so far (`dataArr`), in reply order.
    Books books() const;

    // Page 1 again and cancels the request in flight; the rows stay until the next reply.
    void reloadData() override;
    // Asks for currentPage; a new start replaces the request in flight.
    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    bool refresh_ = false;
};
