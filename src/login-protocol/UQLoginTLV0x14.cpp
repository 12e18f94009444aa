/*
 * Takes the report type from the login info and writes it as a single byte, the one byte that
 * kValueLength declares.
 */
#include "src/login-protocol/UQLoginTLV0x14.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x14::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    reportType_ = info.reportType();
}

qint32 UQLoginTLV0x14::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    beginEncoding(buffer); // a fixed-width value always fits its length word
    buffer.pushByte(reportType_);
    return kDone;
}
