#pragma once
// Field 0x22: how a QR code is used, and a size that the record does not keep.

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0x22 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x22;
    static constexpr quint64 kValueLength = 5;

    explicit UQLoginTLV0x22(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    quint8 typeOfUsingQrCode() const { return typeOfUsingQrCode_; }
    void setTypeOfUsingQrCode(quint8 value) { typeOfUsingQrCode_ = value; }
    qint32 size() const { return size_; }
    void setSize(qint32 value) { size_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override { return kValueLength; }

private:
    quint8 typeOfUsingQrCode_ = 0;
    qint32 size_ = 0;
};
