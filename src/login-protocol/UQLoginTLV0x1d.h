/*
 * Keeps the token set of one reply, four texts with an expiry and a kind, until fillResponseInfo
 * gives it to the response record. A decode replaces all six values or none of them. The setters
 * can also put in values by hand, and the length then follows the new texts.
 */
#pragma once
// Field 0x1d (reply): an external account's token set: access token, expiry, refresh token,
// open id and scope (texts counted), and the account kind, a signed byte.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x1d : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x1d;

    explicit UQLoginTLV0x1d(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    // Derived from the text, as are the other Len getters, so there is no separate length to keep
    // in step.
    qint16 accessTokenLen() const { return accessToken_.count(); }
    QString accessToken() const { return accessToken_.text(); }
    void setAccessToken(const QString& value) { accessToken_.setText(value); }
    qint32 expireTime() const { return expireTime_; }
    void setExpireTime(qint32 value) { expireTime_ = value; }
    qint16 refreshTokenLen() const { return refreshToken_.count(); }
    QString refreshToken() const { return refreshToken_.text(); }
    void setRefreshToken(const QString& value) { refreshToken_.setText(value); }
    qint16 openIDLen() const { return openID_.count(); }
    QString openID() const { return openID_.text(); }
    void setOpenID(const QString& value) { openID_.setText(value); }
    qint16 scopeLen() const { return scope_.count(); }
    QString scope() const { return scope_.text(); }
    void setScope(const QString& value) { scope_.setText(value); }
    // Reaches the record under another name, as its union type.
    qint8 ntype() const { return ntype_; }
    void setNtype(qint8 value) { ntype_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    // Varies with the four texts only; the expiry and the kind have fixed widths.
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText accessToken_;
    qint32 expireTime_ = 0;
    UQLoginTLVText refreshToken_;
    UQLoginTLVText openID_;
    UQLoginTLVText scope_;
    qint8 ntype_ = 0;
};
