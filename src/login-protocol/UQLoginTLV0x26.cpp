/*
 * Decodes the whole value as one text, leaves the old text in place when decoding fails, and hands
 * the tips to the response record.
 */
#include "src/login-protocol/UQLoginTLV0x26.h"

#include "src/login-protocol/UQLoginResponseInfo.h"

qint32 UQLoginTLV0x26::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    if (result == kDone) {
        tips_.setBytes(value);
    }
    return result;
}

void UQLoginTLV0x26::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setTips(tips());
}

quint64 UQLoginTLV0x26::getTLVLength() const {
    return tips_.size();
}
