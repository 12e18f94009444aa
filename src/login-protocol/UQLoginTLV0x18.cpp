/*
 * Sends the account from the login info as the whole value, so the length is just its byte count.
 */
#include "src/login-protocol/UQLoginTLV0x18.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x18::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setAccount(info.account());
}

qint32 UQLoginTLV0x18::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, account_.bytes());
}

quint64 UQLoginTLV0x18::getTLVLength() const {
    return account_.size();
}
