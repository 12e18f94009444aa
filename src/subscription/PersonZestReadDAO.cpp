/*
 * Pages through the reader's card books, picking the service function by edition, list kind and
 * sign-in state. fetchData asks for the current page; the success reply appends its books, updates
 * the paging state and tells the delegate, which reads the books from the DAO. reloadData only
 * resets the page and marks the next success reply as a replacement, so fetchData must follow it.
 * No method here moves currentPage forward.
 */
#include "src/subscription/PersonZestReadDAO.h"

#include "src/app/AppManager.h"
#include "src/data/BookModel.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/NetError.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/store/StoreListItems.h"
#include "src/subscription/BookModel+PersonZestReadDAO.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kZestListCodeKey[] = "code";

QVariant zestPageValue(const QVariantMap& reply, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(reply, QString::fromLatin1(key));
}

} // namespace

bool PersonZestReadDAO::isTeamEdition() {
    // Missing team info counts as not being the team edition.
    const auto team = AppManager::sharedManager().teamInfo();
    return team && team->isCompanyVersion();
}

QString PersonZestReadDAO::listFunctionId(qint32 zestReadType) {
    // Both conditions are needed: in the team edition, another list kind still gets the signed-in
    // or device list.
    if (isTeamEdition() && zestReadType == kTeamReadType) {
        return QString::fromLatin1(kTeamListFunctionId);
    }
    return QString::fromLatin1(UserPinProvider::loggedIn() ? kMyListFunctionId
                                                           : kDeviceListFunctionId);
}

QString PersonZestReadDAO::addFunctionId() {
    if (isTeamEdition()) {
        return QString::fromLatin1(kTeamAddFunctionId);
    }
    return QString::fromLatin1(UserPinProvider::loggedIn() ? kMyAddFunctionId
                                                           : kDeviceAddFunctionId);
}

PersonZestReadDAO::PersonZestReadDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

PersonZestReadDAO::~PersonZestReadDAO() {
    request_->setDelegate(nullptr);
    request_->cancel();
}

PersonZestReadDAO::Books PersonZestReadDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void PersonZestReadDAO::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    request_->cancel();
}

QVariantMap PersonZestReadDAO::pageParameters() const {
    return {{QStringLiteral("currentPage"), currentPage()},
            {QStringLiteral("pageSize"), kRequestPageSize}};
}

QString PersonZestReadDAO::requestMethod() const {
    return QString::fromLatin1(QVRequestSetupModel::kPOST);
}

void PersonZestReadDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::cardService());
    // Chosen anew for each fetch, so a sign-in between two pages changes the list asked for;
    // reloadData keeps the two lists from mixing in dataArr.
    model->setFunctionId(listFunctionId(zestReadType_));
    model->setParams(pageParameters());
    model->setRequestMethod(requestMethod());
    request_->startRequestWithSetupModel(model);
}

void PersonZestReadDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    // Reset only on success: after a failed reload the old books stay and refresh_ remains set, so
    // the next successful page still replaces them.
    if (refresh_) {
        dataArr().clear();
        refresh_ = false;
    }
    for (const QVariant& entry : zestPageValue(responseData, "resultList").toList()) {
        // Entries that aren't dictionaries are skipped, so a page may add fewer books than it
        // lists.
        if (entry.metaType().id() == QMetaType::QVariantMap) {
            dataArr().append(
                QVariant::fromValue(PersonZestReadBook::initWithZestReadInfo(entry.toMap())));
        }
    }
    // A missing total reads as 0, which ends the paging. With a total of 3, page 2 has more and
    // page 3 doesn't.
    setPageCount(zestPageValue(responseData, "totalPage").toLongLong());
    setHasMore(currentPage() < pageCount());
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

std::optional<QVariantMap> PersonZestReadDAO::failureInfo(const NetError& errorMsg) const {
    // With code 0 the delegate hears nothing of the failure, though the loading flag is already
    // lowered.
    if (errorMsg.code == 0) {
        return std::nullopt;
    }
    return QVariantMap{{QString::fromLatin1(kZestListCodeKey), errorMsg.code}};
}

void PersonZestReadDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    const std::optional<QVariantMap> info = failureInfo(errorMsg);
    if (info && delegate()) {
        delegate()->didFailDAO(*this, *info);
    }
}
