/*
 * Sends the ticket from the request state and reads it back from a reply, leaving the framing to
 * encodeValue and decodeValue.
 */
#include "src/login-protocol/UQLoginTLV0xa.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0xa::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setTgtA2(info.tgtA2());
}

qint32 UQLoginTLV0xa::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, tgtA2_);
}

qint32 UQLoginTLV0xa::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    // The ticket is replaced only after a complete read, so a refused field leaves the earlier one
    // in place.
    if (result == kDone) {
        tgtA2_ = value;
    }
    return result;
}

void UQLoginTLV0xa::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setTgtA2(tgtA2());
}

quint64 UQLoginTLV0xa::getTLVLength() const {
    return static_cast<quint64>(tgtA2_.size());
}
