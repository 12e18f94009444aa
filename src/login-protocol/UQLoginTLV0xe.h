/*
 * Declares a field that is only received and whose value has a fixed size.
 */
#pragma once
// Field 0xe: the ticket's refresh and expiry intervals.

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0xe : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0xe;
    static constexpr quint64 kValueLength = 8;

    explicit UQLoginTLV0xe(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint32 refreshInterval() const { return refreshInterval_; }
    void setRefreshInterval(qint32 value) { refreshInterval_ = value; }
    qint32 expiredInterval() const { return expiredInterval_; }
    void setExpiredInterval(qint32 value) { expiredInterval_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // Constant, whatever length word was received: the decoder moves on by 4 + 8 = 12 bytes, so
    // the two int32 reads must keep adding up to kValueLength.
    quint64 getTLVLength() const override { return kValueLength; }

private:
    qint32 refreshInterval_ = 0;
    qint32 expiredInterval_ = 0;
};
