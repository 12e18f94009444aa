#pragma once
// The login ticket the client holds: the account's pin, the ticket bytes, when this device got
// the ticket and after how many seconds it expires and should be renewed.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

class UQLoginTGTInfo {
public:
    QString pin() const { return pin_; }
    void setPin(const QString& pin) { pin_ = pin; }
    QByteArray a2() const { return a2_; }
    void setA2(const QByteArray& a2) { a2_ = a2; }
    // Invalid when not known.
    QDateTime a2CreateTime() const { return a2CreateTime_; }
    void setA2CreateTime(const QDateTime& time) { a2CreateTime_ = time; }
    qint32 a2ExpiredInterval() const { return a2ExpiredInterval_; }
    void setA2ExpiredInterval(qint32 seconds) { a2ExpiredInterval_ = seconds; }
    qint32 a2RefreshInterval() const { return a2RefreshInterval_; }
    void setA2RefreshInterval(qint32 seconds) { a2RefreshInterval_ = seconds; }

private:
    QString pin_;
    QByteArray a2_;
    QDateTime a2CreateTime_;
    qint32 a2ExpiredInterval_ = 0;
    qint32 a2RefreshInterval_ = 0;
};
