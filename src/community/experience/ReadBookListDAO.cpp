/*
 * Sends the list and scale calls over two separate requests and turns their replies into delegate
 * callbacks. A list load runs through fetchData with the page and type set beforehand; the reply
 * is recognised by the function id of its request, its elements are appended to dataArr, and the
 * delegate gets the same id back. A reload returns to page 1 and raises refresh_, so the next list
 * reply replaces the books instead of joining them.
 */
#include "src/community/experience/ReadBookListDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace readbooklistdao {

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

QVariant valueOf(const QVariantMap& map, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(map, latin(key));
}

} // namespace readbooklistdao

ReadBookListDAO::ReadBookListDAO()
    : listRequest_(QVHttpRequest::create())
    , scaleRequest_(QVHttpRequest::create()) {
    listRequest_->setDelegate(this);
    scaleRequest_->setDelegate(this);
}

ReadBookListDAO::~ReadBookListDAO() {
    // The delegate is taken off before each cancel, so that a callback raised by the cancel cannot
    // reach an object being destroyed.
    listRequest_->setDelegate(nullptr);
    listRequest_->cancel();
    scaleRequest_->setDelegate(nullptr);
    scaleRequest_->cancel();
}

ReadBookListDAO::Books ReadBookListDAO::books() const {
    return storelist::itemsOf<ReadBookModel>(dataArr());
}

QString ReadBookListDAO::supportDate(qint64 type) {
    switch (type) {
    case Week:
        return QStringLiteral("week");
    case Month:
        return QStringLiteral("month");
    case Earlier:
        return QStringLiteral("earlier");
    default:
        return {};
    }
}

void ReadBookListDAO::reloadBookListData() {
    QVBaseDAO::reloadData();
    setCurrentPage(1);
    // Stays set until a list page arrives, so after a failed first page the next success still
    // clears the old books.
    refresh_ = true;
    listRequest_->cancel();
}

void ReadBookListDAO::reloadUserReadScaleData() {
    QVBaseDAO::reloadData();
    setCurrentPage(1);
    scaleRequest_->cancel();
}

void ReadBookListDAO::requestUserReadScale() {
    setLoadingData(true);
    scaleRequest_->startRequestWithFunctionId(readbooklistdao::latin(kScaleFunctionId),
                                              QVariantMap());
}

void ReadBookListDAO::fetchData() {
    requestBookListDatas();
}

void ReadBookListDAO::requestBookListDatas() {
    setLoadingData(true);
    QVariantMap params{{QStringLiteral("currentPage"), currentPage()},
                       {QStringLiteral("pageSize"), kPageSize}};
    const QString period = supportDate(type_);
    // An unknown type gives an empty period, and the call then goes out without supportDate.
    if (!period.isEmpty()) {
        params.insert(QStringLiteral("supportDate"), period);
    }
    listRequest_->startRequestWithFunctionId(readbooklistdao::latin(kBookListFunctionId), params);
}

void ReadBookListDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    using namespace readbooklistdao;
    setLoadingData(false);
    // Without a request model the id is empty, matches neither call, and the reply is dropped.
    const QString functionId =
        request.requestModel() ? request.requestModel()->functionId() : QString();
    if (functionId == latin(kScaleFunctionId)) {
        if (delegate()) {
            delegate()->didFinishDAO(
                *this, QVariantMap{{latin(kFunctionIdKey), functionId},
                                   {latin(kScaleKey), responseData.value(latin(kScaleKey))}});
        }
        return;
    }
    if (functionId != latin(kBookListFunctionId)) {
        return;
    }
    didLoadPage();
    if (refresh_) {
        dataArr().clear();
        refresh_ = false;
    }
    // More pages remain while the rows covered so far fall short of the total: with 45 books, page
    // 2 gives 40 < 45, true, and page 3 gives 60 < 45, false.
    setHasMore(currentPage() * kPageSize < valueOf(responseData, "totalCount").toLongLong());
    for (const QVariant& element : valueOf(responseData, "resultList").toList()) {
        // Elements that are not maps are skipped, so a page can add fewer than 20 books.
        if (element.typeId() == QMetaType::QVariantMap) {
            dataArr().append(QVariant::fromValue(std::make_shared<ReadBookModel>(element.toMap())));
        }
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, QVariantMap{{latin(kFunctionIdKey), functionId}});
    }
}

void ReadBookListDAO::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                  const NetError& errorMsg) {
    using namespace readbooklistdao;
    setLoadingData(false);
    // A failed next page goes back, so that scrolling on asks for it again.
    if (&request == listRequest_.get()) {
        didFailPage();
    }
    QVariantMap userInfo;
    // A connection failure takes precedence over a code in the reply body; with neither, userInfo
    // stays empty and the delegate is still told.
    if (errorMsg.domain == QLatin1String(kHttpClientErrorDomain) &&
        errorMsg.code == kConnectionFailureCode) {
        userInfo.insert(latin(kCodeKey), kConnectionFailureCode);
    } else if (responseData.typeId() == QMetaType::QVariantMap &&
               responseData.toMap().contains(latin(kCodeKey))) {
        userInfo.insert(latin(kCodeKey), responseData.toMap().value(latin(kCodeKey)));
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, userInfo);
    }
}
