/*
 * Fetches the store's segments into topItems_, which each successful reply replaces as a whole and
 * a failure leaves as it was.
 */
#include "src/store/BSFrameDAO.h"

#include "src/store/BSTopModule.h"

void BSFrameDAO::fetchData() {
    setLoadingData(true);
    startGet(QString::fromLatin1(kFunctionId),
             {{QString::fromLatin1(kSysIdKey), QString::fromLatin1(kSysId)}});
}

void BSFrameDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    // Filled before the report, so that the delegate can read topItems() from inside
    // didFinishDAO().
    topItems_ = BSBasicObject::parse<BSTopModule>(BSBasicObject::value(responseData, kListKey));
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void BSFrameDAO::httpRequest(QVHttpRequest&, const QVariant& responseData, const NetError&) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, responseData.toMap());
    }
}
