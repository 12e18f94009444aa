/*
 * Runs a login whose answer may ask for a captcha, and reports to verifyDelegate. The request goes
 * to the login URL, onReply sorts the answer by status into success, captcha, time limit, too-fast
 * and plain failure, and onFailure passes on a NetError. An encrypt key from a captcha answer is
 * put into the TLV info, the kind of state encodeTLVS consults.
 */
#include "src/login-protocol/UQLoginService0x2x5.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x2x5::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x2x5::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x2);
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    // Without an encrypt key the request is just the three fields above.
    if (!encoder.tlvInfo().encryptKey().isEmpty()) {
        encoder.pushTLV(0x12);
    }
}

void UQLoginService0x2x5::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    const QString message = reply.errorMessage();
    switch (status) {
    case 0:
        storeLogin(reply, LoginOwner::Account);
        notify(client, &UQLoginClientService::verifyDelegate,
               [](UQLoginVerifyProtocol& delegate) { delegate.onVerifySuccess(); });
        return;
    case 6:
    case 7:
    case 15:
    case 17:
        // The key is replaced even when the reply carries none, which leaves it empty. It is
        // updated before the delegate is told of the new picture.
        update([&reply](UQLoginTLVInfo& info) { info.setEncryptKey(reply.encryptKey()); });
        // The two tests are independent: a reply with picture and text triggers both callbacks,
        // picture first, and one with neither triggers none.
        if (!reply.picData().isEmpty()) {
            notify(client, &UQLoginClientService::verifyDelegate,
                   [picData = reply.picData(), key = reply.encryptKey(),
                    status](UQLoginVerifyProtocol& delegate) {
                       delegate.showVerifyPicData(picData, key, status);
                   });
        }
        if (!message.isEmpty()) {
            notify(client, &UQLoginClientService::verifyDelegate,
                   [status, message](UQLoginVerifyProtocol& delegate) {
                       delegate.onVerifyFailed(status, message);
                   });
        }
        return;
    // Statuses 8 and 18 leave the encrypt key as it was.
    case 8:
        notify(client, &UQLoginClientService::verifyDelegate,
               [limitTime = reply.limitTime(), message](UQLoginVerifyProtocol& delegate) {
                   delegate.verifyLimitTime(limitTime, message);
               });
        return;
    case 18:
        notify(client, &UQLoginClientService::verifyDelegate,
               [message](UQLoginVerifyProtocol& delegate) {
                   delegate.verifyRequestAuthCodeTooFast(message);
               });
        return;
    // Any other status, such as 1, is reported even when its message is empty, unlike the captcha
    // group above.
    default:
        notify(client, &UQLoginClientService::verifyDelegate,
               [status, message](UQLoginVerifyProtocol& delegate) {
                   delegate.onVerifyFailed(status, message);
               });
    }
}

void UQLoginService0x2x5::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::verifyDelegate,
           [error](UQLoginVerifyProtocol& delegate) { delegate.onVerifyError(error); });
}
