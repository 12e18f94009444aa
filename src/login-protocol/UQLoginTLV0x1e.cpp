/*
 * Decodes the whole value as a URL text, keeps the old text when decoding fails, and hands the
 * result to the record as its welcome URL.
 */
#include "src/login-protocol/UQLoginTLV0x1e.h"

#include "src/login-protocol/UQLoginResponseInfo.h"

qint32 UQLoginTLV0x1e::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    if (result == kDone) {
        url_.setBytes(value);
    }
    return result;
}

void UQLoginTLV0x1e::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setWelcomeUrl(url());
}

quint64 UQLoginTLV0x1e::getTLVLength() const {
    return url_.size();
}
