/*
 * Carries one set of stored login values from the keychain reader to the code that judges them.
 * The setters check nothing, so an empty text, an invalid date or a zero interval stands for a
 * missing item.
 */
#pragma once
// One reading of the login stored in the keychain.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

class UQLoginKeychainInfo {
public:
    QString account() const { return account_; }
    void setAccount(const QString& account) { account_ = account; }
    QString password() const { return password_; }
    void setPassword(const QString& password) { password_ = password; }
    QString pin() const { return pin_; }
    void setPin(const QString& pin) { pin_ = pin; }
    QByteArray a2() const { return a2_; }
    void setA2(const QByteArray& a2) { a2_ = a2; }
    QDateTime a2CreateTime() const { return a2CreateTime_; }
    void setA2CreateTime(const QDateTime& time) { a2CreateTime_ = time; }
    qint32 a2ExpiredInterval() const { return a2ExpiredInterval_; }
    void setA2ExpiredInterval(qint32 seconds) { a2ExpiredInterval_ = seconds; }
    qint32 a2RefreshInterval() const { return a2RefreshInterval_; }
    void setA2RefreshInterval(qint32 seconds) { a2RefreshInterval_ = seconds; }

private:
    QString account_;
    QString password_;
    QString pin_;
    QByteArray a2_;
    // Invalid until set, and an invalid time makes the ticket count as expired.
    QDateTime a2CreateTime_;
    // Both intervals are in seconds, measured from the creation time.
    qint32 a2ExpiredInterval_ = 0;
    qint32 a2RefreshInterval_ = 0;
};
