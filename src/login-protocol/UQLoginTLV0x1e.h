/*
 * Holds one URL on its way from a reply to the response record; filling from the login info and
 * encoding are not overridden.
 */
#pragma once
// Field 0x1e: the welcome URL of a first login.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x1e : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x1e;

    explicit UQLoginTLV0x1e(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString url() const { return url_.text(); }
    void setUrl(const QString& value) { url_.setText(value); }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // Byte count of the text alone, because the URL fills the whole value.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText url_;
};
