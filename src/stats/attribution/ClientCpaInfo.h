#pragma once
// The device-information body of the install report: the caller's attribution values joined
// with the device, system and app values of QVCPAUtilManager, as one JSON object of 72 keys.
// Every value is read once, when the record is made.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

class QVCPAUtilManager;

class ClientCpaInfo {
public:
    // Form A: the caller gives MAC id, open device id, uuid and advertising information.
    ClientCpaInfo(const QString& unionId, const QString& subUnionId, const QString& partner,
                  const QString& ticket, const QString& macId, const QString& openUDID,
                  const QString& uuid, const QString& adInfo);
    // Form B: the device id and active city come from the caller; the open device id from the
    // device-identifier helper, the uuid is the fixed client token.
    ClientCpaInfo(const QString& unionId, const QString& subUnionId, const QString& partner,
                  const QString& ticket, const QString& deviceId, const QString& activeCity);

    // The 72 keys of the body, in their order.
    static const QStringList& keys();

    // The body as compact JSON text, or nothing when it cannot be written.
    std::optional<QString> toJSON() const;
    // The body's values (every key present).
    QVariantMap dictionary() const;
    QVariant value(const QString& key) const { return values_.value(key); }
    void setValue(const QString& key, const QVariant& value) { values_.insert(key, value); }

private:
    void initModel(const QVCPAUtilManager& manager);

    QVariantMap values_;
};
