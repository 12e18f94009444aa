#pragma once
// A text of a typed field, kept as the UTF-8 bytes that travel: its byte count is the count the
// field writes in front of it, and a received text that is not valid UTF-8 keeps its bytes
// (so the field's extent stays right) while reading as no text.

#include "src/login-protocol/UQLoginByteBuffer.h"

class UQLoginTLVText {
public:
    UQLoginTLVText() = default;

    void setText(const QString& text) { bytes_ = text.toUtf8(); }
    void setBytes(const QByteArray& bytes) { bytes_ = bytes; }
    // The text; a null text when the bytes are not valid UTF-8.
    QString text() const {
        return UQLoginByteBuffer::isValidUtf8(bytes_) ? QString::fromUtf8(bytes_) : QString();
    }
    const QByteArray& bytes() const { return bytes_; }
    // The byte count as the int16 that goes in front of the text.
    qint16 count() const { return static_cast<qint16>(bytes_.size()); }
    quint64 size() const { return static_cast<quint64>(bytes_.size()); }

private:
    QByteArray bytes_;
};
