/*
 * Sends the account login and turns the status of the answer into calls on the client's
 * verificationDelegate. serviceWithService starts the request, encodeTLVS picks its fields, and
 * onReply first takes out the risk range and then switches on the remaining codes. The request
 * state links one attempt to the next: a captcha answer leaves its encrypt key there, and the
 * following encodeTLVS sends field 0x12 because of it.
 */
#include "src/login-protocol/UQLoginService0x2x6.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x2x6::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x2x6::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x2);
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    // Field 0x12 belongs to a login that follows a captcha. The key is put into the request state
    // by the captcha statuses below or by the refresh in UQLoginService0x2x7, so a login with no
    // such key goes out with three fields.
    if (!encoder.tlvInfo().encryptKey().isEmpty()) {
        encoder.pushTLV(0x12);
    }
}

void UQLoginService0x2x6::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    const QString message = reply.errorMessage();
    // Both ends count: 128 and 143 are risk answers, while 127 and 144 go on to the switch and end
    // in its default.
    if (status >= kFirstRiskStatus && status <= kLastRiskStatus) {
        showPicture(client, reply);
        // The risk call needs both the token, from which the phone text is made, and the page
        // address; the picture above is handed over without regard to them.
        if (!reply.token().isEmpty() && !reply.welcomeUrl().isEmpty()) {
            notify(client, &UQLoginClientService::verificationDelegate,
                   [phone = tokenText(reply), url = reply.welcomeUrl(), message,
                    status](UQLoginVerificationProtocol& delegate) {
                       delegate.verificationRiskWithBindedPhone(phone, url, message,
                                                                quint64(status));
                   });
        }
        return;
    }
    switch (status) {
    case 0:
        // The login is stored before the delegate is told, so a delegate that reads the login
        // state on success finds it in place.
        storeLogin(reply, LoginOwner::Account);
        notify(client, &UQLoginClientService::verificationDelegate,
               [](UQLoginVerificationProtocol& delegate) { delegate.onVerificationSuccess(); });
        return;
    case 6:
    case 7:
    case 15:
    case 17:
    case 100:
        // The key replaces the one of the previous captcha, and an empty key makes the next
        // encodeTLVS leave out 0x12. The lambda holds the reply by reference, so it has to run
        // before onReply returns; the notify lambdas carry copies instead.
        update([&reply](UQLoginTLVInfo& info) { info.setEncryptKey(reply.encryptKey()); });
        showPicture(client, reply);
        // Without a message the picture is the whole answer, and no failure is reported for it.
        if (!message.isEmpty()) {
            notify(client, &UQLoginClientService::verificationDelegate,
                   [status, message](UQLoginVerificationProtocol& delegate) {
                       delegate.onVerificationFailed(status, message);
                   });
        }
        return;
    case 8:
        notify(client, &UQLoginClientService::verificationDelegate,
               [limitTime = reply.limitTime(), message](UQLoginVerificationProtocol& delegate) {
                   delegate.verificationLimitTime(limitTime, message);
               });
        return;
    case 18:
        notify(client, &UQLoginClientService::verificationDelegate,
               [message](UQLoginVerificationProtocol& delegate) {
                   delegate.verificaitonRequestAuthCodeTooFast(message);
               });
        return;
    case 103:
        showPicture(client, reply);
        notify(client, &UQLoginClientService::verificationDelegate,
               [url = reply.welcomeUrl(), message](UQLoginVerificationProtocol& delegate) {
                   delegate.verificationAccountLockedFindbackPwd(url, message);
               });
        return;
    // Other codes, say 9, are reported as failures with their number, even when the message is
    // empty.
    default:
        notify(client, &UQLoginClientService::verificationDelegate,
               [status, message](UQLoginVerificationProtocol& delegate) {
                   delegate.onVerificationFailed(status, message);
               });
    }
}

void UQLoginService0x2x6::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::verificationDelegate,
           [error](UQLoginVerificationProtocol& delegate) { delegate.onVerificationError(error); });
}

void UQLoginService0x2x6::showPicture(const std::shared_ptr<UQLoginClientService>& client,
                                      const UQLoginResponseInfo& reply) {
    // Callers need not check for a picture first: a reply without one causes no delegate call.
    if (reply.picData().isEmpty()) {
        return;
    }
    notify(client, &UQLoginClientService::verificationDelegate,
           [picData = reply.picData(), key = reply.encryptKey(),
            status = qint32(reply.status())](UQLoginVerificationProtocol& delegate) {
               delegate.showVerificationPicData(picData, key, status);
           });
}
