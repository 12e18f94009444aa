/*
 * Searches the user's bought books by text, using the same page reader as the plain list. The key
 * is read when a request is built, so a new key takes effect at the next `fetchData`, and
 * `reloadData` must come between them or the new results would join the old ones.
 */
#include "src/library/PersonBuyedSearchDAO.h"

#include "src/data/BookModel.h"
#include "src/library/PersonBoughtDao.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"

PersonBuyedSearchDAO::PersonBuyedSearchDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

PersonBuyedSearchDAO::~PersonBuyedSearchDAO() {
    // Detached first, so the cancel can't call back during destruction.
    request_->setDelegate(nullptr);
    request_->cancel();
}

PersonBuyedSearchDAO::Books PersonBuyedSearchDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void PersonBuyedSearchDAO::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    request_->cancel();
}

void PersonBuyedSearchDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kSearchFunctionId));
    // Here the page numbers go out as strings, and the page size is the one the owner set.
    const QVariantMap params{{QStringLiteral("currentPage"), QString::number(currentPage())},
                             {QStringLiteral("pageSize"), QString::number(pageSize())},
                             {QStringLiteral("key"), searchKey_}};
    model->setParams(params);
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kGET));
    model->waitDailog(false, true);
    request_->startRequestWithSetupModel(model);
}

void PersonBuyedSearchDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    PersonBoughtDao::takeBoughtBookPage(*this, refresh_, responseData);
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void PersonBuyedSearchDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    // Stays empty for other failures, so the receiver tests for the key's presence: a gateway code
    // 1 gives errorCode 1, any other failure gives no entry.
    QVariantMap userInfo;
    // Only the gateway's own parameter error is told apart; a transport code 1 is not one.
    if (errorMsg.domain == QLatin1String(kServerReturnErrorDomain) &&
        errorMsg.code == kParameterErrorCode) {
        userInfo.insert(QString::fromLatin1(kErrorCodeKey), kParameterErrorCode);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, userInfo);
    }
}
