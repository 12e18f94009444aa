/*
 * Fetches one page of records at a time and turns the reply into one delegate call. fetchData()
 * sends the request, and the answer comes back through one of the two httpRequest() overloads. The
 * paging state in the base class is brought up to date before the delegate is told, because the
 * delegate reads the current page to decide between replacing and appending.
 */
#include "src/commerce/points/AccountScoreRecordDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kRecordsResultListKey[] = "resultList";
constexpr char kRecordsTotalPageKey[] = "totalPage";
constexpr char kRecordsCurrentPageKey[] = "currentPage";
constexpr char kRecordsPageSizeKey[] = "pageSize";

QString recordsKey(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A request that carries no setup model does not count as a records reply either.
bool isRecordsReply(const QVHttpRequest& request) {
    return request.requestModel() && request.requestModel()->functionId() ==
                                         QLatin1String(AccountScoreRecordDAO::kFunctionId);
}

} // namespace

AccountScoreRecordDAO::AccountScoreRecordDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

AccountScoreRecordDAO::~AccountScoreRecordDAO() {
    // The request is shared and may outlive this object, so the raw delegate pointer is cleared
    // first; cancelling then has nobody to call back.
    request_->setDelegate(nullptr);
    request_->cancel();
}

AccountScoreRecordDAO::Records AccountScoreRecordDAO::recordsOf(const QVariantMap& userInfo) {
    // A missing entry, or one of another type, gives an empty list.
    return userInfo.value(recordsKey(kDatasKey)).value<Records>();
}

void AccountScoreRecordDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(recordsKey(kFunctionId));
    model->setParams(QVariantMap{{recordsKey(kRecordsCurrentPageKey), currentPage()},
                                 {recordsKey(kRecordsPageSizeKey), kPageSize}});
    request_->startRequestWithSetupModel(model);
}

void AccountScoreRecordDAO::reloadData() {
    QVBaseDAO::reloadData();
    request_->cancel();
    // The cancelled request brings no reply that would clear the flag, so it is cleared here.
    setLoadingData(false);
}

void AccountScoreRecordDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    if (!isRecordsReply(request)) {
        return;
    }
    Records records;
    const QVariant list =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, recordsKey(kRecordsResultListKey));
    // Entries that are not maps are skipped. With no usable entry the page is empty but still
    // reported as a success.
    for (const QVariant& entry : list.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            records.append(AccountScoreRecordModel(entry.toMap()));
        }
    }
    setPageCount(responseData.value(recordsKey(kRecordsTotalPageKey)).toLongLong());
    // Needs the page count set just above: page 1 of 3 has more, page 3 of 3 has not. Without a
    // total the count is 0, which ends the paging.
    setHasMore(currentPage() < pageCount());
    if (delegate()) {
        delegate()->didFinishDAO(
            *this, QVariantMap{{recordsKey(kDatasKey), QVariant::fromValue(records)},
                               {recordsKey(kFunctionIdKey), recordsKey(kFunctionId)}});
    }
}

void AccountScoreRecordDAO::httpRequest(QVHttpRequest& request, const QVariant&,
                                        const NetError& errorMsg) {
    setLoadingData(false);
    if (!isRecordsReply(request)) {
        return;
    }
    // The page that failed is asked for again by the next scroll to the end, instead of
    // being skipped.
    if (currentPage() > 1) {
        // Page 1 has no predecessor and stays: a failed page 3 leaves 2, a failed page 1 leaves 1.
        setCurrentPage(currentPage() - 1);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, {{recordsKey(kCodeKey), qint64(errorMsg.code)},
                                       {recordsKey(kFunctionIdKey), recordsKey(kFunctionId)}});
    }
}
