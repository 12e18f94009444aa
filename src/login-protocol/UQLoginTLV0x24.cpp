/*
 * Sends qrCodeKey from the login info as the whole value, so the length is the byte count of that
 * text.
 */
#include "src/login-protocol/UQLoginTLV0x24.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x24::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setQRCodeKey(info.qrCodeKey());
}

qint32 UQLoginTLV0x24::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, QRCodeKey_.bytes());
}

quint64 UQLoginTLV0x24::getTLVLength() const {
    return QRCodeKey_.size();
}
