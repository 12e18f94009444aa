/*
 * Holds one code as text, filled from the login info's wxCode or by the setter, for sending;
 * decoding is not overridden.
 */
#pragma once
// Field 0x1c: a messaging-platform authorization code.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x1c : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x1c;

    explicit UQLoginTLV0x1c(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString code() const { return code_.text(); }
    void setCode(const QString& value) { code_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Zero for an empty code, as no count word is added.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText code_;
};
