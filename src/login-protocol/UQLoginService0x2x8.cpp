/*
 * Redirects the captcha refresh of UQLoginService0x2x7 to refreshRegisterAuthCodeDelegate.
 * Sending, the choice of fields, the sorting of statuses and the storing of the new key are
 * inherited, so a change there changes this request too. What stays here is the delivery: the four
 * overrides must cover every outcome, or the one left out would be reported to the login's
 * delegate.
 */
#include "src/login-protocol/UQLoginService0x2x8.h"

#include "src/login-protocol/UQLoginClientService.h"

void UQLoginService0x2x8::notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                                        const QString& encryptKey,
                                        const QByteArray& picData) const {
    // By now the inherited onReply has already put the same key into the request state; the
    // delegate gets its own copy along with the picture.
    notify(client, &UQLoginClientService::refreshRegisterAuthCodeDelegate,
           [encryptKey, picData](UQLoginRefreshRegisterAuthCodeProtocol& delegate) {
               delegate.onRefreshAuthCodeSuccessWithEncryptKey(encryptKey, picData);
           });
}

void UQLoginService0x2x8::notifyTooFast(const std::shared_ptr<UQLoginClientService>& client,
                                        const QString& message) const {
    notify(client, &UQLoginClientService::refreshRegisterAuthCodeDelegate,
           [message](UQLoginRefreshRegisterAuthCodeProtocol& delegate) {
               delegate.refreshRequestAuthCodeTooFast(message);
           });
}

void UQLoginService0x2x8::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message) const {
    // For example, status 5 arrives here with its message, while 17 and 18 have gone to
    // notifyTooFast.
    notify(client, &UQLoginClientService::refreshRegisterAuthCodeDelegate,
           [status, message](UQLoginRefreshRegisterAuthCodeProtocol& delegate) {
               delegate.onRefreshAuthCodeFailed(status, message);
           });
}

void UQLoginService0x2x8::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::refreshRegisterAuthCodeDelegate,
           [error](UQLoginRefreshRegisterAuthCodeProtocol& delegate) {
               delegate.onRefreshAuthCodeError(error);
           });
}
