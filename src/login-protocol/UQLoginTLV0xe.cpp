/*
 * Reads two int32 intervals behind the type and length words and copies them to the reply record.
 */
#include "src/login-protocol/UQLoginTLV0xe.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0xe::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout is fixed
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    const qint32 refreshInterval = reader.int32();
    const qint32 expiredInterval = reader.int32();
    // One check covers both reads. The members are assigned only after it, so a value cut off
    // after the first interval changes neither of them.
    if (!reader.ok()) {
        return kRefused;
    }
    refreshInterval_ = refreshInterval;
    expiredInterval_ = expiredInterval;
    return kDone;
}

void UQLoginTLV0xe::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setRefreshInterval(refreshInterval_);
    record.setExpiredInterval(expiredInterval_);
}
