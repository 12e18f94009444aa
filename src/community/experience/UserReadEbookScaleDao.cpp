/*
 * Fetches one reading record from the gateway and turns the reply map into typed fields.
 * requestReadExperience() raises the loading flag and starts the call; one of the two
 * httpRequest() callbacks lowers the flag and informs the delegate. The getters hold the last
 * successful reply, because a failure changes none of these fields.
 */
#include "src/community/experience/UserReadEbookScaleDao.h"

#include "src/net/QVHttpRequest.h"
#include "src/util/DateUtil.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace usereadebookscaledao {

QVariant valueOf(const QVariantMap& map, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(map, QString::fromLatin1(key));
}

// The date of a "yyyy-MM-dd HH:mm:ss" text; invalid when there is none.
QDateTime dateOf(const QVariantMap& map, const char* key) {
    const QString text = valueOf(map, key).toString();
    return text.isEmpty() ? QDateTime() : DateUtil::dateFromString(text);
}

} // namespace usereadebookscaledao

UserReadEbookScaleDao::UserReadEbookScaleDao()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

UserReadEbookScaleDao::~UserReadEbookScaleDao() {
    // Detached before the cancel, so nothing the cancel sets off can call back into an object that
    // is being destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void UserReadEbookScaleDao::requestReadExperience() {
    setLoadingData(true);
    request_->startRequestWithFunctionId(QString::fromLatin1(kFunctionId), QVariant());
}

void UserReadEbookScaleDao::reloadData() {
    QVBaseDAO::reloadData();
    request_->cancel();
}

void UserReadEbookScaleDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    using namespace usereadebookscaledao;
    setLoadingData(false);
    bookTotalCount_ = valueOf(responseData, "totalCount").toLongLong();
    fistAccessDt_ = dateOf(responseData, "firstAccessTime");
    currentTime_ = dateOf(responseData, "currentTime");
    // Each reply replaces the categories; without this a second request would append to the first
    // one's.
    readCates_.clear();
    for (const QVariant& element : valueOf(responseData, "resultList").toList()) {
        const QVariantMap category = element.toMap();
        readCates_.append(
            {valueOf(category, "name").toString(), valueOf(category, "bookCount").toLongLong()});
    }
    // Comes last, so the delegate already finds the new values behind the getters.
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void UserReadEbookScaleDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), errorMsg.code}});
    }
}
