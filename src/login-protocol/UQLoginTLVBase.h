#pragma once
// The base of every typed field of the login protocol: a type word, a length word that counts
// the value, and the value. A subclass named UQLoginTLV0x<type in hex> adds its value
// properties, copies them out of the request state to send them, and reads them from a reply.

#include "src/login-protocol/UQLoginTLVProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginByteBuffer;
class UQLoginResponseInfo;
class UQLoginTLVInfo;
class UQLoginTLVReader;
class UQLoginTLVText;

class UQLoginTLVBase : public UQLoginTLVProtocol {
public:
    // The longest value a field can carry: its length word is a signed 16-bit count.
    static constexpr quint64 kMaxValueLength = 0x7FFF;

    explicit UQLoginTLVBase(qint16 type)
        : type_(type) {}

    qint16 type() const { return type_; }
    void setType(qint16 type) { type_ = type; }

    // Base: appends the type word only. A subclass appends type, length word and value, or
    // refuses (kRefused, nothing appended) when the value does not fit its length word.
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Base: kAtEnd when `atLoc` is not inside the buffer, else kDone; reads nothing. A
    // subclass reads type, length word and value, or answers kRefused when the value reaches
    // past the end of the buffer.
    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;

    // Copies the values this field sends out of the request state. Base: nothing.
    virtual void fillTLVWithTLVInfo(const UQLoginTLVInfo& info);
    // Copies the values this field received into a reply record. Base: nothing.
    virtual void fillResponseInfo(UQLoginResponseInfo& record) const;
    // The value length: what the length word says when sending, the extent of the value
    // after decoding. Base: 0.
    virtual quint64 getTLVLength() const;
    // "0x" and the type in lower-case hexadecimal, for diagnostics.
    QString getTLVTypeString() const;

protected:
    // Appends the type word and the length word (getTLVLength()), or refuses when the value is
    // longer than a length word can say.
    qint32 beginEncoding(UQLoginByteBuffer& buffer);
    static void pushCounted(UQLoginByteBuffer& buffer, const UQLoginTLVText& text);
    // Checks the position, reads the type word into `type` and the length word into
    // `lengthWord`, and leaves `reader` at the value. kDone, kAtEnd or kRefused.
    qint32 beginDecoding(const UQLoginByteBuffer& buffer, quint64 atLoc, UQLoginTLVReader& reader,
                         qint16& lengthWord);
    static qint32 endDecoding(const UQLoginTLVReader& reader);
    // For fields whose whole value is one text or byte string: appends the frame with
    // `value`, or reads the value that the length word counts.
    qint32 encodeValue(UQLoginByteBuffer& buffer, const QByteArray& value);
    qint32 decodeValue(const UQLoginByteBuffer& buffer, quint64 atLoc, QByteArray& value);

private:
    qint16 type_;
};
