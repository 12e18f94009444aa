#pragma once
// The books the logged-in user read in a period, from the gateway ("userReadEBook", 20 a page,
// gathered in `dataArr`), and the share of readers who read fewer ("userReadScale"). Each call
// has its own channel. Main thread.

#include "src/community/experience/ReadBookModel.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class ReadBookListDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<ReadBookModel>>;

    static constexpr char kBookListFunctionId[] = "userReadEBook";
    static constexpr char kScaleFunctionId[] = "userReadScale";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kScaleKey[] = "scale";
    static constexpr char kCodeKey[] = "code";
    static constexpr qint64 kPageSize = 20;
    // The transport's code of a connection failure.
    static constexpr qint64 kConnectionFailureCode = 1;
    enum Period : qint64 { Week = 0, Month = 1, Earlier = 2 };

    ReadBookListDAO();
    // Cancels both calls in flight and detaches from them.
    ~ReadBookListDAO() override;

    qint64 type() const { return type_; }
    void setType(qint64 type) { type_ = type; }
    bool isRefreshing() const { return refresh_; }
    // The books gathered so far (`dataArr`), in reply order.
    Books books() const;
    // "week", "month", "earlier" for the periods; nothing for any other type.
    static QString supportDate(qint64 type);

    // Empties the list, page 1, and cancels the list call; the next page 1 empties it again.
    void reloadBookListData();
    // Empties the list, page 1, and cancels the scale call.
    void reloadUserReadScaleData();
    void requestUserReadScale();
    void fetchData() override;
    void requestBookListDatas();

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> listRequest_;
    std::shared_ptr<QVHttpRequest> scaleRequest_;
    qint64 type_ = Week;
    bool refresh_ = false;
};
