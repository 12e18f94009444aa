/*
 * Holds a signed 32-bit time that is decoded from a reply and handed to the response record;
 * filling from the login info and encoding are not overridden.
 */
#pragma once
// Field 0x15: a limit time.

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0x15 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x15;
    // Width of the single int32 that decodeFromBuffer reads.
    static constexpr quint64 kValueLength = 4;

    explicit UQLoginTLV0x15(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint32 limitTime() const { return limitTime_; }
    void setLimitTime(qint32 value) { limitTime_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override { return kValueLength; }

private:
    qint32 limitTime_ = 0;
};
