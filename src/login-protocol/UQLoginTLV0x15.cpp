/*
 * Decodes a four-byte time from a reply and passes it on to the response record.
 */
#include "src/login-protocol/UQLoginTLV0x15.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0x15::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout is fixed
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const qint32 limitTime = reader.int32();
    if (!reader.ok()) {
        return kRefused;
    }
    // Assigned only after the reader's check, so a refused value leaves the previous limit time in
    // place.
    limitTime_ = limitTime;
    return kDone;
}

void UQLoginTLV0x15::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setLimitTime(limitTime_);
}
