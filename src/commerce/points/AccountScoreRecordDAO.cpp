#include "src/commerce/points/AccountScoreRecordDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kResultListKey[] = "resultList";
constexpr char kTotalPageKey[] = "totalPage";
constexpr char kCurrentPageKey[] = "currentPage";
constexpr char kPageSizeKey[] = "pageSize";

QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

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
    request_->setDelegate(nullptr);
    request_->cancel();
}

AccountScoreRecordDAO::Records AccountScoreRecordDAO::recordsOf(const QVariantMap& userInfo) {
    return userInfo.value(key(kDatasKey)).value<Records>();
}

void AccountScoreRecordDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(key(kFunctionId));
    model->setParams(
        QVariantMap{{key(kCurrentPageKey), currentPage()}, {key(kPageSizeKey), kPageSize}});
    request_->startRequestWithSetupModel(model);
}

void AccountScoreRecordDAO::reloadData() {
    QVBaseDAO::reloadData();
    request_->cancel();
    setLoadingData(false);
}

void AccountScoreRecordDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    if (!isRecordsReply(request)) {
        return;
    }
    Records records;
    const QVariant list =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, key(kResultListKey));
    for (const QVariant& entry : list.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            records.append(AccountScoreRecordModel(entry.toMap()));
        }
    }
    setPageCount(responseData.value(key(kTotalPageKey)).toLongLong());
    setHasMore(currentPage() < pageCount());
    if (delegate()) {
        delegate()->didFinishDAO(*this, QVariantMap{{key(kDatasKey), QVariant::fromValue(records)},
                                                    {key(kFunctionIdKey), key(kFunctionId)}});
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
        setCurrentPage(currentPage() - 1);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, {{key(kCodeKey), qint64(errorMsg.code)},
                                       {key(kFunctionIdKey), key(kFunctionId)}});
    }
}
