/*
 * Sends five TLVs and reports the outcome to qrCodeConfirmLoginDelegate. It borrows the status
 * constants of UQLoginService0x7x3 but calls its delegate directly, without notify methods in
 * between. A success carries no data; a failure carries status, message, tips and type.
 */
#include "src/login-protocol/UQLoginService0x7x4.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginService0x7x3.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x7x4::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x7x4::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0xa);
    encoder.pushTLV(0x10);
    encoder.pushTLV(0x24);
}

void UQLoginService0x7x4::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    if (status == 0) {
        notify(client, &UQLoginClientService::qrCodeConfirmLoginDelegate,
               [](UQLoginQRCodeConfirmLoginProtocol& delegate) {
                   delegate.onQRCodeConfirmLoginSuccess();
               });
        return;
    }
    // Status alone decides here; errorCode is not consulted as it is in UQLoginService0x7x3.
    // Status 55 passes on the reply's tips and type, while status 1 gets an empty string and type
    // 3 even if errorCode is 54.
    const bool explained =
        status == UQLoginService0x7x3::kExpiredStatus || status == UQLoginService0x7x3::kUsedStatus;
    notify(client, &UQLoginClientService::qrCodeConfirmLoginDelegate,
           [status, message = reply.errorMessage(), tips = explained ? reply.tips() : QString(),
            type = explained ? reply.type() : UQLoginService0x7x3::kPlainType](
               UQLoginQRCodeConfirmLoginProtocol& delegate) {
               delegate.onQRCodeConfirmLoginFailed(status, message, tips, type);
           });
}

void UQLoginService0x7x4::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    // There is no reply on this path, so the error goes over without status, tips or type.
    notify(client, &UQLoginClientService::qrCodeConfirmLoginDelegate,
           [error](UQLoginQRCodeConfirmLoginProtocol& delegate) {
               delegate.onQRCodeConfirmLoginError(error);
           });
}
