/*
 * Sends wxCode from the login info as the whole value, so the length is simply the text's byte
 * count.
 */
#include "src/login-protocol/UQLoginTLV0x1c.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x1c::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setCode(info.wxCode());
}

qint32 UQLoginTLV0x1c::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, code_.bytes());
}

quint64 UQLoginTLV0x1c::getTLVLength() const {
    return code_.size();
}
