/*
 * Walks a reply from front to back: the header first, then one field after another, with atLoc_ as
 * the shared position. Each field decodes itself, says how far it reached and writes into the
 * record; the first failure discards the whole record.
 */
#include "src/login-protocol/UQLoginTLVDecoder.h"

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVFactory.h"
#include "src/login-protocol/UQLoginTLVHeader.h"

#include <algorithm>
#include <array>

namespace {

// The types a reply may carry.
constexpr std::array<qint16, 15> kReplyTypes = {0x3,  0xa,  0xe,  0xf,  0x10, 0x11, 0x15, 0x17,
                                                0x1b, 0x1d, 0x1e, 0x21, 0x22, 0x26, 0x32};

} // namespace

UQLoginTLVDecoder::UQLoginTLVDecoder(const QByteArray& data)
    : buffer_(data) {}

bool UQLoginTLVDecoder::acceptsType(qint16 type) {
    return std::find(kReplyTypes.begin(), kReplyTypes.end(), type) != kReplyTypes.end();
}

std::optional<UQLoginResponseInfo> UQLoginTLVDecoder::getResponseInfo() {
    // Each call reads the reply from its start.
    atLoc_ = 0;
    UQLoginResponseInfo record;
    const auto header = UQLoginTLVFactory::tlvHeader();
    if (header->decodeFromBuffer(buffer_, atLoc_) != UQLoginTLVProtocol::kDone) {
        return std::nullopt;
    }
    record.setStatus(header->status());
    record.setSeq(header->seq());
    atLoc_ += UQLoginTLVHeader::getHeaderLength();

    while (atLoc_ < buffer_.getLength()) {
        // Only looks at the type word: the position stays put, because the field reads the same
        // word again when it decodes.
        const auto type = buffer_.popInt16AtLoc(atLoc_);
        if (!type || !acceptsType(*type)) {
            return std::nullopt;
        }
        const auto field = UQLoginTLVFactory::tlvWithType(*type);
        if (!field || field->decodeFromBuffer(buffer_, atLoc_) != UQLoginTLVProtocol::kDone) {
            return std::nullopt;
        }
        // The 4 covers the type and length words. getTLVLength must be asked after decoding, when
        // it reflects the value just read: an interval field at 31 moves the position to 43.
        atLoc_ += 4 + field->getTLVLength();
        field->fillResponseInfo(record);
    }
    return record;
}
