/*
 * Holds one byte string that serves both directions, so the class overrides the request hooks as
 * well as the reply hooks.
 */
#pragma once
// Field 0xa: the login ticket A2, raw bytes: sent and received.

#include "src/login-protocol/UQLoginTLVBase.h"

#include <QtCore/QByteArray>

class UQLoginTLV0xa : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0xa;

    explicit UQLoginTLV0xa(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    // Returns a reference into this object, so it must not be used after the field is destroyed.
    const QByteArray& tgtA2() const { return tgtA2_; }
    void setTgtA2(const QByteArray& value) { tgtA2_ = value; }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override;

private:
    QByteArray tgtA2_;
};
