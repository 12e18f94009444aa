/*
 * Supplies the framing that the typed fields share. To send, a subclass calls beginEncoding, which
 * asks the virtual getTLVLength for the length word, and then appends exactly that many bytes. To
 * receive, beginDecoding reads the two frame words and leaves the reader at the value. encodeValue
 * and decodeValue do the whole job for fields with a single value.
 */
#include "src/login-protocol/UQLoginTLVBase.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVReader.h"
#include "src/login-protocol/UQLoginTLVText.h"

qint32 UQLoginTLVBase::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    buffer.pushInt16(type_);
    return kDone;
}

qint32 UQLoginTLVBase::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    // A position equal to the length already counts as the end, so an empty buffer gives kAtEnd at
    // position 0.
    return atLoc >= buffer.getLength() ? kAtEnd : kDone;
}

void UQLoginTLVBase::fillTLVWithTLVInfo(const UQLoginTLVInfo&) {}

void UQLoginTLVBase::fillResponseInfo(UQLoginResponseInfo&) const {}

quint64 UQLoginTLVBase::getTLVLength() const {
    return 0;
}

QString UQLoginTLVBase::getTLVTypeString() const {
    // The unsigned cast keeps a negative type from printing with a minus sign: -1 gives 0xffff.
    return QStringLiteral("0x") + QString::number(static_cast<quint16>(type_), 16);
}

qint32 UQLoginTLVBase::beginEncoding(UQLoginByteBuffer& buffer) {
    const quint64 length = getTLVLength();
    // Checked before the first push, so a refusal leaves the buffer unchanged and the cast below
    // cannot overflow.
    if (length > kMaxValueLength) {
        return kRefused;
    }
    // The qualified call picks the base version, which writes the type word; a virtual call would
    // enter the subclass override again and recurse.
    UQLoginTLVBase::encodeWithBuffer(buffer);
    buffer.pushInt16(static_cast<qint16>(length));
    return kDone;
}

void UQLoginTLVBase::pushCounted(UQLoginByteBuffer& buffer, const UQLoginTLVText& text) {
    buffer.pushInt16(text.count());
    buffer.pushData(text.bytes());
}

qint32 UQLoginTLVBase::beginDecoding(const UQLoginByteBuffer& buffer, quint64 atLoc,
                                     UQLoginTLVReader& reader, qint16& lengthWord) {
    // Qualified for the same reason as in beginEncoding: subclass overrides call this method.
    const qint32 base = UQLoginTLVBase::decodeFromBuffer(buffer, atLoc);
    if (base != kDone) {
        return base;
    }
    const qint16 type = reader.int16();
    lengthWord = reader.int16();
    if (!reader.ok()) {
        return kRefused;
    }
    // The type is stored before the value is read, so it stays changed even when the subclass then
    // refuses the value.
    type_ = type;
    return kDone;
}

qint32 UQLoginTLVBase::endDecoding(const UQLoginTLVReader& reader) {
    return reader.ok() ? kDone : kRefused;
}

qint32 UQLoginTLVBase::encodeValue(UQLoginByteBuffer& buffer, const QByteArray& value) {
    if (beginEncoding(buffer) != kDone) {
        return kRefused;
    }
    buffer.pushData(value);
    return kDone;
}

qint32 UQLoginTLVBase::decodeValue(const UQLoginByteBuffer& buffer, quint64 atLoc,
                                   QByteArray& value) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0;
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    // A text's bytes are kept even when they are not UTF-8, so that the field's extent stays
    // what its length word says.
    QByteArray read = reader.bytes(length);
    if (!reader.ok()) {
        return kRefused;
    }
    value = std::move(read);
    return kDone;
}
