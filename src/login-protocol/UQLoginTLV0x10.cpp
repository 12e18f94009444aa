/*
 * Moves the pin between the request state, the wire bytes and the reply record, leaving the field
 * framing to the base class helpers.
 */
#include "src/login-protocol/UQLoginTLV0x10.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x10::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setPin(info.pin());
}

qint32 UQLoginTLV0x10::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, pin_.bytes());
}

qint32 UQLoginTLV0x10::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    // A failed decode leaves the pin held before unchanged, and the caller gets the helper's
    // result code.
    if (result == kDone) {
        pin_.setBytes(value);
    }
    return result;
}

void UQLoginTLV0x10::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setPin(pin());
}

quint64 UQLoginTLV0x10::getTLVLength() const {
    return pin_.size();
}
