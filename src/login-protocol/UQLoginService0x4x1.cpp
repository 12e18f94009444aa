/*
 * Asks for an SMS password and reports to getMessagePasswordDelegate in one of three ways, chosen
 * by the status: sent, with its expiry time; limited, with a time to wait; or failed, with the
 * code and message. The request state is not changed, and a network failure has its own call.
 */
#include "src/login-protocol/UQLoginService0x4x1.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x1::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x1::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x19);
}

void UQLoginService0x4x1::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    const QString message = reply.errorMessage();
    if (status == 0) {
        // Only the expiry time is passed on; the delegate gets no message on success.
        notify(client, &UQLoginClientService::getMessagePasswordDelegate,
               [expireTime =
                    reply.messagePwdExpireTime()](UQLoginGetMessagePasswordProtocol& delegate) {
                   delegate.onGetMessagePasswordSuccessWithExpireTime(expireTime);
               });
    } else if (status == kLimitStatus) {
        // Status 23 is set apart because its wait time would be lost in the general failure call,
        // which has room for status and message alone. Status 22 or 24 would take that general
        // path.
        notify(
            client, &UQLoginClientService::getMessagePasswordDelegate,
            [limitTime = reply.limitTime(), message](UQLoginGetMessagePasswordProtocol& delegate) {
                delegate.onGetMessagePasswordLimitTime(limitTime, message);
            });
    } else {
        // The status is handed over as it came, so the delegate can still tell the remaining
        // refusals apart.
        notify(client, &UQLoginClientService::getMessagePasswordDelegate,
               [status, message](UQLoginGetMessagePasswordProtocol& delegate) {
                   delegate.onGetMessagePasswordFailed(status, message);
               });
    }
}

void UQLoginService0x4x1::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::getMessagePasswordDelegate,
           [error](UQLoginGetMessagePasswordProtocol& delegate) {
               delegate.onGetMessagePasswordError(error);
           });
}
