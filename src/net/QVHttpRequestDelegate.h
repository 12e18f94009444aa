#pragma once
// What a gateway request channel tells its owner; every operation is optional.

#include "src/net/NetError.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

class QVHttpRequest;
class QVNetwork;

class QVHttpRequestDelegate {
public:
    virtual ~QVHttpRequestDelegate() = default;

    // The request succeeded.
    virtual void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {}
    // The request failed for good: `responseData` is the server's reply, or {"error": the
    // error} for a transport failure.
    virtual void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                             const NetError& errorMsg) {}
    // The transport dropped its request (on every start, and on a cancel).
    virtual void didCancelNetwork(QVHttpRequest& request, QVNetwork& networkAPI) {}
};
