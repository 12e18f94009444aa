#pragma once
// The store information of the books bought through the device store's in-app purchase that
// this device recorded: one gateway request for all of them, each answered book joined with
// its recorded purchase's transaction. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <vector>

class BookModel;
struct IAPModel;

class IAPBooksInfoDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;
    using Purchases = std::vector<std::shared_ptr<IAPModel>>;

    static constexpr char kFunctionId[] = "getEbookInfoByIds";

    IAPBooksInfoDAO();
    // Cancels the request in flight and detaches from it.
    ~IAPBooksInfoDAO() override;

    Books books() const;
    // The purchases of the last start, by book id text.
    const QHash<QString, std::shared_ptr<IAPModel>>& orderMap() const { return orderMap_; }

    // Asks for the books of `purchases` in one request ("ebookIdList": every book id followed
    // by ","; empty for no purchase, which is asked all the same).
    void startRequestWithIAPModels(const Purchases& purchases);
    void cancel();

    // A purchase-information record as a book bought in-app; its order is the transaction of
    // the recorded purchase of the same book id, when there is one.
    std::shared_ptr<BookModel> bookWithRecord(const QVariantMap& record) const;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    QHash<QString, std::shared_ptr<IAPModel>> orderMap_;
};
