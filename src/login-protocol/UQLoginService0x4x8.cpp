/*
 * Asks with the two TLVs 0x4 and 0x8 and sorts the reply three ways for needAuthCodeDeleage:
 * status 0 means no code is needed, kCaptchaStatus brings a key and a picture, and other statuses
 * are failures. The captcha branch also writes the key into the UQLoginTLVInfo, through update,
 * before it turns to the delegate.
 */
#include "src/login-protocol/UQLoginService0x4x8.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x4x8::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x4x8::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
}

void UQLoginService0x4x8::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    if (status == 0) {
        notify(client, &UQLoginClientService::needAuthCodeDeleage,
               [](UQLoginNeedAuthCodeProtocol& delegate) { delegate.onNoNeedAuthCode(); });
    } else if (status == kCaptchaStatus) {
        // The lambda holds reply by reference, so update has to run it before onReply returns. The
        // key is stored even when picData is empty; in that case the picture callback is skipped.
        update([&reply](UQLoginTLVInfo& info) { info.setEncryptKey(reply.encryptKey()); });
        if (!reply.picData().isEmpty()) {
            notify(client, &UQLoginClientService::needAuthCodeDeleage,
                   [key = reply.encryptKey(),
                    picData = reply.picData()](UQLoginNeedAuthCodeProtocol& delegate) {
                       delegate.onNeedAuthCodeSuccessWithEncryptKey(key, picData);
                   });
        }
    } else {
        notify(client, &UQLoginClientService::needAuthCodeDeleage,
               [status, message = reply.errorMessage()](UQLoginNeedAuthCodeProtocol& delegate) {
                   delegate.onNeedAuthCodeFailed(status, message);
               });
    }
}

void UQLoginService0x4x8::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::needAuthCodeDeleage,
           [error](UQLoginNeedAuthCodeProtocol& delegate) { delegate.onNeedAuthCodeError(error); });
}
