/*
 * Keeps a single text that serves requests and replies alike, so a successful decode overwrites
 * what was filled in for sending.
 */
#pragma once
// Field 0x17: a text: the jump-token request when sent, a page URL when received.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x17 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x17;

    explicit UQLoginTLV0x17(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString url() const { return url_.text(); }
    void setUrl(const QString& value) { url_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // Byte count of the text alone; no count word is added, since the text is the whole value.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText url_;
};
