/*
 * Turns the request dictionary into what goes over the wire. A GET carries everything in its URL,
 * while a POST keeps base and function id in the URL and moves the rest into form fields. The
 * cache key reuses the GET layout for both.
 */
#include "src/net/QVJsonNetwork.h"

#include "src/net/SessionClient.h"

#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

namespace {

constexpr char kPOST[] = "POST";
// The per-launch id changes every launch; a cache key with it would never be found again.
constexpr char kLaunchIdKey[] = "jsd";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

QVariantMap QVJsonNetwork::specialParams() const {
    return ZODOdevUtils::specialParams();
}

QString QVJsonNetwork::composeRequestBodyStringWithParam(const QVariant& params) const {
    switch (params.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return SessionClient::jsonText(params);
    case QMetaType::QString:
        return params.toString();
    default:
        return QStringLiteral("");
    }
}

// The map iterates in key order, so equal parameters give equal text, which the cache key depends
// on. The hash is left out when the dictionary has none.
QString QVJsonNetwork::queryText(bool withLaunchId) const {
    const QVariantMap& params = requestParams();
    QString query =
        text(kBody) + u'=' + URICode::escapeURIComponent(params.value(text(kBody)).toString());
    if (params.contains(text(kHash))) {
        query += u'&' + text(kHash) + u'=' +
                 URICode::escapeURIComponent(params.value(text(kHash)).toString());
    }
    const QVariantMap special = params.value(text(kSpecialParams)).toMap();
    for (auto it = special.cbegin(); it != special.cend(); ++it) {
        if (!withLaunchId && it.key() == text(kLaunchIdKey)) {
            continue;
        }
        query += u'&' + it.key() + u'=' + URICode::escapeURIComponent(it.value().toString());
    }
    return query;
}

// The function id is followed directly by "&", so the base URL must already have opened the query.
QString QVJsonNetwork::urlWithQuery(bool withLaunchId) const {
    const QVariantMap& params = requestParams();
    return params.value(text(kUrl)).toString() + params.value(text(kFunctionId)).toString() + u'&' +
           queryText(withLaunchId);
}

QString QVJsonNetwork::requestURL() const {
    const QVariantMap& params = requestParams();
    if (params.value(text(kMethod)).toString() == text(kPOST)) {
        return params.value(text(kUrl)).toString() + params.value(text(kFunctionId)).toString();
    }
    return urlWithQuery(true);
}

// Built with the query even for a POST, whose own URL lacks the body; calls with different bodies
// would otherwise share one cache entry.
QUrl QVJsonNetwork::cacheKey() const {
    return QUrl(urlWithQuery(false));
}

// Values stay unescaped here, unlike in the query. Body and hash go in last and replace device
// parameters of the same name.
QVariantMap QVJsonNetwork::requestBody() const {
    const QVariantMap& params = requestParams();
    QVariantMap fields = params.value(text(kSpecialParams)).toMap();
    fields.insert(text(kBody), params.value(text(kBody)));
    if (params.contains(text(kHash))) {
        fields.insert(text(kHash), params.value(text(kHash)));
    }
    return fields;
}
