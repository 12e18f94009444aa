/*
 * Fills, writes and reads the fixed block at the front of a message. Encoding and decoding must
 * keep the same order and widths, which add up to 2 + 8 + 4 + 4 + 4 + 2 + 2 + 2 + 2 + 1 = 31
 * bytes.
 */
#include "src/login-protocol/UQLoginTLVHeader.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

void UQLoginTLVHeader::fillHeaderWithTLVInfo(const UQLoginTLVInfo& info) {
    // Length and commands stay 0 until the encoder's finishWithCommand overwrites them in the
    // buffer.
    len_ = 0;
    uid_ = info.uid();
    partion_ = info.partion();
    seq_ = info.seq();
    clientIP_ = info.clientIP();
    mainCmd_ = 0;
    subCmd_ = 0;
    appID_ = info.appID();
    version_ = info.headerVersion();
    status_ = 0;
}

qint32 UQLoginTLVHeader::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    buffer.pushInt16(len_);
    buffer.pushInt64(uid_);
    buffer.pushInt32(partion_);
    buffer.pushInt32(seq_);
    buffer.pushInt32(clientIP_);
    buffer.pushInt16(mainCmd_);
    buffer.pushInt16(subCmd_);
    buffer.pushInt16(appID_);
    buffer.pushInt16(version_);
    buffer.pushByte(status_);
    return kDone;
}

qint32 UQLoginTLVHeader::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    if (atLoc >= buffer.getLength()) {
        return kAtEnd;
    }
    UQLoginTLVReader reader(buffer, atLoc);
    // Each read advances the reader, so these statements must stay in wire order.
    const qint16 len = reader.int16();
    const qint64 uid = reader.int64();
    const qint32 partion = reader.int32();
    const qint32 seq = reader.int32();
    const qint32 clientIP = reader.int32();
    const qint16 mainCmd = reader.int16();
    const qint16 subCmd = reader.int16();
    const qint16 appID = reader.int16();
    const qint16 version = reader.int16();
    const quint8 status = reader.byte();
    // A 30-byte message lacks only the status byte, yet it is refused and no member changes.
    if (!reader.ok()) {
        return kRefused;
    }
    len_ = len;
    uid_ = uid;
    partion_ = partion;
    seq_ = seq;
    clientIP_ = clientIP;
    mainCmd_ = mainCmd;
    subCmd_ = subCmd;
    appID_ = appID;
    version_ = version;
    status_ = status;
    return kDone;
}
