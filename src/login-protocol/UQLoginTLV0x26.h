/*
 * Holds one text on its way from a reply to the response record; filling from the login info and
 * encoding are not overridden.
 */
#pragma once
// Field 0x26: a tips text.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x26 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x26;

    explicit UQLoginTLV0x26(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString tips() const { return tips_.text(); }
    void setTips(const QString& value) { tips_.setText(value); }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // Byte count of the text, zero while it is empty.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText tips_;
};
