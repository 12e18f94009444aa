#pragma once
// Reads one reply message into a reply record: the header's status and sequence number, then
// every typed field to the end of the bytes (the header's length word is not looked at).

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginResponseInfo.h"

#include <optional>

class UQLoginTLVDecoder {
public:
    // A decoder over a copy of the reply bytes, at position 0.
    explicit UQLoginTLVDecoder(const QByteArray& data);

    const UQLoginByteBuffer& buffer() const { return buffer_; }
    quint64 atLoc() const { return atLoc_; }

    // The record, or nothing when the reply is shorter than the header, carries a type that a
    // reply may not carry (request-only types, 22 and 0 included), or has a field whose value
    // or inner counts reach past the end of the bytes. A later field overwrites what an
    // earlier one of the same values set.
    std::optional<UQLoginResponseInfo> getResponseInfo();

    // Whether a reply may carry fields of this type.
    static bool acceptsType(qint16 type);

private:
    UQLoginByteBuffer buffer_;
    quint64 atLoc_ = 0;
};
