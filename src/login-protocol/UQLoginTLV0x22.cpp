/*
 * Decodes a one-byte QR code type followed by a four-byte size, and gives only the type to the
 * response record.
 */
#include "src/login-protocol/UQLoginTLV0x22.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0x22::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout is fixed
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const quint8 typeOfUsingQrCode = reader.byte();
    // Must be read although the record ignores it: it is part of the five-byte layout, and a
    // failure here refuses the type too.
    const qint32 size = reader.int32();
    if (!reader.ok()) {
        return kRefused;
    }
    typeOfUsingQrCode_ = typeOfUsingQrCode;
    size_ = size;
    return kDone;
}

void UQLoginTLV0x22::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setType(typeOfUsingQrCode_);
}
