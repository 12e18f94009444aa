#pragma once
// Field 0x13: the login report: milliseconds of the reported exchange first, its reply code last
// (255 for a failed exchange).

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0x13 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x13;
    static constexpr quint64 kValueLength = 5;

    explicit UQLoginTLV0x13(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint32 elapsedTime() const { return elapsedTime_; }
    void setElapsedTime(qint32 value) { elapsedTime_ = value; }
    quint8 replyCode() const { return replyCode_; }
    void setReplyCode(quint8 value) { replyCode_ = value; }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    quint64 getTLVLength() const override { return kValueLength; }

private:
    qint32 elapsedTime_ = 0;
    quint8 replyCode_ = 0;
};
