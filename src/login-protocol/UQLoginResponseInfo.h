#pragma once
// One decoded reply of the login protocol: the header's status and sequence number and the
// values of the reply's typed fields. A value a reply does not carry stays empty or 0.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class UQLoginResponseInfo {
public:
    // Header: 0 is success for every command.
    quint8 status() const { return status_; }
    void setStatus(quint8 value) { status_ = value; }
    qint32 seq() const { return seq_; }
    void setSeq(qint32 value) { seq_ = value; }
    // Field 0x3; the message is the user error text.
    qint16 errorVersion() const { return errorVersion_; }
    void setErrorVersion(qint16 value) { errorVersion_ = value; }
    qint16 errorCode() const { return errorCode_; }
    void setErrorCode(qint16 value) { errorCode_ = value; }
    const QString& errorMessage() const { return errorMessage_; }
    void setErrorMessage(const QString& value) { errorMessage_ = value; }
    // Field 0xa.
    const QByteArray& tgtA2() const { return tgtA2_; }
    void setTgtA2(const QByteArray& value) { tgtA2_ = value; }
    // Field 0xe.
    qint32 refreshInterval() const { return refreshInterval_; }
    void setRefreshInterval(qint32 value) { refreshInterval_ = value; }
    qint32 expiredInterval() const { return expiredInterval_; }
    void setExpiredInterval(qint32 value) { expiredInterval_ = value; }
    // Field 0xf: captcha key and picture.
    const QString& encryptKey() const { return encryptKey_; }
    void setEncryptKey(const QString& value) { encryptKey_ = value; }
    const QByteArray& picData() const { return picData_; }
    void setPicData(const QByteArray& value) { picData_ = value; }
    // Field 0x10.
    const QString& pin() const { return pin_; }
    void setPin(const QString& value) { pin_ = value; }
    // Field 0x11.
    const QByteArray& token() const { return token_; }
    void setToken(const QByteArray& value) { token_ = value; }
    // Field 0x15.
    qint32 limitTime() const { return limitTime_; }
    void setLimitTime(qint32 value) { limitTime_ = value; }
    // Field 0x17.
    const QString& appToH5Url() const { return appToH5Url_; }
    void setAppToH5Url(const QString& value) { appToH5Url_ = value; }
    // Field 0x1b.
    qint32 messagePwdExpireTime() const { return messagePwdExpireTime_; }
    void setMessagePwdExpireTime(qint32 value) { messagePwdExpireTime_ = value; }
    // Field 0x1d.
    const QString& accessToken() const { return accessToken_; }
    void setAccessToken(const QString& value) { accessToken_ = value; }
    qint32 expireTime() const { return expireTime_; }
    void setExpireTime(qint32 value) { expireTime_ = value; }
    const QString& refreshToken() const { return refreshToken_; }
    void setRefreshToken(const QString& value) { refreshToken_ = value; }
    const QString& openID() const { return openID_; }
    void setOpenID(const QString& value) { openID_ = value; }
    const QString& scope() const { return scope_; }
    void setScope(const QString& value) { scope_ = value; }
    // Fields 0x1d and 0x21, sign-extended; the later field wins.
    qint32 unionType() const { return unionType_; }
    void setUnionType(qint32 value) { unionType_ = value; }
    // Field 0x1e.
    const QString& welcomeUrl() const { return welcomeUrl_; }
    void setWelcomeUrl(const QString& value) { welcomeUrl_ = value; }
    // Field 0x21.
    const QString& userInfo() const { return userInfo_; }
    void setUserInfo(const QString& value) { userInfo_ = value; }
    // Field 0x26.
    const QString& tips() const { return tips_; }
    void setTips(const QString& value) { tips_ = value; }
    // Field 0x32.
    const QString& buttionTips() const { return buttionTips_; }
    void setButtionTips(const QString& value) { buttionTips_ = value; }
    // Field 0x22.
    quint8 type() const { return type_; }
    void setType(quint8 value) { type_ = value; }

private:
    quint8 status_ = 0;
    qint32 seq_ = 0;
    qint16 errorVersion_ = 0;
    qint16 errorCode_ = 0;
    QString errorMessage_;
    QByteArray tgtA2_;
    qint32 refreshInterval_ = 0;
    qint32 expiredInterval_ = 0;
    QString encryptKey_;
    QByteArray picData_;
    QString pin_;
    QByteArray token_;
    qint32 limitTime_ = 0;
    QString appToH5Url_;
    qint32 messagePwdExpireTime_ = 0;
    QString accessToken_;
    qint32 expireTime_ = 0;
    QString refreshToken_;
    QString openID_;
    QString scope_;
    qint32 unionType_ = 0;
    QString welcomeUrl_;
    QString userInfo_;
    QString tips_;
    QString buttionTips_;
    quint8 type_ = 0;
};
