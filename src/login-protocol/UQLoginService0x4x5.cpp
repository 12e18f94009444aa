/*
 * Sends a request built from four TLV tags and turns its outcome into one call on
 * verifyMessageCodeDelegate. serviceWithService starts the exchange, encodeTLVS names the tags,
 * and then onReply or onFailure reports the result: success, a refusal with status and message, or
 * a NetError.
 */
#include "src/login-protocol/UQLoginService0x4x5.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x5::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x5::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x19);
    encoder.pushTLV(0x1a);
}

void UQLoginService0x4x5::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        notify(client, &UQLoginClientService::verifyMessageCodeDelegate,
               [](UQLoginVerifyMessageCodeProtocol& delegate) {
                   delegate.onVerifyMessageCodeSuccess();
               });
        return;
    }
    // Reached for a non-zero status. The captures copy status and message out of the reply, so the
    // lambda holds no reference to it and does not depend on how long it lives.
    notify(client, &UQLoginClientService::verifyMessageCodeDelegate,
           [status = qint32(reply.status()),
            message = reply.errorMessage()](UQLoginVerifyMessageCodeProtocol& delegate) {
               delegate.onVerifyMessageCodeFailed(status, message);
           });
}

void UQLoginService0x4x5::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::verifyMessageCodeDelegate,
           [error](UQLoginVerifyMessageCodeProtocol& delegate) {
               delegate.onVerifyMessageCodeError(error);
           });
}
