/*
 * Holds one key as text for sending, filled from the login info or by the setter; decoding is not
 * overridden.
 */
#pragma once
// Field 0x24: the key of a QR-code login.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x24 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x24;

    explicit UQLoginTLV0x24(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString QRCodeKey() const { return QRCodeKey_.text(); }
    void setQRCodeKey(const QString& value) { QRCodeKey_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Bytes of the key alone, without a count word, matching what encodeWithBuffer sends.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText QRCodeKey_;
};
