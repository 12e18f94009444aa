/*
 * Sends a request with the TLVs 0x4, 0x8, 0x19 and 0x1a and reports the outcome to
 * setPasswordDelegate. A zero status also stores the login carried by the reply, so this exchange
 * changes login state as well as telling the delegate. A non-zero status or a NetError stores
 * nothing here.
 */
#include "src/login-protocol/UQLoginService0x4x6.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x6::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x6::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x19);
    encoder.pushTLV(0x1a);
}

void UQLoginService0x4x6::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        // storeLogin comes before notify, so the login is recorded, with Phone as its owner,
        // before the success callback is requested.
        storeLogin(reply, LoginOwner::Phone);
        notify(client, &UQLoginClientService::setPasswordDelegate,
               [](UQLoginSetPasswordProtocol& delegate) { delegate.onSetPasswordSuccess(); });
        return;
    }
    notify(client, &UQLoginClientService::setPasswordDelegate,
           [status = qint32(reply.status()),
            message = reply.errorMessage()](UQLoginSetPasswordProtocol& delegate) {
               delegate.onSetPasswordFailed(status, message);
           });
}

void UQLoginService0x4x6::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::setPasswordDelegate,
           [error](UQLoginSetPasswordProtocol& delegate) { delegate.onSetPasswordError(error); });
}
