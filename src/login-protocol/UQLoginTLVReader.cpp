/*
 * Each read asks take() for its width before moving the cursor, so a failed read leaves loc_ in
 * place and later reads give 0 or empty bytes.
 */
#include "src/login-protocol/UQLoginTLVReader.h"

bool UQLoginTLVReader::take(quint64 width) {
    // Once ok_ is false the range is not checked again, so a later, narrower read that would fit
    // cannot revive the cursor.
    if (ok_ && !buffer_.containsRange(loc_, width)) {
        ok_ = false;
    }
    return ok_;
}

quint8 UQLoginTLVReader::byte() {
    const quint64 at = loc_;
    if (!take(1)) {
        return 0;
    }
    loc_ += 1;
    return buffer_.popByteAtLoc(at).value_or(0);
}

qint16 UQLoginTLVReader::int16() {
    const quint64 at = loc_;
    if (!take(2)) {
        return 0;
    }
    loc_ += 2;
    return buffer_.popInt16AtLoc(at).value_or(0);
}

qint32 UQLoginTLVReader::int32() {
    const quint64 at = loc_;
    if (!take(4)) {
        return 0;
    }
    loc_ += 4;
    return buffer_.popInt32AtLoc(at).value_or(0);
}

qint64 UQLoginTLVReader::int64() {
    const quint64 at = loc_;
    if (!take(8)) {
        return 0;
    }
    loc_ += 8;
    return buffer_.popInt64(at).value_or(0);
}

QByteArray UQLoginTLVReader::bytes(qint64 count) {
    if (count < 0) {
        // With ok_ cleared, take() fails without looking at the width, so -1 cast to a huge
        // unsigned count is never used.
        ok_ = false;
    }
    const quint64 at = loc_;
    if (!take(static_cast<quint64>(count))) {
        return {};
    }
    loc_ += static_cast<quint64>(count);
    return buffer_.popDataAtLoc(at, static_cast<quint64>(count)).value_or(QByteArray());
}

QByteArray UQLoginTLVReader::countedBytes() {
    const qint16 count = int16();
    return bytes(count);
}
