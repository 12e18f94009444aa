/*
 * Logs in through an outside account and sorts the reply by status. onReply first takes out the
 * risk range, then switches on the remaining statuses: success, a jump to binding, a captcha or a
 * failure. Ordinary results leave through the virtual notify methods, so a subclass can send them
 * to another delegate and keep this sorting; risk and captcha callbacks go straight to
 * verificationDelegate and cannot be redirected that way. Login and tokens are stored before the
 * matching notification.
 */
#include "src/login-protocol/UQLoginService0x5x1.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginService0x2x6.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x5x1::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x5x1::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x1c);
}

void UQLoginService0x5x1::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    const QString message = reply.errorMessage();
    // Both ends of the range are included. The test comes before the switch, so a status inside
    // the range does not reach a case below, even if the numbers match.
    if (status >= UQLoginService0x2x6::kFirstRiskStatus &&
        status <= UQLoginService0x2x6::kLastRiskStatus) {
        UQLoginService0x2x6::showPicture(client, reply);
        // The risk callback needs both token and address; if one of them is empty, just the
        // picture step above runs.
        if (!reply.token().isEmpty() && !reply.welcomeUrl().isEmpty()) {
            notify(client, &UQLoginClientService::verificationDelegate,
                   [token = tokenText(reply), url = reply.welcomeUrl(), message,
                    status](UQLoginVerificationProtocol& delegate) {
                       delegate.verificationRiskWithBindedPhone(token, url, message,
                                                                quint64(status));
                   });
        }
        return;
    }
    switch (status) {
    case 0:
        storeLogin(reply, LoginOwner::OutsideAccount);
        storeTokens(reply, true);
        notifySuccess(client);
        return;
    // 35 and 37 store nothing: token and address go to the delegate, which has to carry the
    // binding on from there.
    case 35:
    case 37:
        notifyJumpBind(client, tokenText(reply), reply.welcomeUrl());
        return;
    case kCaptchaStatus:
        // update must run this lambda before it returns, as reply is captured by reference. For
        // status 100 with an empty message, the key is stored and showPicture is called, but
        // onVerificationFailed is not.
        update([&reply](UQLoginTLVInfo& info) { info.setEncryptKey(reply.encryptKey()); });
        UQLoginService0x2x6::showPicture(client, reply);
        if (!message.isEmpty()) {
            notify(client, &UQLoginClientService::verificationDelegate,
                   [status, message](UQLoginVerificationProtocol& delegate) {
                       delegate.onVerificationFailed(status, message);
                   });
        }
        return;
    // 34 and 36 are failures whose tokens are still stored, with false as the flag where status 0
    // passes true. The delegate then gets the same failure callback as in the default case.
    case 34:
    case 36:
        storeTokens(reply, false);
        notifyFailed(client, status, message);
        return;
    default:
        notifyFailed(client, status, message);
    }
}

void UQLoginService0x5x1::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notifyError(client, error);
}

void UQLoginService0x5x1::notifySuccess(const std::shared_ptr<UQLoginClientService>& client) const {
    notify(client, &UQLoginClientService::qvwxLoginDelegate,
           [](UQLoginQVWXLoginProtocol& delegate) { delegate.onQVWXLoginSuccess(); });
}

void UQLoginService0x5x1::notifyJumpBind(const std::shared_ptr<UQLoginClientService>& client,
                                         const QString& token, const QString& url) const {
    notify(
        client, &UQLoginClientService::qvwxLoginDelegate,
        [token, url](UQLoginQVWXLoginProtocol& delegate) { delegate.onQVWXJumpBind(token, url); });
}

void UQLoginService0x5x1::notifyFailed(const std::shared_ptr<UQLoginClientService>& client,
                                       qint32 status, const QString& message) const {
    notify(client, &UQLoginClientService::qvwxLoginDelegate,
           [status, message](UQLoginQVWXLoginProtocol& delegate) {
               delegate.onQVWXLoginFailed(status, message);
           });
}

void UQLoginService0x5x1::notifyError(const std::shared_ptr<UQLoginClientService>& client,
                                      const NetError& error) const {
    notify(client, &UQLoginClientService::qvwxLoginDelegate,
           [error](UQLoginQVWXLoginProtocol& delegate) { delegate.onQVWXLoginError(error); });
}
