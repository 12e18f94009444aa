/*
 * Holds one text, set from the login info or by hand, and adds only the sending side; decoding is
 * not overridden.
 */
#pragma once
// Field 0x18: the account, sent with the reports.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x18 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x18;

    explicit UQLoginTLV0x18(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString account() const { return account_.text(); }
    void setAccount(const QString& value) { account_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Leaves out a count word, unlike the account in field 0x2.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText account_;
};
