#pragma once
// Asks the gateway which of the given store books have a newer file, at most 100 ids a
// request and one request at a time: a reply sends the next batch, and so does a transport
// failure; a refusal by the server ends the check. Each reply that lists books tells the
// delegate, with needUpdateBooks holding that batch's books to update. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

class FindEbookFileUpdateDao : public QVBaseDAO,
                               public QVHttpRequestDelegate,
                               public std::enable_shared_from_this<FindEbookFileUpdateDao> {
public:
    static constexpr char kFunctionId[] = "ebookFileUpdate";
    // didFinishDAO's userInfo key, holding kFunctionId.
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr qsizetype kBatchSize = 100;

    FindEbookFileUpdateDao();
    // Cancels the request in flight and detaches from it.
    ~FindEbookFileUpdateDao() override;

    // The request channel.
    const std::shared_ptr<QVHttpRequest>& findEbookFileUpdateRequest() const {
        return findEbookFileUpdateRequest_;
    }
    // Sends the first 100 of `bookIds` (all of them when fewer) and keeps the rest for the
    // next batch; an empty list sends nothing.
    void findEbookFileUpdateRequest(const QList<qint64>& bookIds);

    // The books of the last reply that lists books whose file is newer, in reply order.
    const QList<qint64>& needUpdateBooks() const { return needUpdateBooks_; }
    // The ids still to ask about.
    const QList<qint64>& nextRunBookIds() const { return nextRunBookIds_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

    // A server value read as an id: an integer, an integral real or a text that is a whole
    // decimal integer; nothing for anything else.
    static std::optional<qint64> integerId(const QVariant& value);

private:
    std::shared_ptr<QVHttpRequest> findEbookFileUpdateRequest_;
    QList<qint64> needUpdateBooks_;
    QList<qint64> nextRunBookIds_;
};
