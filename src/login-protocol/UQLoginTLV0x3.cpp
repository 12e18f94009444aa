/*
 * Decodes an error reply of two int16 numbers and two counted texts, then passes the numbers and
 * the user's text to the response record.
 */
#include "src/login-protocol/UQLoginTLV0x3.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0x3::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout says where each item ends
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const qint16 version = reader.int16();
    const qint16 code = reader.int16();
    const QByteArray internalError = reader.countedBytes();
    const QByteArray userError = reader.countedBytes();
    if (!reader.ok()) {
        return kRefused;
    }
    // Nothing is stored before the check, so a refused value cannot mix a new code with old texts.
    errorVersion_ = version;
    errorCode_ = code;
    internalError_.setBytes(internalError);
    userError_.setBytes(userError);
    return kDone;
}

void UQLoginTLV0x3::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setErrorVersion(errorVersion_);
    record.setErrorCode(errorCode_);
    record.setErrorMessage(userError());
}

quint64 UQLoginTLV0x3::getTLVLength() const {
    // Version, code and two counts take 4 * 2 = 8 bytes; texts of 10 and 6 bytes make it 24.
    return 8 + internalError_.size() + userError_.size();
}
