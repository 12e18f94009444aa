#pragma once
// Field 0x12: the captcha key with either the answer (both counted texts) or, to ask for a new
// picture, the one-character marker "0" in place of the answer.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x12 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x12;
    // The marker sent instead of an answer when a new picture is asked for.
    static constexpr qint8 kRefreshChar = 48;
    static constexpr qint16 kRefreshCharLen = 1;

    explicit UQLoginTLV0x12(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 encryptKeyLen() const { return encryptKey_.count(); }
    QString encryptKey() const { return encryptKey_.text(); }
    void setEncryptKey(const QString& value) { encryptKey_.setText(value); }
    qint16 authCodeLen() const { return authCode_.count(); }
    QString authCode() const { return authCode_.text(); }
    void setAuthCode(const QString& value) { authCode_.setText(value); }
    bool refresh() const { return refresh_; }
    void setRefresh(bool value) { refresh_ = value; }
    qint8 authCodeChar() const { return authCodeChar_; }
    void setAuthCodeChar(qint8 value) { authCodeChar_ = value; }
    qint16 authCodeCharLen() const { return authCodeCharLen_; }
    void setAuthCodeCharLen(qint16 value) { authCodeCharLen_ = value; }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText encryptKey_;
    UQLoginTLVText authCode_;
    bool refresh_ = false;
    qint8 authCodeChar_ = kRefreshChar;
    qint16 authCodeCharLen_ = kRefreshCharLen;
};
