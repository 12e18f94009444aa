/*
 * Reads two counted byte strings, key then picture, and stores both or neither before they go to
 * the reply record.
 */
#include "src/login-protocol/UQLoginTLV0xf.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0xf::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout says where each item ends
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const QByteArray key = reader.countedBytes();
    const QByteArray picture = reader.countedBytes();
    if (!reader.ok()) {
        return kRefused;
    }
    encryptKey_.setBytes(key);
    picData_ = picture;
    return kDone;
}

void UQLoginTLV0xf::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setEncryptKey(encryptKey());
    record.setPicData(picData_);
}

quint64 UQLoginTLV0xf::getTLVLength() const {
    // The 4 is the two inner int16 counts, not the field's own type and length words: a 4-byte key
    // and a 100-byte picture give 108.
    return 4 + encryptKey_.size() + static_cast<quint64>(picData_.size());
}
