/*
 * Sends two counted texts, the access token first and then the open id.
 */
#include "src/login-protocol/UQLoginTLV0x20.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x20::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setAccessToken(info.qqAccessToken());
    setOpenID(info.qqOpenID());
}

qint32 UQLoginTLV0x20::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    if (beginEncoding(buffer) != kDone) {
        return kRefused;
    }
    pushCounted(buffer, accessToken_);
    pushCounted(buffer, openID_);
    return kDone;
}

// With a 32-byte token and a 32-byte open id the length is 2 + 32 + 2 + 32 = 68.
quint64 UQLoginTLV0x20::getTLVLength() const {
    return 4 + accessToken_.size() + openID_.size();
}
