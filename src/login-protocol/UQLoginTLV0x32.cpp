/*
 * Decodes the field's one text through decodeValue, keeps the earlier text unless the result is
 * kDone, and hands the text to the reply record.
 */
#include "src/login-protocol/UQLoginTLV0x32.h"

#include "src/login-protocol/UQLoginResponseInfo.h"

qint32 UQLoginTLV0x32::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    QByteArray value;
    const qint32 result = decodeValue(buffer, atLoc, value);
    if (result == kDone) {
        buttionTips_.setBytes(value);
    }
    return result;
}

void UQLoginTLV0x32::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setButtionTips(buttionTips());
}

quint64 UQLoginTLV0x32::getTLVLength() const {
    return buttionTips_.size();
}
