/*
 * Holds two texts that are filled together from the login info and encoded one after the other;
 * each needs its own count so that the end of the account can be told from the start of the
 * password.
 */
#pragma once
// Field 0x2: account and password, each a counted text.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x2 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x2;

    explicit UQLoginTLV0x2(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 accountLen() const { return account_.count(); }
    QString account() const { return account_.text(); }
    void setAccount(const QString& value) { account_.setText(value); }
    qint16 passwordLen() const { return password_.count(); }
    QString password() const { return password_.text(); }
    void setPassword(const QString& value) { password_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Never below 4, as both counts are written even for empty texts.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText account_;
    UQLoginTLVText password_;
};
