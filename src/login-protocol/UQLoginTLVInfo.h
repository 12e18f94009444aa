#pragma once
// The request state of the login protocol: one value that the client fills at its start and
// that every command reads when its message is built and writes into when its reply arrives
// (ticket, pin, captcha key, report values). A plain copyable value, so that a message can be
// built from a copy taken under the client's lock.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class UQLoginTLVInfo {
public:
    // Header values.
    qint64 uid() const { return uid_; }
    void setUid(qint64 value) { uid_ = value; }
    qint32 partion() const { return partion_; }
    void setPartion(qint32 value) { partion_ = value; }
    qint32 seq() const { return seq_; }
    void setSeq(qint32 value) { seq_ = value; }
    qint32 clientIP() const { return clientIP_; }
    void setClientIP(qint32 value) { clientIP_ = value; }
    qint16 headerVersion() const { return headerVersion_; }
    void setHeaderVersion(qint16 value) { headerVersion_ = value; }
    // Account and password (field 0x2; the account also goes in 0x18).
    const QString& account() const { return account_; }
    void setAccount(const QString& value) { account_ = value; }
    const QString& password() const { return password_; }
    void setPassword(const QString& value) { password_ = value; }
    // Device identity (field 0x4).
    qint16 guidVersion() const { return guidVersion_; }
    void setGuidVersion(qint16 value) { guidVersion_ = value; }
    qint16 terminalType() const { return terminalType_; }
    void setTerminalType(qint16 value) { terminalType_ = value; }
    qint32 osVer() const { return osVer_; }
    void setOsVer(qint32 value) { osVer_ = value; }
    const QString& guid() const { return guid_; }
    void setGuid(const QString& value) { guid_ = value; }
    // Client description (field 0x8); the app id also goes in the header.
    qint16 dbBufVer() const { return dbBufVer_; }
    void setDbBufVer(qint16 value) { dbBufVer_ = value; }
    qint16 appID() const { return appID_; }
    void setAppID(qint16 value) { appID_ = value; }
    const QString& clientType() const { return clientType_; }
    void setClientType(const QString& value) { clientType_ = value; }
    const QString& clientOSVersion() const { return clientOSVersion_; }
    void setClientOSVersion(const QString& value) { clientOSVersion_ = value; }
    const QString& appClientVer() const { return appClientVer_; }
    void setAppClientVer(const QString& value) { appClientVer_ = value; }
    const QString& screen() const { return screen_; }
    void setScreen(const QString& value) { screen_ = value; }
    const QString& appName() const { return appName_; }
    void setAppName(const QString& value) { appName_ = value; }
    const QString& networkType() const { return networkType_; }
    void setNetworkType(const QString& value) { networkType_ = value; }
    const QString& area() const { return area_; }
    void setArea(const QString& value) { area_ = value; }
    const QString& uuid() const { return uuid_; }
    void setUuid(const QString& value) { uuid_ = value; }
    qint32 getSig() const { return getSig_; }
    void setGetSig(qint32 value) { getSig_ = value; }
    const QString& sdkVersion() const { return sdkVersion_; }
    void setSdkVersion(const QString& value) { sdkVersion_ = value; }
    // The login ticket (0xa) and the pin (0x10).
    const QByteArray& tgtA2() const { return tgtA2_; }
    void setTgtA2(const QByteArray& value) { tgtA2_ = value; }
    const QString& pin() const { return pin_; }
    void setPin(const QString& value) { pin_ = value; }
    // A hand-back token (0x11).
    const QString& token() const { return token_; }
    void setToken(const QString& value) { token_ = value; }
    // Captcha key, answer and refresh request (0x12).
    const QString& encryptKey() const { return encryptKey_; }
    void setEncryptKey(const QString& value) { encryptKey_ = value; }
    const QString& authCode() const { return authCode_; }
    void setAuthCode(const QString& value) { authCode_ = value; }
    bool refreshAuthCode() const { return refreshAuthCode_; }
    void setRefreshAuthCode(bool value) { refreshAuthCode_ = value; }
    // Login report (0x13): milliseconds of the last exchange and its reply code.
    qint32 elapsedTime() const { return elapsedTime_; }
    void setElapsedTime(qint32 value) { elapsedTime_ = value; }
    quint8 replyCode() const { return replyCode_; }
    void setReplyCode(quint8 value) { replyCode_ = value; }
    // Online report type (0x14).
    quint8 reportType() const { return reportType_; }
    void setReportType(quint8 value) { reportType_ = value; }
    // Jump-token request (0x17).
    const QString& appToH5Url() const { return appToH5Url_; }
    void setAppToH5Url(const QString& value) { appToH5Url_ = value; }
    // Phone number and SMS code or password (0x19, 0x1a).
    const QString& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(const QString& value) { phoneNumber_ = value; }
    const QString& messagePwd() const { return messagePwd_; }
    void setMessagePwd(const QString& value) { messagePwd_ = value; }
    // Messaging-platform authorization code (0x1c).
    const QString& wxCode() const { return wxCode_; }
    void setWxCode(const QString& value) { wxCode_ = value; }
    // QQ access token and open id (0x20).
    const QString& qqAccessToken() const { return qqAccessToken_; }
    void setQqAccessToken(const QString& value) { qqAccessToken_ = value; }
    const QString& qqOpenID() const { return qqOpenID_; }
    void setQqOpenID(const QString& value) { qqOpenID_ = value; }
    // QR-code key (0x24).
    const QString& qrCodeKey() const { return qrCodeKey_; }
    void setQrCodeKey(const QString& value) { qrCodeKey_ = value; }

private:
    qint64 uid_ = 0;
    qint32 partion_ = 0;
    qint32 seq_ = 0;
    qint32 clientIP_ = 0;
    qint16 headerVersion_ = 0;
    QString account_;
    QString password_;
    qint16 guidVersion_ = 0;
    qint16 terminalType_ = 0;
    qint32 osVer_ = 0;
    QString guid_;
    qint16 dbBufVer_ = 0;
    qint16 appID_ = 0;
    QString clientType_;
    QString clientOSVersion_;
    QString appClientVer_;
    QString screen_;
    QString appName_;
    QString networkType_;
    QString area_;
    QString uuid_;
    qint32 getSig_ = 0;
    QString sdkVersion_;
    QByteArray tgtA2_;
    QString pin_;
    QString token_;
    QString encryptKey_;
    QString authCode_;
    bool refreshAuthCode_ = false;
    qint32 elapsedTime_ = 0;
    quint8 replyCode_ = 0;
    quint8 reportType_ = 0;
    QString appToH5Url_;
    QString phoneNumber_;
    QString messagePwd_;
    QString wxCode_;
    QString qqAccessToken_;
    QString qqOpenID_;
    QString qrCodeKey_;
};
