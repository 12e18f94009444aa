#pragma once
// Field 0x11: a token, sent as text (`tokenStr`) and received as raw bytes (`token`).

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x11 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x11;

    explicit UQLoginTLV0x11(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    QString tokenStr() const { return tokenStr_.text(); }
    void setTokenStr(const QString& value);
    const QByteArray& token() const { return token_; }
    void setToken(const QByteArray& value);

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // The text's byte count when sending, the received byte count after decoding.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText tokenStr_;
    QByteArray token_;
    bool received_ = false;
};
