/*
 * Builds a message in one buffer. The order is pushHeader, then pushTLV for each field, then
 * finishWithCommand, because the header words are patched at fixed offsets and the length is known
 * only at the end.
 */
#include "src/login-protocol/UQLoginTLVEncoder.h"

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVFactory.h"
#include "src/login-protocol/UQLoginTLVHeader.h"

UQLoginTLVEncoder::UQLoginTLVEncoder(const UQLoginTLVInfo& tlvInfo)
    : tlvInfo_(tlvInfo) {}

void UQLoginTLVEncoder::pushHeader() {
    const auto header = UQLoginTLVFactory::tlvHeader();
    header->fillHeaderWithTLVInfo(tlvInfo_);
    header->encodeWithBuffer(buffer_);
}

qint32 UQLoginTLVEncoder::pushTLV(qint16 type) {
    const auto field = UQLoginTLVFactory::tlvWithType(type);
    if (!field) {
        return UQLoginTLVProtocol::kDone;
    }
    field->fillTLVWithTLVInfo(tlvInfo_);
    const qint32 result = field->encodeWithBuffer(buffer_);
    if (result != UQLoginTLVProtocol::kDone) {
        // Never reset, so one refused field blocks finishWithCommand even if later fields are
        // appended.
        failed_ = true;
    }
    return result;
}

bool UQLoginTLVEncoder::finishWithCommand(qint16 mainCmd, qint16 subCmd) {
    const quint64 length = getLength();
    // A message with a header and no fields passes, since its length equals kHeaderLength.
    if (failed_ || length < UQLoginTLVHeader::kHeaderLength || length > kMaxMessageLength) {
        return false;
    }
    return buffer_.replaceWithInt16(static_cast<qint16>(length), UQLoginTLVHeader::kLenOffset) &&
           buffer_.replaceWithInt16(mainCmd, UQLoginTLVHeader::kMainCmdOffset) &&
           buffer_.replaceWithInt16(subCmd, UQLoginTLVHeader::kSubCmdOffset);
}
