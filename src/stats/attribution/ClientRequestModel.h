#pragma once
// The envelope of every attribution request: sixteen form fields, three of them the
// signature over function id, body, open device id, client and client version.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

class ClientRequestModel {
public:
    static constexpr char kFormBClient[] = "cpasdk";
    static constexpr char kFormBBuild[] = "30000";
    static constexpr char kFormBClientVersion[] = "1.5.0";

    // Form A: uuid and open device id from the caller, the rest from QVCPAUtilManager.
    static ClientRequestModel formA(const QString& functionId, const QString& partner,
                                    const QString& body, const QString& uuid,
                                    const QString& openudid);
    // Form B: the fixed client token as uuid, the kit's own client, build and version, the
    // kit's open device id. The device id argument is not kept.
    static ClientRequestModel formB(const QString& functionId, const QString& partner,
                                    const QString& body, const QString& deviceId,
                                    const QString& activeCity);

    // The form fields, or nothing when the signature cannot be made. Signs afresh.
    std::optional<QVariantMap> toDictionary();
    // The signature fields, stored in the envelope too; nothing when they cannot be made.
    std::optional<QVariantMap> rsaDictionary();

    QString functionId;
    QString body;
    QString client;
    QString clientVersion;
    QString build;
    QString networkType;
    QString screen;
    QString osVersion;
    QString d_brand;
    QString d_model;
    QString partner;
    QString activeCity;
    QString uuid;
    QString openudid;
    QString deviceId;
    QString adid;
    QString sign;
    QString st;
    QString sv;

private:
    void fillDevice();
};
