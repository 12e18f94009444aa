/*
 * Runs the quick login: the request goes to the login URL with the fields encodeTLVS pushes, and
 * its outcome reaches quickLoginDelegate. onReply splits answers by status, 0 being success, while
 * onFailure passes on a NetError.
 */
#include "src/login-protocol/UQLoginService0x2x4.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x2x4::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x2x4::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x2);
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    // Field 0x12 goes out only while the TLV info holds an encrypt key.
    if (!encoder.tlvInfo().encryptKey().isEmpty()) {
        encoder.pushTLV(0x12);
    }
}

void UQLoginService0x2x4::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() == 0) {
        // Stored ahead of the notification, so the login is handed over for storing before success
        // is announced.
        storeLogin(reply, LoginOwner::Account);
        notify(client, &UQLoginClientService::quickLoginDelegate,
               [](UQLoginQuickLoginProtocol& delegate) { delegate.onQuickLoginSuccess(); });
        return;
    }
    notify(client, &UQLoginClientService::quickLoginDelegate,
           [status = qint32(reply.status()),
            message = reply.errorMessage()](UQLoginQuickLoginProtocol& delegate) {
               delegate.onQuickLoginFailed(status, message);
           });
}

void UQLoginService0x2x4::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::quickLoginDelegate,
           [error](UQLoginQuickLoginProtocol& delegate) { delegate.onQuickLoginError(error); });
}
