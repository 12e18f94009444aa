#pragma once
// Marks a kind of unread system message read on the gateway ("updateUnread" with
// "detailType"; kinds 1, 3, 4 and 5, others ignored) and lists the unread messages of the two
// book kinds ("getBuyBorrowMsgList" with "unReadType"; kinds 4 and 5). Each operation and kind
// has a channel of its own, so kinds run side by side and a second request of a kind replaces
// the first. The owner gets {"functionId", "code", and "detailType" (the kind as text) or
// "unreadMessageList" (shared UnReadMessageModels)}; a failure {"functionId", "code" or "-1"}.
// Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <map>
#include <memory>

class QVHttpRequest;

class UnreadMessageSyncDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kUpdateUnreadFunction[] = "updateUnread";
    static constexpr char kGetBuyBorrowMsgListFunction[] = "getBuyBorrowMsgList";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kDetailTypeKey[] = "detailType";
    static constexpr char kUnreadMessageListKey[] = "unreadMessageList";

    UnreadMessageSyncDAO();
    ~UnreadMessageSyncDAO() override;
    UnreadMessageSyncDAO(const UnreadMessageSyncDAO&) = delete;
    UnreadMessageSyncDAO& operator=(const UnreadMessageSyncDAO&) = delete;

    // The kind of the last list asked for.
    qint32 detailType() const { return detailType_; }

    void updateUnreadMessageWithType(qint64 type);
    void getUnreadMessageListWithType(qint64 type);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::map<qint64, std::shared_ptr<QVHttpRequest>> updateRequests_;
    std::map<qint64, std::shared_ptr<QVHttpRequest>> listRequests_;
    qint32 detailType_ = 0;
};
