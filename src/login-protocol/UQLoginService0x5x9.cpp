/*
 * Sends the results of UQLoginService0x5x8's exchange to qqLoginDelegate and puts 0x20 in the
 * request instead of 0x1c. Starting the request, sorting the status and storing are inherited, so
 * by the time notifySuccess or notifyFailed is called here, the base has done its storing.
 */
#include "src/login-protocol/UQLoginService0x5x9.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

// Replaces the inherited list rather than extending it; a TLV added to the base would have to be
// added here too.
void UQLoginService0x5x9::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x20);
}

void UQLoginService0x5x9::notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                                        const QString& userInfo, qint32 type) const {
    notify(client, &UQLoginClientService::qqLoginDelegate,
           [userInfo, type](UQLoginQQLoginProtocol& delegate) {
               delegate.onQQLoginSuccess(userInfo, type);
           });
}

void UQLoginService0x5x9::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message) const {
    notify(client, &UQLoginClientService::qqLoginDelegate,
           [status, message](UQLoginQQLoginProtocol& delegate) {
               delegate.onQQLoginFailed(status, message);
           });
}

void UQLoginService0x5x9::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::qqLoginDelegate,
           [error](UQLoginQQLoginProtocol& delegate) { delegate.onQQLoginError(error); });
}
