/*
 * Tells the server of the logout and then clears the ticket and pin from the request state.
 * onReply and onFailure do the same thing and no delegate is called, so being offline does not
 * keep the user logged in here.
 */
#include "src/login-protocol/UQLoginService0x3x3.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x3x3::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x3x3::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x10);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0xa);
}

void UQLoginService0x3x3::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    forgetTicket();
}

void UQLoginService0x3x3::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    forgetTicket();
}

void UQLoginService0x3x3::forgetTicket() const {
    // Ticket and pin go in a single update, so they are dropped together. Calling this again
    // changes nothing further.
    update([](UQLoginTLVInfo& info) {
        info.setTgtA2(QByteArray());
        info.setPin(QString());
    });
}
