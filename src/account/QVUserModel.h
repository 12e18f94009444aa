#pragma once
// One account as the account subsystem handles it: what a login screen fills in before an
// attempt (name, password, captcha answer and key), what the session manager keeps as the
// current account (pin, name, community id) and the one flag learned after a login. A plain
// value; never archived. The password is held in memory only for the attempt: the session
// manager keeps it in the keychain and nowhere else.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QVUserModel {
public:
    bool isCollegeKrelineUser() const { return isCollegeKrelineUser_; }
    void setIsCollegeKrelineUser(bool on) { isCollegeKrelineUser_ = on; }
    // A null text is a missing value; an empty one is present.
    const QString& userName() const { return userName_; }
    void setUserName(const QString& userName) { userName_ = userName; }
    const QString& userPin() const { return userPin_; }
    void setUserPin(const QString& userPin) { userPin_ = userPin; }
    qint64 userID() const { return userID_; }
    void setUserID(qint64 userID) { userID_ = userID; }
    const QString& random() const { return random_; }
    void setRandom(const QString& random) { random_ = random; }
    const QString& password() const { return password_; }
    void setPassword(const QString& password) { password_ = password; }
    const QString& email() const { return email_; }
    void setEmail(const QString& email) { email_ = email; }
    const QString& phone() const { return phone_; }
    void setPhone(const QString& phone) { phone_ = phone; }
    const QString& authCode() const { return authCode_; }
    void setAuthCode(const QString& authCode) { authCode_ = authCode; }
    const QString& encryptKey() const { return encryptKey_; }
    void setEncryptKey(const QString& encryptKey) { encryptKey_ = encryptKey; }

    // The same attempt: pin, name, password, captcha answer and captcha key agree (both
    // missing, or equal texts). The id, contact fields and the flag take no part.
    bool isEqual(const QVUserModel& other) const;
    bool operator==(const QVUserModel& other) const { return isEqual(other); }

    // Every field but the flag, which starts off in the copy (it is learned per login).
    QVUserModel copy() const;

    // "userName:<name>, pin: <pin>"; never the password.
    QString description() const;

    // Name from "userName" and pin from "pin" of a server dictionary.
    void setDataFromRemoteWithDic(const QVariantMap& dic);

private:
    bool isCollegeKrelineUser_ = false;
    QString userName_;
    QString userPin_;
    qint64 userID_ = 0;
    QString random_;
    QString password_;
    QString email_;
    QString phone_;
    QString authCode_;
    QString encryptKey_;
};
