#include "src/app/AppManagerServices.h"

#include "src/net/ZODOdevAPIClient.h"

void AppManagerServices::postGatewayFunction(const QString& functionId,
                                             const QVariantMap& parameters, GatewayReply success) {
    ZODOdevAPIClient::defaultClient().POST(
        functionId, parameters,
        [success](const QVariant& reply) {
            if (success) {
                success(reply.toMap());
            }
        },
        nullptr);
}
