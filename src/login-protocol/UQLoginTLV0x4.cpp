/*
 * Copies the device values from the request state, then writes the numbers as hexadecimal
 * characters with the GUID bytes after them.
 */
#include "src/login-protocol/UQLoginTLV0x4.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x4::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    guidVersion_ = info.guidVersion();
    terminalType_ = info.terminalType();
    osVersion_ = info.osVer();
    setGuid(info.guid());
}

qint32 UQLoginTLV0x4::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    if (beginEncoding(buffer) != kDone) {
        return kRefused;
    }
    // The numbers are collected apart because toHex doubles them: 2 + 2 + 4 + 2 = 10 bytes become
    // the 20 characters of kHexLength.
    UQLoginByteBuffer numbers;
    numbers.pushInt16(guidVersion_);
    numbers.pushInt16(terminalType_);
    numbers.pushInt32(osVersion_);
    numbers.pushInt16(guid_.count());
    buffer.pushData(numbers.getBuffer().toHex());
    buffer.pushData(guid_.bytes());
    return kDone;
}

quint64 UQLoginTLV0x4::getTLVLength() const {
    return kHexLength + guid_.size();
}
