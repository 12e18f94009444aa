/*
 * Builds and parses login messages as big-endian integers and runs of bytes. The writer appends to
 * a buffer it owns. The reader's methods all go through one bounds check that advances only on
 * success, so a failed read leaves both position and output as they were. The reader holds just a
 * view, so the bytes under it must outlive it.
 */
#include "tools/store-server/LoginBytes.h"

#include <QtCore/QtEndian>

namespace storeserver {

namespace {

// The argument's type sets the width: a qint16 of 0x0102 becomes the two bytes 01 02.
template <class Value>
void append(QByteArray& data, Value value) {
    char bytes[sizeof(Value)];
    qToBigEndian(value, bytes);
    data.append(bytes, qsizetype(sizeof(Value)));
}

} // namespace

void LoginBytesWriter::int16(qint16 value) {
    append(data_, value);
}

void LoginBytesWriter::int32(qint32 value) {
    append(data_, value);
}

void LoginBytesWriter::int64(qint64 value) {
    append(data_, value);
}

bool LoginBytesWriter::counted(QByteArrayView value) {
    // Checked before anything is written, as a larger size would turn negative in the int16.
    if (value.size() > 0x7FFF) {
        return false;
    }
    int16(qint16(value.size()));
    bytes(value);
    return true;
}

void LoginBytesWriter::replaceInt16(qsizetype offset, qint16 value) {
    // An offset without two written bytes behind it is ignored silently; with 10 bytes, 8 is the
    // last that works.
    if (offset >= 0 && offset + 2 <= data_.size()) {
        qToBigEndian(value, data_.data() + offset);
    }
}

bool LoginBytesReader::take(qsizetype count, QByteArrayView& part) {
    // Comparing with what remains avoids overflow in position plus count. Negative counts, such as
    // FF FF read as -1, stop here.
    if (count < 0 || count > data_.size() - position_) {
        return false;
    }
    part = data_.sliced(position_, count);
    position_ += count;
    return true;
}

bool LoginBytesReader::uint8(quint8& value) {
    QByteArrayView part;
    if (!take(1, part)) {
        return false;
    }
    value = quint8(part.at(0));
    return true;
}

bool LoginBytesReader::int16(qint16& value) {
    QByteArrayView part;
    if (!take(2, part)) {
        return false;
    }
    value = qFromBigEndian<qint16>(part.data());
    return true;
}

bool LoginBytesReader::int32(qint32& value) {
    QByteArrayView part;
    if (!take(4, part)) {
        return false;
    }
    value = qFromBigEndian<qint32>(part.data());
    return true;
}

bool LoginBytesReader::int64(qint64& value) {
    QByteArrayView part;
    if (!take(8, part)) {
        return false;
    }
    value = qFromBigEndian<qint64>(part.data());
    return true;
}

bool LoginBytesReader::bytes(qsizetype count, QByteArray& value) {
    QByteArrayView part;
    if (!take(count, part)) {
        return false;
    }
    value = part.toByteArray();
    return true;
}

bool LoginBytesReader::counted(QByteArray& value) {
    const qsizetype start = position_;
    qint16 count = 0;
    if (!int16(count) || !bytes(count, value)) {
        // The count may already have been consumed, so step back to before it.
        position_ = start;
        return false;
    }
    return true;
}

// Also moves to the end, so a second call returns nothing.
QByteArray LoginBytesReader::rest() {
    QByteArray value;
    bytes(data_.size() - position_, value);
    return value;
}

} // namespace storeserver
