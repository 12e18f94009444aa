/*
 * Holds one text whose meaning depends on the command that sends it; the class treats each kind
 * alike and overrides filling and encoding only.
 */
#pragma once
// Field 0x1a: an SMS code, SMS password or new login password.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x1a : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x1a;

    explicit UQLoginTLV0x1a(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString messagePwd() const { return messagePwd_.text(); }
    void setMessagePwd(const QString& value) { messagePwd_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Counts the bytes to be sent, which can exceed the number of characters.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText messagePwd_;
};
