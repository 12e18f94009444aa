/*
 * Sends the phone number from the login info as the whole value; the length is the byte count of
 * that text.
 */
#include "src/login-protocol/UQLoginTLV0x19.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x19::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setPhoneNumber(info.phoneNumber());
}

qint32 UQLoginTLV0x19::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, phoneNumber_.bytes());
}

quint64 UQLoginTLV0x19::getTLVLength() const {
    return phoneNumber_.size();
}
