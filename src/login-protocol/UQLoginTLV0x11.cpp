/*
 * Holds one token in two forms, text to send and raw bytes received; the setter called last
 * decides, through received_, which of the two getTLVLength measures.
 */
#include "src/login-protocol/UQLoginTLV0x11.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x11::setTokenStr(const QString& value) {
    tokenStr_.setText(value);
    received_ = false;
}

void UQLoginTLV0x11::setToken(const QByteArray& value) {
    token_ = value;
    received_ = true;
}

void UQLoginTLV0x11::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setTokenStr(info.token());
}

qint32 UQLoginTLV0x11::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, tokenStr_.bytes());
}

qint32 UQLoginTLV0x11::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    // A failed decode leaves the earlier token and received_ as they were.
    if (result == kDone) {
        setToken(value);
    }
    return result;
}

void UQLoginTLV0x11::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setToken(token_);
}

quint64 UQLoginTLV0x11::getTLVLength() const {
    // After a 16-byte token is decoded this gives 16, even if tokenStr_ still holds text.
    return received_ ? static_cast<quint64>(token_.size()) : tokenStr_.size();
}
