/*
 * Declares a field that is only received: it has no encodeWithBuffer override, so encoding it
 * would append the type word alone.
 */
#pragma once
// Field 0x32: the tips text of a button.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x32 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x32;

    explicit UQLoginTLV0x32(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString buttionTips() const { return buttionTips_.text(); }
    void setButtionTips(const QString& value) { buttionTips_.setText(value); }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // Counts the value alone; the decoder adds 4 for the type and length words.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText buttionTips_;
};
