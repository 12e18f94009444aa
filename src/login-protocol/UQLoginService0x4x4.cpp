/*
 * Requests an SMS code for a phone and reports to getMessageCodeDelegate. It sends the same three
 * fields as the SMS password request, but sorts the answer more simply: zero is success and
 * anything else is one failure call. The request state is left as it was.
 */
#include "src/login-protocol/UQLoginService0x4x4.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x4::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x4::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x19);
}

void UQLoginService0x4x4::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        notify(
            client, &UQLoginClientService::getMessageCodeDelegate,
            [expireTime = reply.messagePwdExpireTime()](UQLoginGetMessageCodeProtocol& delegate) {
                delegate.onGetMessageCodeSuccessWithExpireTime(expireTime);
            });
        return;
    }
    // There is no separate branch for a limit here. A refusal for asking too often comes through
    // this call like the rest, with the wait in limitTime, so the delegate must judge by the
    // status which of the two times matters.
    notify(client, &UQLoginClientService::getMessageCodeDelegate,
           [status = qint32(reply.status()), message = reply.errorMessage(),
            expireTime = reply.messagePwdExpireTime(),
            limitTime = reply.limitTime()](UQLoginGetMessageCodeProtocol& delegate) {
               delegate.onGetMessageCodeFailed(status, message, expireTime, limitTime);
           });
}

void UQLoginService0x4x4::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::getMessageCodeDelegate,
           [error](UQLoginGetMessageCodeProtocol& delegate) {
               delegate.onGetMessageCodeError(error);
           });
}
