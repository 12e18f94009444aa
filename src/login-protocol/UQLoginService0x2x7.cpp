/*
 * Asks the server for a fresh captcha picture and sorts the outcome into success, too fast, failed
 * or network error. onReply and onFailure do the sorting, and the virtual notify methods do the
 * delivery, here to refreshAuthCodeDelegate. A successful refresh also changes the shared request
 * state, because the login that follows must send the key belonging to the new picture.
 */
#include "src/login-protocol/UQLoginService0x2x7.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x2x7::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x2x7::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x8);
    // Unlike the login, the refresh pushes 0x12 without looking at whether a key is held.
    encoder.pushTLV(0x12);
}

void UQLoginService0x2x7::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    if (status == 0) {
        // The key is stored before the picture is announced, so a login sent straight from the
        // delegate already carries the new key. It is stored even when the reply has no picture.
        update([&reply](UQLoginTLVInfo& info) { info.setEncryptKey(reply.encryptKey()); });
        if (!reply.picData().isEmpty()) {
            notifySuccess(client, reply.encryptKey(), reply.picData());
        }
    } else if (status == 17 || status == 18) {
        // Both codes count as asking too often here, and the number is dropped. The account login
        // reads them differently: there 17 is a captcha answer and 18 alone means too fast.
        notifyTooFast(client, reply.errorMessage());
    } else {
        notifyFailed(client, status, reply.errorMessage());
    }
}

void UQLoginService0x2x7::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notifyError(client, error);
}

void UQLoginService0x2x7::notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                                        const QString& encryptKey,
                                        const QByteArray& picData) const {
    // The lambda copies the key and the bytes, so it does not depend on the reply still being
    // alive when it runs.
    notify(client, &UQLoginClientService::refreshAuthCodeDelegate,
           [encryptKey, picData](UQLoginRefreshAuthCodeProtocol& delegate) {
               delegate.onRefreshAuthCodeSuccessWithEncryptKey(encryptKey, picData);
           });
}

void UQLoginService0x2x7::notifyTooFast(const std::shared_ptr<UQLoginClientService>& client,
                                        const QString& message) const {
    notify(client, &UQLoginClientService::refreshAuthCodeDelegate,
           [message](UQLoginRefreshAuthCodeProtocol& delegate) {
               delegate.refreshRequestAuthCodeTooFast(message);
           });
}

void UQLoginService0x2x7::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message) const {
    notify(client, &UQLoginClientService::refreshAuthCodeDelegate,
           [status, message](UQLoginRefreshAuthCodeProtocol& delegate) {
               delegate.onRefreshAuthCodeFailed(status, message);
           });
}

void UQLoginService0x2x7::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::refreshAuthCodeDelegate,
           [error](UQLoginRefreshAuthCodeProtocol& delegate) {
               delegate.onRefreshAuthCodeError(error);
           });
}
