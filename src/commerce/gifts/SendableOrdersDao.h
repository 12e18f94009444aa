#pragma once
// The user's paid gift orders of one book that have not been sent yet ("sendableOrderList"),
// which the book's detail page offers to send before it starts another purchase. Each entry of
// orderList is an order id (a number or numeric text). A fetch cancels the one before without a
// word; a loaded list reaches the delegate (didFinishDAO with nothing) and, with any success or
// failure, the one-shot completeBlock (with the list, or nothing unless it just loaded).
// Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>
#include <optional>

class SendableOrdersDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "sendableOrderList";
    static constexpr char kBookIdKey[] = "ebookId";
    static constexpr char kOrderListKey[] = "orderList";
    static constexpr char kCodeKey[] = "code";

    // The list (null when it is not loaded).
    using CompleteBlock = std::function<void(const std::optional<QVariantList>& orderList)>;

    SendableOrdersDao();
    // Cancels a running request: nothing is reported afterwards.
    ~SendableOrdersDao() override;
    SendableOrdersDao(const SendableOrdersDao&) = delete;
    SendableOrdersDao& operator=(const SendableOrdersDao&) = delete;

    // Starts over: not loaded, no list, the running request cancelled, then the request sent.
    void fetchOrderListWithBookID(qint64 bookID);

    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }
    const std::optional<QVariantList>& orderList() const { return orderList_; }
    bool finishedLoadData() const { return finishedLoadData_; }
    void setFinishedLoadData(bool finished) { finishedLoadData_ = finished; }
    const CompleteBlock& completeBlock() const { return completeBlock_; }
    void setCompleteBlock(CompleteBlock block) { completeBlock_ = std::move(block); }

    // An entry of orderList as an order id; 0 for an entry that names none.
    static qint64 orderIdOf(const QVariant& entry);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    // Hands `list` to the waiting block once and forgets the block.
    void complete(const std::optional<QVariantList>& list);

    std::shared_ptr<QVHttpRequest> request_;
    std::optional<QVariantList> orderList_;
    bool finishedLoadData_ = false;
    CompleteBlock completeBlock_;
};
