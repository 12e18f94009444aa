/*
 * Loads the user's bought books one page per call and hands each reply to the shared page reader
 * before telling the delegate. `reloadData` sends nothing itself, so `fetchData` has to follow it.
 */
#include "src/library/PersonBuyedDAO.h"

#include "src/data/BookModel.h"
#include "src/library/PersonBoughtDao.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"

PersonBuyedDAO::PersonBuyedDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

PersonBuyedDAO::~PersonBuyedDAO() {
    // The delegate goes first, so the cancel can't report to an object being destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

PersonBuyedDAO::Books PersonBuyedDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void PersonBuyedDAO::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    request_->cancel();
}

void PersonBuyedDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kFunctionId));
    model->setParams(QVariantMap{{QStringLiteral("currentPage"), currentPage()},
                                 {QStringLiteral("pageSize"), kRequestPageSize}});
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kPOST));
    request_->startRequestWithSetupModel(model);
}

void PersonBuyedDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    // Run before the delegate is told, so it sees the new books and page count.
    PersonBoughtDao::takeBoughtBookPage(*this, refresh_, responseData);
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void PersonBuyedDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    // `refresh_` isn't touched, so a reload that failed still replaces the rows at the next
    // successful reply.
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), errorMsg.code}});
    }
}
