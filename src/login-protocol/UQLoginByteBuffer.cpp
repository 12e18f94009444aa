/*
 * Writes integers by appending their bytes from the highest down and reads them back by shifting
 * the bytes in again. The typed methods are thin casts around three unsigned helpers that push,
 * pop and replace a given number of bytes. Pops and replaces rest on one range check, made before
 * any byte is touched, so a refused call leaves the buffer unchanged.
 */
#include "src/login-protocol/UQLoginByteBuffer.h"

#include <QtCore/QUtf8StringView>

UQLoginByteBuffer::UQLoginByteBuffer(const QByteArray& data)
    : data_(data) {
    // QByteArray shares implicitly; detach so that the caller's bytes are never touched.
    data_.detach();
}

bool UQLoginByteBuffer::containsRange(quint64 loc, quint64 length) const {
    const quint64 size = getLength();
    // Subtracting after the first test cannot wrap, whereas loc + length could for huge values
    // read from a message. With 10 bytes, 2 from position 8 fit and 3 do not.
    return loc <= size && length <= size - loc;
}

void UQLoginByteBuffer::pushUnsigned(quint64 value, int width) {
    // With width 2, 0x1234 is appended as 0x12 (shift 8) and then 0x34 (shift 0).
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        data_.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

void UQLoginByteBuffer::pushByte(quint8 value) {
    pushUnsigned(value, 1);
}

void UQLoginByteBuffer::pushInt16(qint16 value) {
    // Negative values travel as two's complement: -2 is appended as 0xFF 0xFE.
    pushUnsigned(static_cast<quint16>(value), 2);
}

void UQLoginByteBuffer::pushInt32(qint32 value) {
    pushUnsigned(static_cast<quint32>(value), 4);
}

void UQLoginByteBuffer::pushInt64(qint64 value) {
    pushUnsigned(static_cast<quint64>(value), 8);
}

void UQLoginByteBuffer::pushString(const QString& text) {
    data_.append(text.toUtf8());
}

void UQLoginByteBuffer::pushData(const QByteArray& bytes) {
    data_.append(bytes);
}

std::optional<quint64> UQLoginByteBuffer::popUnsigned(quint64 loc, int width) const {
    if (!containsRange(loc, static_cast<quint64>(width))) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        // The cast to quint8 matters where char is signed: without it a byte of 0x80 or more would
        // be sign-extended and overwrite the higher bytes already read.
        value = (value << 8) | static_cast<quint8>(data_.at(static_cast<qsizetype>(loc) + i));
    }
    return value;
}

std::optional<quint8> UQLoginByteBuffer::popByteAtLoc(quint64 loc) const {
    const auto value = popUnsigned(loc, 1);
    return value ? std::optional<quint8>(static_cast<quint8>(*value)) : std::nullopt;
}

std::optional<qint16> UQLoginByteBuffer::popInt16AtLoc(quint64 loc) const {
    const auto value = popUnsigned(loc, 2);
    // Narrowing to the unsigned type of the same width first lets the top bit become the sign
    // again, so 0xFFFE reads as -2.
    return value ? std::optional<qint16>(static_cast<qint16>(static_cast<quint16>(*value)))
                 : std::nullopt;
}

std::optional<qint32> UQLoginByteBuffer::popInt32AtLoc(quint64 loc) const {
    const auto value = popUnsigned(loc, 4);
    return value ? std::optional<qint32>(static_cast<qint32>(static_cast<quint32>(*value)))
                 : std::nullopt;
}

std::optional<qint64> UQLoginByteBuffer::popInt64(quint64 loc) const {
    const auto value = popUnsigned(loc, 8);
    return value ? std::optional<qint64>(static_cast<qint64>(*value)) : std::nullopt;
}

std::optional<QByteArray> UQLoginByteBuffer::popDataAtLoc(quint64 loc, quint64 length) const {
    if (!containsRange(loc, length)) {
        return std::nullopt;
    }
    return data_.mid(static_cast<qsizetype>(loc), static_cast<qsizetype>(length));
}

std::optional<QString> UQLoginByteBuffer::popStringAtLoc(quint64 loc, quint64 length) const {
    const auto bytes = popDataAtLoc(loc, length);
    // QString::fromUtf8 would put replacement characters in place of bad bytes, so validity is
    // checked first and such a range gives nothing.
    if (!bytes || !isValidUtf8(*bytes)) {
        return std::nullopt;
    }
    // An empty range is an empty text, never a null one.
    return bytes->isEmpty() ? QStringLiteral("") : QString::fromUtf8(*bytes);
}

std::optional<QString> UQLoginByteBuffer::popStringAtLoc(quint64 loc) const {
    // The position is tested before the subtraction, which would otherwise wrap to a huge length
    // when it lies past the end.
    return loc <= getLength() ? popStringAtLoc(loc, getLength() - loc) : std::nullopt;
}

std::optional<QByteArray> UQLoginByteBuffer::popDataAtLoc(quint64 loc) const {
    return loc <= getLength() ? popDataAtLoc(loc, getLength() - loc) : std::nullopt;
}

bool UQLoginByteBuffer::replaceUnsigned(quint64 value, int width, quint64 loc) {
    if (!containsRange(loc, static_cast<quint64>(width))) {
        return false;
    }
    for (int i = 0; i < width; ++i) {
        // The highest byte goes first, the same order the push uses, so a replaced number pops
        // correctly.
        const int shift = (width - 1 - i) * 8;
        data_[static_cast<qsizetype>(loc) + i] = static_cast<char>((value >> shift) & 0xFF);
    }
    return true;
}

bool UQLoginByteBuffer::replaceWithInt16(qint16 value, quint64 loc) {
    return replaceUnsigned(static_cast<quint16>(value), 2, loc);
}

bool UQLoginByteBuffer::replaceWithInt32(qint32 value, quint64 loc) {
    return replaceUnsigned(static_cast<quint32>(value), 4, loc);
}

bool UQLoginByteBuffer::isValidUtf8(const QByteArray& bytes) {
    return QUtf8StringView(bytes).isValidUtf8();
}
