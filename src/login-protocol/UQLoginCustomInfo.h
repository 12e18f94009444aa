#pragma once
// What the app tells the login client about itself before the client is made: its numeric id
// with the login service and the texts of the client description the client sends.

#include <QtCore/QString>

class UQLoginCustomInfo {
public:
    qint16 appID() const { return appID_; }
    void setAppID(qint16 appID) { appID_ = appID; }
    QString clientType() const { return clientType_; }
    void setClientType(const QString& clientType) { clientType_ = clientType; }
    QString clientOSVersion() const { return clientOSVersion_; }
    void setClientOSVersion(const QString& version) { clientOSVersion_ = version; }
    QString appClientVer() const { return appClientVer_; }
    void setAppClientVer(const QString& version) { appClientVer_ = version; }
    QString screen() const { return screen_; }
    void setScreen(const QString& screen) { screen_ = screen; }
    QString appName() const { return appName_; }
    void setAppName(const QString& appName) { appName_ = appName; }
    QString area() const { return area_; }
    void setArea(const QString& area) { area_ = area; }
    QString uuid() const { return uuid_; }
    void setUuid(const QString& uuid) { uuid_ = uuid; }

    // Carried for the caller only: the client always sends its own values for these three.
    qint16 dbBufVer() const { return dbBufVer_; }
    void setDbBufVer(qint16 version) { dbBufVer_ = version; }
    qint32 getSig() const { return getSig_; }
    void setGetSig(qint32 sig) { getSig_ = sig; }
    QString networkType() const { return networkType_; }
    void setNetworkType(const QString& networkType) { networkType_ = networkType; }

private:
    qint16 appID_ = 0;
    QString clientType_;
    QString clientOSVersion_;
    QString appClientVer_;
    QString screen_;
    QString appName_;
    QString area_;
    QString uuid_;
    qint16 dbBufVer_ = 0;
    qint32 getSig_ = 0;
    QString networkType_;
};
