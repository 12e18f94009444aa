#pragma once
// Builds one request message: the header, then the typed fields a command pushes, each filled
// from the request state, then the total length and the command numbers written into the
// header.

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

class UQLoginTLVEncoder {
public:
    // The longest message: the header's length word is a signed 16-bit count.
    static constexpr quint64 kMaxMessageLength = 0x7FFF;

    // An encoder over a copy of the request state, with an empty buffer.
    explicit UQLoginTLVEncoder(const UQLoginTLVInfo& tlvInfo);

    const UQLoginTLVInfo& tlvInfo() const { return tlvInfo_; }
    UQLoginByteBuffer& buffer() { return buffer_; }
    const UQLoginByteBuffer& buffer() const { return buffer_; }

    // Appends the 31-byte header with length and commands 0.
    void pushHeader();
    // Appends the field of `type` filled from the request state; a type without a class
    // appends nothing (0). A value too long for its length word appends nothing and answers
    // UQLoginTLVProtocol::kRefused; the message is then marked failed.
    qint32 pushTLV(qint16 type);
    // Writes the total length at offset 0 and the command numbers at offsets 22 and 24. False
    // when the message has failed, has no header or is longer than its length word can say:
    // such a message must not be sent.
    bool finishWithCommand(qint16 mainCmd, qint16 subCmd);
    // Whether every field pushed so far was appended.
    bool hasFailed() const { return failed_; }

    // The buffer's bytes (not a copy).
    const QByteArray& getData() const { return buffer_.getBuffer(); }
    quint64 getLength() const { return buffer_.getLength(); }

private:
    UQLoginTLVInfo tlvInfo_;
    UQLoginByteBuffer buffer_;
    bool failed_ = false;
};
