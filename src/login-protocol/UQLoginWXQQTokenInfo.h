#pragma once
// The tokens of a login through an outside platform (WeChat or QQ) as the server handed them.

#include <QtCore/QString>

class UQLoginWXQQTokenInfo {
public:
    QString accessToken() const { return accessToken_; }
    void setAccessToken(const QString& token) { accessToken_ = token; }
    qint32 expireTime() const { return expireTime_; }
    void setExpireTime(qint32 time) { expireTime_ = time; }
    QString refreshToken() const { return refreshToken_; }
    void setRefreshToken(const QString& token) { refreshToken_ = token; }
    QString openID() const { return openID_; }
    void setOpenID(const QString& openID) { openID_ = openID; }
    QString scope() const { return scope_; }
    void setScope(const QString& scope) { scope_ = scope; }

private:
    QString accessToken_;
    qint32 expireTime_ = 0;
    QString refreshToken_;
    QString openID_;
    QString scope_;
};
