/*
 * Keeps a text and its kind from one reply until fillResponseInfo copies both to the response
 * record; a refused decode leaves the earlier pair.
 */
#pragma once
// Field 0x21 (reply): a user information text (counted) and its kind, a signed byte.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x21 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x21;

    explicit UQLoginTLV0x21(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 valueLen() const { return nvalue_.count(); }
    QString nvalue() const { return nvalue_.text(); }
    void setNvalue(const QString& value) { nvalue_.setText(value); }
    // Signed, so a received byte of 255 reads as -1; field 0x1d treats its kind the same way.
    qint8 ntype() const { return ntype_; }
    void setNtype(qint8 value) { ntype_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText nvalue_;
    qint8 ntype_ = 0;
};
