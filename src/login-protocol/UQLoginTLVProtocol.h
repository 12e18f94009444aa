#pragma once
// What the message header and every typed field share: they append themselves to a buffer
// and read themselves from a position of one.

#include <QtCore/QtGlobal>

class UQLoginByteBuffer;

class UQLoginTLVProtocol {
public:
    // Results of the two operations.
    static constexpr qint32 kDone = 0;
    // Decoding only: the position is at or past the end of the buffer; nothing was read.
    static constexpr qint32 kAtEnd = 1;
    // Decoding: the object's bytes reach past the end of the buffer, or an inner count is
    // negative. Encoding: a value too long for its 16-bit length word; nothing was appended.
    static constexpr qint32 kRefused = -1;

    virtual ~UQLoginTLVProtocol() = default;

    // Appends the object's bytes at the end of `buffer`.
    virtual qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) = 0;
    // Reads the object from `atLoc` without changing the buffer.
    virtual qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) = 0;
};
