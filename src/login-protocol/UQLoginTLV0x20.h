/*
 * Pairs two texts, filled from the login info's qqAccessToken and qqOpenID, for sending in one
 * value; the counts mark where the token ends and the open id begins.
 */
#pragma once
// Field 0x20: a QQ access token and open id, each a counted text.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x20 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x20;

    explicit UQLoginTLV0x20(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    // Computed from the current text, so it needs no update after setAccessToken.
    qint16 accessTokenLen() const { return accessToken_.count(); }
    QString accessToken() const { return accessToken_.text(); }
    void setAccessToken(const QString& value) { accessToken_.setText(value); }
    qint16 openIDLen() const { return openID_.count(); }
    QString openID() const { return openID_.text(); }
    void setOpenID(const QString& value) { openID_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Two empty texts still give 4, the two counts.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText accessToken_;
    UQLoginTLVText openID_;
};
