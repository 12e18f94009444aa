/*
 * Logs in with a single field, 0x11, and reports to h5BackToAppDelegate. A zero status stores the
 * login for the account owner, just as the password login does, while a network failure leaves the
 * stored state alone.
 */
#include "src/login-protocol/UQLoginService0x2xc.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x2xc::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x2xc::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x11);
}

void UQLoginService0x2xc::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        // Storing comes first, so the delegate can use the login as soon as it hears of the
        // success.
        storeLogin(reply, LoginOwner::Account);
        notify(client, &UQLoginClientService::h5BackToAppDelegate,
               [](UQLoginH5BackToAppProtocol& delegate) { delegate.onH5BackToAppSuccess(); });
        return;
    }
    // A refusal is passed on when it has a message; the status goes with it so that the delegate
    // can tell refusals apart.
    if (!reply.errorMessage().isEmpty()) {
        notify(client, &UQLoginClientService::h5BackToAppDelegate,
               [status = qint32(reply.status()),
                message = reply.errorMessage()](UQLoginH5BackToAppProtocol& delegate) {
                   delegate.onH5BackToAppFailed(status, message);
               });
    }
}

void UQLoginService0x2xc::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::h5BackToAppDelegate,
           [error](UQLoginH5BackToAppProtocol& delegate) { delegate.onH5BackToAppError(error); });
}
