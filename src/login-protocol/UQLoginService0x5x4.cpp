/*
 * Sends the single TLV 0x11 and reports to backToAppDelegate. On status 0 it stores the login with
 * OutsideAccount as owner, then the tokens, and then notifies; a non-zero status or a NetError
 * stores nothing here.
 */
#include "src/login-protocol/UQLoginService0x5x4.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x5x4::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x5x4::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x11);
}

void UQLoginService0x5x4::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        storeLogin(reply, LoginOwner::OutsideAccount);
        // The flag is false although this is the success path, unlike UQLoginService0x5x1, which
        // passes true for status 0. The two calls are not interchangeable.
        storeTokens(reply, false);
        notify(client, &UQLoginClientService::backToAppDelegate,
               [](UQLoginBackToAppProtocol& delegate) { delegate.onBackToAppSuccess(); });
        return;
    }
    notify(client, &UQLoginClientService::backToAppDelegate,
           [status = qint32(reply.status()),
            message = reply.errorMessage()](UQLoginBackToAppProtocol& delegate) {
               delegate.onBackToAppFailed(status, message);
           });
}

void UQLoginService0x5x4::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::backToAppDelegate,
           [error](UQLoginBackToAppProtocol& delegate) { delegate.onBackToAppError(error); });
}
