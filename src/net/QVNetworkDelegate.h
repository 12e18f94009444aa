#pragma once
// What the gateway transport tells and asks its owner, the request channel.

#include "src/net/NetError.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

class QVNetwork;

class QVNetworkDelegate {
public:
    virtual ~QVNetworkDelegate() = default;

    // The request succeeded with `reply`.
    virtual void network(QVNetwork& network, const QVariantMap& reply) = 0;
    // The request failed: `reply` is the server's reply, or {"error": the error} for a
    // transport failure.
    virtual void network(QVNetwork& network, const QVariant& reply, const NetError& error) = 0;

    virtual bool isSecurityFunctionID(const QString& functionId) { return false; }
    // Nothing: no answer, which counts as failure.
    virtual std::optional<bool> isSuccessCode(qint64 code) { return std::nullopt; }
    virtual bool containErrorCode(qint64 code) { return false; }
    virtual std::optional<QString> errorDescriptionWithCode(qint64 code) { return std::nullopt; }
    virtual void didCancelNetwork(QVNetwork& network) {}
};
