/*
 * Routes the three possible outcomes of cancelling a QR-code login to the client's cancel
 * delegate, overriding the hooks of the 7/3 command. Each override goes through notify(), so the
 * callback runs later on the main queue and is dropped when no delegate is set by then.
 */
#include "src/login-protocol/UQLoginService0x7x6.h"

#include "src/login-protocol/UQLoginClientService.h"

void UQLoginService0x7x6::notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                                        const UQLoginResponseInfo& /*reply*/) const {
    notify(
        client, &UQLoginClientService::qrCodeCancelLoginDelegate,
        [](UQLoginQRCodeCancelLoginProtocol& delegate) { delegate.onQRCodeCancelLoginSuccess(); });
}

void UQLoginService0x7x6::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message, const QString& tips,
                                       quint8 type) const {
    // The values are captured by copy because the references passed in may be gone when the main
    // queue runs this.
    notify(client, &UQLoginClientService::qrCodeCancelLoginDelegate,
           [status, message, tips, type](UQLoginQRCodeCancelLoginProtocol& delegate) {
               delegate.onQRCodeCancelLoginFailed(status, message, tips, type);
           });
}

void UQLoginService0x7x6::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::qrCodeCancelLoginDelegate,
           [error](UQLoginQRCodeCancelLoginProtocol& delegate) {
               delegate.onQRCodeCancelLoginError(error);
           });
}
