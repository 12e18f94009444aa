/*
 * Runs the version request through a QVHttpRequest it holds and reports the answer to its
 * delegate. fetchData raises the loading flag and starts the request; one of the two httpRequest
 * overloads lowers the flag again and reports a result or a failure.
 */
#include "src/settings/VersionCheckDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QString versionKey(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

VersionCheckDAO::VersionCheckDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
    setDataArr({});
}

// The request is shared and may outlive this object, so the delegate is cleared before the cancel;
// a callback raised by it cannot reach an object being destroyed.
VersionCheckDAO::~VersionCheckDAO() {
    request_->setDelegate(nullptr);
    request_->cancel();
}

// Texts are judged by one character: "-01" skips the sign and the zero, stops at 1 and is true;
// "000" runs to the end and is false; "0.5" stops at the point and is false.
bool VersionCheckDAO::boolValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString();
        qsizetype i = 0;
        while (i < text.size() && text.at(i).isSpace()) {
            ++i;
        }
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
            ++i;
        }
        while (i < text.size() && text.at(i) == u'0') {
            ++i;
        }
        if (i == text.size()) {
            return false;
        }
        const QChar first = text.at(i);
        return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
               (first >= u'1' && first <= u'9');
    }
    default:
        // A value that cannot become a number, such as a map or an invalid variant, counts as
        // false.
        return value.canConvert<double>() && value.toDouble() != 0;
    }
}

void VersionCheckDAO::fetchData() {
    setLoadingData(true);
    request_->startRequestWithFunctionId(versionKey(kFunctionId), QVariantMap());
}

void VersionCheckDAO::reloadData() {
    QVBaseDAO::reloadData();
    request_->cancel();
}

void VersionCheckDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    // Lowered before the early return below, so a reply without the flag still ends the loading
    // state.
    setLoadingData(false);
    const QVariant isLatest =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, versionKey(kIsLatestKey));
    if (!isLatest.isValid()) {
        return;
    }
    const bool latest = boolValue(isLatest);
    QVariantMap result{{versionKey(kIsLatestKey), latest}};
    const QVariant reply = responseData.value(versionKey(kResultKey));
    // A "result" that is not a map is passed over, and the delegate then gets the flag alone.
    if (!latest && reply.typeId() == QMetaType::QVariantMap) {
        const QVariantMap details = reply.toMap();
        for (const char* name : {kStrategyKey, kInfoKey}) {
            if (details.contains(versionKey(name))) {
                result.insert(versionKey(name), details.value(versionKey(name)));
            }
        }
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, result);
    }
}

void VersionCheckDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError&) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, QVariantMap());
    }
}
