/*
 * Checks a phone together with a captcha code and reports to verifyCodeAndPhoneDelegate. Success
 * carries no data, while a refusal hands over everything the delegate may need for another try,
 * from the new picture to the times. Nothing in onReply writes to the request state.
 */
#include "src/login-protocol/UQLoginService0x4x3.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x3::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x3::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x19);
    // As in the account login, 0x12 is sent only while the request state holds a captcha key;
    // otherwise the request has three fields.
    if (!encoder.tlvInfo().encryptKey().isEmpty()) {
        encoder.pushTLV(0x12);
    }
}

void UQLoginService0x4x3::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        notify(client, &UQLoginClientService::verifyCodeAndPhoneDelegate,
               [](UQLoginVerifyCodeAndPhoneProtocol& delegate) {
                   delegate.onVerifyCodeAndPhoneSuccess();
               });
        return;
    }
    // All refusals share this call, whatever their status, so picture, key and times may be empty
    // or unset and the delegate has to look at the status. The key goes to the delegate alone: the
    // stored one, which decides about 0x12 above, stays as it was.
    notify(client, &UQLoginClientService::verifyCodeAndPhoneDelegate,
           [status = qint32(reply.status()), message = reply.errorMessage(),
            key = reply.encryptKey(), picData = reply.picData(),
            expireTime = reply.messagePwdExpireTime(),
            limitTime = reply.limitTime()](UQLoginVerifyCodeAndPhoneProtocol& delegate) {
               delegate.onVerifyCodeAndPhoneFailed(status, message, key, picData, expireTime,
                                                   limitTime);
           });
}

void UQLoginService0x4x3::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::verifyCodeAndPhoneDelegate,
           [error](UQLoginVerifyCodeAndPhoneProtocol& delegate) {
               delegate.onVerifyCodeAndPhoneError(error);
           });
}
