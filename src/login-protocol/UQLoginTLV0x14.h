/*
 * Keeps a one-byte value that is filled from the login info or by its setter and then encoded;
 * decoding is not overridden here.
 */
#pragma once
// Field 0x14: the online report type.

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0x14 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x14;
    // Must equal the bytes encodeWithBuffer pushes, because getTLVLength returns it unchecked.
    static constexpr quint64 kValueLength = 1;

    explicit UQLoginTLV0x14(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    quint8 reportType() const { return reportType_; }
    void setReportType(quint8 value) { reportType_ = value; }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    quint64 getTLVLength() const override { return kValueLength; }

private:
    quint8 reportType_ = 0;
};
