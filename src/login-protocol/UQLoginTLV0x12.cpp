/*
 * Writes the captcha key, then either the counted answer or a counted one-character marker;
 * refresh_ must pick the same branch in the encoder and in the length.
 */
#include "src/login-protocol/UQLoginTLV0x12.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x12::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setEncryptKey(info.encryptKey());
    setAuthCode(info.authCode());
    refresh_ = info.refreshAuthCode();
    authCodeChar_ = kRefreshChar;
    authCodeCharLen_ = kRefreshCharLen;
}

qint32 UQLoginTLV0x12::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    if (beginEncoding(buffer) != kDone) {
        return kRefused;
    }
    pushCounted(buffer, encryptKey_);
    if (refresh_) {
        buffer.pushInt16(authCodeCharLen_);
        buffer.pushByte(static_cast<quint8>(authCodeChar_));
    } else {
        pushCounted(buffer, authCode_);
    }
    return kDone;
}

quint64 UQLoginTLV0x12::getTLVLength() const {
    // With an 8-byte key, a refresh takes 2 + 8 + 2 + 1 = 13 bytes and a 4-byte answer 2 + 8 + 2 +
    // 4 = 16.
    return refresh_ ? 5 + encryptKey_.size() : 4 + encryptKey_.size() + authCode_.size();
}
