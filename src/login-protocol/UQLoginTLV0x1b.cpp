/*
 * Decodes a four-byte expiry time from a reply and passes it to the response record unchanged.
 */
#include "src/login-protocol/UQLoginTLV0x1b.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0x1b::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout is fixed
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const qint32 messagePwdExpireTime = reader.int32();
    if (!reader.ok()) {
        return kRefused;
    }
    // Stored only once the reader reports success, so a bad frame or a refused read leaves the
    // earlier time in place.
    messagePwdExpireTime_ = messagePwdExpireTime;
    return kDone;
}

void UQLoginTLV0x1b::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setMessagePwdExpireTime(messagePwdExpireTime_);
}
