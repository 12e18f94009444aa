#pragma once
// What the multipart uploads to the gateway host share: their address (the general gateway's
// host with a path of its own) and the reading of their reply's code.

#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"

#include "platform/core/Json.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

class GatewayUploadReply {
public:
    // The general gateway's host with `path` and no query.
    static QUrl addressWithPath(const char* path) {
        QUrl url(ServerAddresses::gateway());
        url.setPath(QString::fromLatin1(path));
        url.setQuery(QString());
        return url;
    }
    // The reply's "code" is there, not null, and 0 (a number or a decimal text).
    static bool isSuccess(const QVariantMap& reply) {
        const QVariant code = reply.value(QString::fromLatin1(ServerReply::kCodeKey));
        if (!code.isValid() || platform::Json::isNull(code)) {
            return false;
        }
        const bool numeric =
            code.typeId() != QMetaType::QString || ServerReply::isDecimalInteger(code);
        return numeric && ServerReply::intValue(code) == 0;
    }
};
