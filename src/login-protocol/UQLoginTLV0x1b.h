/*
 * Holds a signed 32-bit time on its way from a reply to the response record; it is stored as
 * received, with no conversion or range check.
 */
#pragma once
// Field 0x1b: the expiry time of an SMS code.

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0x1b : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x1b;
    // Width of the one int32 in the value; getTLVLength returns it even before a decode.
    static constexpr quint64 kValueLength = 4;

    explicit UQLoginTLV0x1b(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint32 messagePwdExpireTime() const { return messagePwdExpireTime_; }
    void setMessagePwdExpireTime(qint32 value) { messagePwdExpireTime_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override { return kValueLength; }

private:
    qint32 messagePwdExpireTime_ = 0;
};
