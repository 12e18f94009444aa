/*
 * Carries one text both ways: the login info's appToH5Url is encoded as the whole value, and a
 * decoded value takes its place and goes to the response record.
 */
#include "src/login-protocol/UQLoginTLV0x17.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x17::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setUrl(info.appToH5Url());
}

qint32 UQLoginTLV0x17::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    return encodeValue(buffer, url_.bytes());
}

qint32 UQLoginTLV0x17::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    // On any other result url_ keeps its earlier text.
    if (result == kDone) {
        url_.setBytes(value);
    }
    return result;
}

void UQLoginTLV0x17::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setAppToH5Url(url());
}

quint64 UQLoginTLV0x17::getTLVLength() const {
    return url_.size();
}
