#pragma once
// The current user's borrowed e-books on the gateway, a page of 30 at a time, for one of two
// kinds of loan: books borrowed from other readers who bought them (borrow type 1,
// "getBuyBorrowEbooks") and books borrowed from the store (borrow type 2, "myBorrowBookList").
// Every record becomes a book entity with the loan's source (21 or 13) in `dataArr`. Main
// thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class BookModel;
class QVHttpRequest;

class PersonBorrowedDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    enum BorrowType : qint32 { BorrowFromBuyer = 1, BorrowFromStore = 2 };

    static constexpr char kBuyBorrowFunctionId[] = "getBuyBorrowEbooks";
    static constexpr char kStoreBorrowFunctionId[] = "myBorrowBookList";
    static constexpr qint64 kBorrowPageSize = 30;
    // The failure report's key: the error's code.
    static constexpr char kCodeKey[] = "code";

    PersonBorrowedDao();
    // Cancels the call in flight and detaches from it.
    ~PersonBorrowedDao() override;

    bool refresh() const { return refresh_; }
    // The books gathered so far (`dataArr`), in reply order.
    Books books() const;

    // Sends the call of the borrow type for currentPage; a new call replaces one in flight.
    void fetchDataWithUserBorrowType(qint32 borrowType);
    // The next page, unless a page is loading or there is none.
    void fetchMoreDataWithUserBorrowType(qint32 borrowType);
    // Page 1 again and cancels the call in flight; the next reply replaces the books, which
    // stay until then. The caller fetches next.
    void reloadData() override;

    // A record of either call as a book entity, its source given by the call's function id.
    static std::shared_ptr<BookModel> bookWithBorrowInfo(const QVariantMap& info,
                                                         const QString& functionId);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    bool refresh_ = false;
};
