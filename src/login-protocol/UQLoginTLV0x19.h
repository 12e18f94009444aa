/*
 * Holds the number as text, not as an integer, so leading zeros or a plus sign can be kept; only
 * filling and encoding are overridden.
 */
#pragma once
// Field 0x19: the phone number of the phone commands.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x19 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x19;

    explicit UQLoginTLV0x19(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString phoneNumber() const { return phoneNumber_.text(); }
    void setPhoneNumber(const QString& value) { phoneNumber_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Follows the current text, so it changes with each setPhoneNumber.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText phoneNumber_;
};
