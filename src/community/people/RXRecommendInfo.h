#pragma once
// One like of a community post: who liked it and when, read from a post's like list.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class RXUser;

class RXRecommendInfo {
public:
    // `initWithDict:guid:`: "user", "id" and "created_at_timestamp" of `dict`; never fails.
    RXRecommendInfo(const QVariantMap& dict, const QString& guid);

    const std::shared_ptr<RXUser>& user() const { return user_; }
    const QString& guid() const { return guid_; }
    qint64 recommendID() const { return recommendID_; }
    const QDateTime& creatDt() const { return creatDt_; }

private:
    std::shared_ptr<RXUser> user_;
    QString guid_;
    qint64 recommendID_ = 0;
    QDateTime creatDt_;
};
