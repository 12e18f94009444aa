/*
 * Declares a one-value field that is filled from the request state for sending, or decoded from a
 * buffer and copied into the reply record.
 */
#pragma once
// Field 0x10: the pin, the account's identifier in the protocol: sent and received.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x10 : public UQLoginTLVBase {
public:
    // Default type only; the constructor accepts another for the same layout.
    static constexpr qint16 kType = 0x10;

    explicit UQLoginTLV0x10(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString pin() const { return pin_.text(); }
    void setPin(const QString& value) { pin_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override;

private:
    // Set and read as text by callers, as bytes by the encoder and decoder.
    UQLoginTLVText pin_;
};
