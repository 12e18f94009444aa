/*
 * Decodes a counted text and a kind byte, then passes them to the response record as user info and
 * union type.
 */
#include "src/login-protocol/UQLoginTLV0x21.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0x21::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout says where each item ends
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const QByteArray value = reader.countedBytes();
    const auto kind = static_cast<qint8>(reader.byte());
    if (!reader.ok()) {
        return kRefused;
    }
    // Both members are set after the check, so text and kind stay a matching pair.
    nvalue_.setBytes(value);
    ntype_ = kind;
    return kDone;
}

void UQLoginTLV0x21::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setUserInfo(nvalue());
    record.setUnionType(ntype_);
}

quint64 UQLoginTLV0x21::getTLVLength() const {
    // A 2-byte count and the kind byte: a 20-byte text gives 23.
    return 3 + nvalue_.size();
}
