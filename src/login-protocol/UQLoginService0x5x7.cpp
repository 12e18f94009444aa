/*
 * Reuses the exchange of UQLoginService0x5x1 and changes two things: the TLV list and the
 * delegate. serviceWithService, onReply and onFailure are inherited, so a status is sorted there
 * and comes back through the notify overrides here. Risk and captcha callbacks do not pass through
 * these hooks and still reach verificationDelegate.
 */
#include "src/login-protocol/UQLoginService0x5x7.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x5x7::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    // 0x20 takes the place of the base's 0x1c. The base version is not called, so 0x4 and 0x8 have
    // to be repeated.
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x20);
}

void UQLoginService0x5x7::notifySuccess(const std::shared_ptr<UQLoginClientService>& client) const {
    notify(client, &UQLoginClientService::qvqqLoginDelegate,
           [](UQLoginQVQQLoginProtocol& delegate) { delegate.onQVQQLoginSuccess(); });
}

void UQLoginService0x5x7::notifyJumpBind(const std::shared_ptr<UQLoginClientService>& client,
                                         const QString& token, const QString& url) const {
    notify(
        client, &UQLoginClientService::qvqqLoginDelegate,
        [token, url](UQLoginQVQQLoginProtocol& delegate) { delegate.onQVQQJumpBind(token, url); });
}

void UQLoginService0x5x7::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message) const {
    notify(client, &UQLoginClientService::qvqqLoginDelegate,
           [status, message](UQLoginQVQQLoginProtocol& delegate) {
               delegate.onQVQQLoginFailed(status, message);
           });
}

void UQLoginService0x5x7::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::qvqqLoginDelegate,
           [error](UQLoginQVQQLoginProtocol& delegate) { delegate.onQVQQLoginError(error); });
}
