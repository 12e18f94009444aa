#pragma once
// A read cursor over a login-protocol buffer for the decoders of the header and the typed
// fields: each read takes its bytes at the cursor and moves on; the first read that would
// leave the buffer (or an inner count below 0) marks the cursor failed, and every read after
// that gives an empty value, so a decoder reads its whole layout and checks once at the end.

#include "src/login-protocol/UQLoginByteBuffer.h"

class UQLoginTLVReader {
public:
    UQLoginTLVReader(const UQLoginByteBuffer& buffer, quint64 loc)
        : buffer_(buffer)
        , loc_(loc) {}

    bool ok() const { return ok_; }
    quint64 loc() const { return loc_; }

    quint8 byte();
    qint16 int16();
    qint32 int32();
    qint64 int64();
    // `count` raw bytes.
    QByteArray bytes(qint64 count);
    // An int16 count followed by that many bytes; a negative count fails the cursor.
    QByteArray countedBytes();

private:
    bool take(quint64 width);

    const UQLoginByteBuffer& buffer_;
    quint64 loc_;
    bool ok_ = true;
};
