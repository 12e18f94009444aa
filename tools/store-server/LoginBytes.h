#pragma once
// The login protocol's byte order: integers big-endian, texts as bare UTF-8 or behind an
// int16 byte count. The writer appends; the reader moves forward over a view and fails,
// without reading, on anything that would reach past the end.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace storeserver {

class LoginBytesWriter {
public:
    void uint8(quint8 value) { data_.append(char(value)); }
    void int16(qint16 value);
    void int32(qint32 value);
    void int64(qint64 value);
    void bytes(QByteArrayView value) { data_.append(value); }
    // An int16 byte count, then the bytes; false (nothing written) when over 32,767 bytes.
    bool counted(QByteArrayView value);

    const QByteArray& data() const { return data_; }
    // Overwrites two bytes already written, as the header's length word needs.
    void replaceInt16(qsizetype offset, qint16 value);

private:
    QByteArray data_;
};

class LoginBytesReader {
public:
    explicit LoginBytesReader(QByteArrayView data)
        : data_(data) {}

    bool uint8(quint8& value);
    bool int16(qint16& value);
    bool int32(qint32& value);
    bool int64(qint64& value);
    bool bytes(qsizetype count, QByteArray& value);
    // An int16 byte count (0 to 32,767) and that many bytes.
    bool counted(QByteArray& value);
    // Everything not read yet.
    QByteArray rest();

    bool atEnd() const { return position_ == data_.size(); }
    qsizetype position() const { return position_; }

private:
    bool take(qsizetype count, QByteArrayView& part);

    QByteArrayView data_;
    qsizetype position_ = 0;
};

} // namespace storeserver
