/*
 * Fetches a token from the server and packs it with the pin and app id into one text for opening a
 * web page. onReply takes the answer apart: a nonzero status is a failure, a zero status without a
 * token is a bad reply, and otherwise makeJumpToken builds the text that goes to jumpTokenDelegate
 * with the page address. The request state is read but not changed.
 */
#include "src/login-protocol/UQLoginService0x2x9.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginError.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x2x9::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    sendForClient(service, loginURL());
}

void UQLoginService0x2x9::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x10);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0xa);
    encoder.pushTLV(0x17);
}

void UQLoginService0x2x9::onReply(const std::shared_ptr<UQLoginClientService>& client,
                                  const UQLoginResponseInfo& reply) {
    const auto status = qint32(reply.status());
    if (status != 0) {
        notify(client, &UQLoginClientService::jumpTokenDelegate,
               [status, message = reply.errorMessage()](UQLoginJumpTokenProtocol& delegate) {
                   delegate.onJumpTokenFailed(status, message);
               });
        return;
    }
    if (reply.token().isEmpty()) {
        // A success without the token opens nothing: the asker hears of a bad reply rather
        // than waiting for a token that never comes.
        notify(client, &UQLoginClientService::jumpTokenDelegate,
               [](UQLoginJumpTokenProtocol& delegate) {
                   delegate.onJumpTokenError(UQLoginError::badReply());
               });
        return;
    }
    // One copy of the state supplies both values, so pin and app id belong together. They are the
    // ones held when the answer arrives, not when the request was sent.
    const UQLoginTLVInfo info = tlvInfo()->tlvInfo();
    const QString jumpToken = makeJumpToken(info.pin(), info.appID(), reply.token());
    notify(client, &UQLoginClientService::jumpTokenDelegate,
           [jumpToken, url = reply.appToH5Url()](UQLoginJumpTokenProtocol& delegate) {
               delegate.onJumpTokenSuccess(jumpToken, url);
           });
}

void UQLoginService0x2x9::onFailure(const std::shared_ptr<UQLoginClientService>& client,
                                    const NetError& error) {
    notify(client, &UQLoginClientService::jumpTokenDelegate,
           [error](UQLoginJumpTokenProtocol& delegate) { delegate.onJumpTokenError(error); });
}

QString UQLoginService0x2x9::makeJumpToken(const QString& pin, qint16 appID,
                                           const QByteArray& token) {
    // The length written below counts UTF-8 bytes, not characters: a pin of one "é" has length 2.
    // The prefix is 16 bits and signed, so the pin, like the token, must stay within 32767 bytes
    // for it to be right.
    const QByteArray pinBytes = pin.toUtf8();
    UQLoginByteBuffer buffer;
    buffer.pushInt16(qint16(pinBytes.size()));
    buffer.pushData(pinBytes);
    // The app id has a fixed size and therefore goes in bare, without a length. With pin "abc" and
    // a two-byte token the buffer holds 2+3+2+2+2 = 11 bytes, which makes 15 Base64 characters
    // without padding.
    buffer.pushInt16(appID);
    buffer.pushInt16(qint16(token.size()));
    buffer.pushData(token);
    return UQLoginBase64::base64StringFromData(buffer.getBuffer());
}
