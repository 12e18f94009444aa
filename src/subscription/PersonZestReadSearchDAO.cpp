/*
 * Narrows the inherited paged query by an optional text, asks by GET and labels failures for
 * whoever receives them.
 */
#include "src/subscription/PersonZestReadSearchDAO.h"

#include "src/net/NetError.h"
#include "src/net/QVRequestSetupModel.h"

QVariantMap PersonZestReadSearchDAO::pageParameters() const {
    QVariantMap parameters = PersonZestReadDAO::pageParameters();
    // A text never set sends no parameter, while an empty one that was set is still sent.
    if (searchKey_) {
        parameters.insert(QString::fromLatin1(kSearchKey), *searchKey_);
    }
    return parameters;
}

QString PersonZestReadSearchDAO::requestMethod() const {
    return QString::fromLatin1(QVRequestSetupModel::kGET);
}

std::optional<QVariantMap> PersonZestReadSearchDAO::failureInfo(const NetError& errorMsg) const {
    // Only the connection failure is told apart; a gateway's code 1 is not one.
    if (errorMsg.domain == QLatin1String(kHttpClientErrorDomain) &&
        errorMsg.code == NetError::kConnectionFailure) {
        return QVariantMap{{QString::fromLatin1(kErrorCodeKey), errorMsg.code}};
    }
    // An empty map, not std::nullopt, so the failure still counts as reported.
    return QVariantMap();
}
