/*
 * Sends a four-byte elapsed time and then a one-byte reply code, both taken from the login info,
 * which together make up the five bytes of kValueLength.
 */
#include "src/login-protocol/UQLoginTLV0x13.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x13::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    elapsedTime_ = info.elapsedTime();
    replyCode_ = info.replyCode();
}

qint32 UQLoginTLV0x13::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    beginEncoding(buffer); // a fixed-width value always fits its length word
    buffer.pushInt32(elapsedTime_);
    buffer.pushByte(replyCode_);
    return kDone;
}
