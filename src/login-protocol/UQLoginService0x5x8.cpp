/*
 * Sends the TLVs 0x4, 0x8 and 0x1c and sorts the reply more simply than UQLoginService0x5x1:
 * success or failure, with no separate branch for risk, captcha or binding. onReply does the
 * storing and then hands the result to virtual notify methods, which address wxLoginDelegate
 * unless a subclass overrides them.
 */
#include "src/login-protocol/UQLoginService0x5x8.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x5x8::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x5x8::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x1c);
}

void UQLoginService0x5x8::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    if (status == 0) {
        // The login is stored first, then the tokens, then the callback is made. User info and
        // union type are read from the reply here and passed as plain arguments, so an override of
        // notifySuccess needs no access to the reply.
        storeLogin(reply, LoginOwner::OutsideAccount);
        storeTokens(reply, true);
        notifySuccess(client, reply.userInfo(), reply.unionType());
        return;
    }
    // These two failures store the reply's tokens, with false as the flag, before the common
    // failure call. Status 34 stores and then reports 34; status 35 reports 35 without storing.
    if (status == 34 || status == 36) {
        storeTokens(reply, false);
    }
    notifyFailed(client, status, reply.errorMessage());
}

void UQLoginService0x5x8::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notifyError(client, error);
}

void UQLoginService0x5x8::notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                                        const QString& userInfo, qint32 type) const {
    notify(client, &UQLoginClientService::wxLoginDelegate,
           [userInfo, type](UQLoginWXLoginProtocol& delegate) {
               delegate.onWXLoginSuccess(userInfo, type);
           });
}

void UQLoginService0x5x8::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message) const {
    notify(client, &UQLoginClientService::wxLoginDelegate,
           [status, message](UQLoginWXLoginProtocol& delegate) {
               delegate.onWXLoginFailed(status, message);
           });
}

void UQLoginService0x5x8::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::wxLoginDelegate,
           [error](UQLoginWXLoginProtocol& delegate) { delegate.onWXLoginError(error); });
}
