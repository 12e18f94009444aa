/*
 * Sends the TLVs 0x4, 0x8 and 0x24 and reports to qrCodeKeyDelegate through virtual notify methods
 * that a subclass can redirect. onReply passes the whole reply on for a success, but first reduces
 * a failure to status, message, tips and type. It stores no login or tokens.
 */
#include "src/login-protocol/UQLoginService0x7x3.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x7x3::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x7x3::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x24);
}

void UQLoginService0x7x3::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    if (status == 0) {
        notifySuccess(client, reply);
        return;
    }
    // The reply's tips and type are used if status is 54, 55 or 1 and errorCode is 54 or 55; the
    // two numbers need not be equal. Status 1 with errorCode 54 keeps them, while status 54 with
    // errorCode 0 gets an empty string and type 3. The status itself is passed on unchanged, so
    // the delegate sees 1 in the first case, not 54.
    const bool explained =
        (status == kExpiredStatus || status == kUsedStatus || status == 1) &&
        (reply.errorCode() == kExpiredStatus || reply.errorCode() == kUsedStatus);
    notifyFailed(client, status, reply.errorMessage(), explained ? reply.tips() : QString(),
                 explained ? reply.type() : kPlainType);
}

void UQLoginService0x7x3::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notifyError(client, error);
}

void UQLoginService0x7x3::notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                                        const UQLoginResponseInfo& reply) const {
    // The lambda takes copies of the three fields, since reply is just a reference borrowed for
    // this call.
    notify(client, &UQLoginClientService::qrCodeKeyDelegate,
           [tips = reply.tips(), buttionTips = reply.buttionTips(),
            type = reply.type()](UQLoginQRCodeKeyProtocol& delegate) {
               delegate.onQRCodeKeyScannedSuccess(tips, buttionTips, type);
           });
}

void UQLoginService0x7x3::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message, const QString& tips,
                                       quint8 type) const {
    notify(client, &UQLoginClientService::qrCodeKeyDelegate,
           [status, message, tips, type](UQLoginQRCodeKeyProtocol& delegate) {
               delegate.onQRCodeKeyFailed(status, message, tips, type);
           });
}

void UQLoginService0x7x3::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::qrCodeKeyDelegate,
           [error](UQLoginQRCodeKeyProtocol& delegate) { delegate.onQRCodeKeyError(error); });
}
