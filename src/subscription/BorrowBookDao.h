#pragma once
// Borrows a book from the store for the current reader ("borrowBook" on the rights service).
// The owner hears {"isAlreadyBorrow": the reply's "state", "userBorrowEndTime": the loan's end
// as a date, left out when missing or unreadable}, or the failed reply as received (empty for
// a transport failure). One request at a time; released, it cancels it. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class BorrowBookDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "borrowBook";
    static constexpr char kBookIdKey[] = "ebookId";
    static constexpr char kPinKey[] = "pin";
    static constexpr char kStateKey[] = "state";
    static constexpr char kEndTimeKey[] = "userBorrowEndTime";
    static constexpr char kIsAlreadyBorrowKey[] = "isAlreadyBorrow";

    BorrowBookDao();
    ~BorrowBookDao() override;

    // Sends nothing, and reports nothing, for an id of 0 or less. Replaces a running request.
    void requestBorrowBookWithBookID(qint64 bookID);

    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }
    void setRequest(const std::shared_ptr<QVHttpRequest>& request);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
};
