/*
 * Sends the TLVs 0x4 and 0x8 and reports to needMRegisterDelegate. Status 0 passes on the reply's
 * welcomeUrl as it stands, even if empty; a different status becomes a bare failure callback
 * without status or message.
 */
#include "src/login-protocol/UQLoginService0x4x9.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x9::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x9::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
}

void UQLoginService0x4x9::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        notify(client, &UQLoginClientService::needMRegisterDelegate,
               [url = reply.welcomeUrl()](UQLoginNeedMRegisterProtocol& delegate) {
                   delegate.onNeedMRegisterSuccessWithJumpurl(url);
               });
        return;
    }
    notify(client, &UQLoginClientService::needMRegisterDelegate,
           [](UQLoginNeedMRegisterProtocol& delegate) { delegate.onNeedMRegisterfail(); });
}

void UQLoginService0x4x9::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    // The error path goes through notifyAndWait while onReply uses notify, so do not assume that
    // the two paths deliver in the same way.
    notifyAndWait(
        client, &UQLoginClientService::needMRegisterDelegate,
        [error](UQLoginNeedMRegisterProtocol& delegate) { delegate.onNeedMRegisterError(error); });
}
