/*
 * Sends a request with three TLVs and passes the outcome to unbindPhoneDelegate. The reply's
 * messagePwdExpireTime goes with both success and refusal, while limitTime goes with a refusal
 * alone. A NetError takes the separate error callback, which has neither time.
 */
#include "src/login-protocol/UQLoginService0x4x7.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x7::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x7::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x19);
}

void UQLoginService0x4x7::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        notify(client, &UQLoginClientService::unbindPhoneDelegate,
               [expireTime = reply.messagePwdExpireTime()](UQLoginUnbindPhoneProtocol& delegate) {
                   delegate.onUnbindPhoneSuccessWithExpireTime(expireTime);
               });
        return;
    }
    // A refusal hands over both times next to status and message. They are copied as the reply
    // gives them, zero included, so it is up to the delegate to judge whether they are still of
    // use.
    notify(client, &UQLoginClientService::unbindPhoneDelegate,
           [status = qint32(reply.status()), message = reply.errorMessage(),
            expireTime = reply.messagePwdExpireTime(),
            limitTime = reply.limitTime()](UQLoginUnbindPhoneProtocol& delegate) {
               delegate.onUnbindPhoneFailed(status, message, expireTime, limitTime);
           });
}

void UQLoginService0x4x7::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::unbindPhoneDelegate,
           [error](UQLoginUnbindPhoneProtocol& delegate) { delegate.onUnbindPhoneError(error); });
}
