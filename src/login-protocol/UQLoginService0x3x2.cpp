/*
 * Renews the login ticket and spreads the new one over the places that keep it: the request state,
 * the a2Info record, and the keychain. onReply does this in one pass through tlvInfo()->with and
 * only then tells refreshTGTDelegate. A refused or failed renewal changes none of these, so the
 * old ticket stays in use.
 */
#include "src/login-protocol/UQLoginService0x3x2.h"

#include "platform/core/Clock.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginKeychainStore.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x3x2::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x3x2::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x10);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0xa);
}

void UQLoginService0x3x2::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    if (reply.status() != 0) {
        notify(client, &UQLoginClientService::refreshTGTDelegate,
               [status = qint32(reply.status()),
                message = reply.errorMessage()](UQLoginRefreshTGTProtocol& delegate) {
                   delegate.onRefreshTGTFailed(status, message);
               });
        return;
    }
    tlvInfo()->with([&reply](UQLoginClientState::Values& values) {
        // The clock is read once, so the record in memory and the saved account carry the same
        // creation time, from which the expiry and refresh intervals can be counted.
        const QDateTime created = platform::Clock::current().now();
        // Dropping the captcha key means that a later login leaves out field 0x12 until a new
        // captcha answer brings a key.
        values.tlvInfo.setEncryptKey(QString());
        values.tlvInfo.setTgtA2(reply.tgtA2());
        // The pin the renewal went out with stays.
        values.a2Info.setPin(values.tlvInfo.pin());
        values.a2Info.setA2(reply.tgtA2());
        values.a2Info.setA2CreateTime(created);
        values.a2Info.setA2ExpiredInterval(reply.expiredInterval());
        values.a2Info.setA2RefreshInterval(reply.refreshInterval());
        UQLoginKeychainStore::saveAccount(QString(), QString(), QString(), reply.tgtA2(), created,
                                          reply.expiredInterval(), reply.refreshInterval());
        // The new helper is made after the save; made earlier, it could be older than the account
        // just written.
        values.keychainHelper = std::make_shared<const UQLoginKeychainHelper>();
    });
    // The delegate is called outside the with block, when state and keychain both hold the new
    // ticket.
    notify(client, &UQLoginClientService::refreshTGTDelegate,
           [](UQLoginRefreshTGTProtocol& delegate) { delegate.onRefreshTGTSuccess(); });
}

void UQLoginService0x3x2::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::refreshTGTDelegate,
           [error](UQLoginRefreshTGTProtocol& delegate) { delegate.onRefreshTGTError(error); });
}
