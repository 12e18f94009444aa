/*
 * Sends messagePwd from the login info as the whole value, with no count word, so the length is
 * its byte count.
 */
#include "src/login-protocol/UQLoginTLV0x1a.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x1a::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setMessagePwd(info.messagePwd());
}

qint32 UQLoginTLV0x1a::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, messagePwd_.bytes());
}

quint64 UQLoginTLV0x1a::getTLVLength() const {
    return messagePwd_.size();
}
