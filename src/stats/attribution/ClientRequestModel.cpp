/*
 * Assembles the form fields of a signed request. formA and formB copy the caller's values and fill
 * in the client fields, fillDevice adds the readings common to both, and toDictionary collects the
 * fields and appends a signature made from their current values. The fields are public and may
 * change up to that point, so each call to toDictionary signs again instead of reusing stored
 * signature fields.
 */
#include "src/stats/attribution/ClientRequestModel.h"

#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"

// Leaves client, build, clientVersion and openudid alone, since the two forms take these from
// different sources.
void ClientRequestModel::fillDevice() {
    const QVCPAUtilManager& m = QVCPAUtilManager::sharedManager();
    networkType = m.networkType();
    screen = m.screen();
    d_brand = m.d_brand();
    d_model = m.d_model();
    osVersion = m.osVersion();
    adid = m.adid();
}

ClientRequestModel ClientRequestModel::formA(const QString& functionId, const QString& partner,
                                             const QString& body, const QString& uuid,
                                             const QString& openudid) {
    const QVCPAUtilManager& m = QVCPAUtilManager::sharedManager();
    ClientRequestModel model;
    model.functionId = functionId;
    model.partner = partner;
    model.body = body;
    model.uuid = uuid;
    model.openudid = openudid;
    model.client = m.client();
    model.build = m.build();
    model.clientVersion = m.clientVersion();
    model.fillDevice();
    return model;
}

ClientRequestModel ClientRequestModel::formB(const QString& functionId, const QString& partner,
                                             const QString& body, const QString& deviceId,
                                             const QString& activeCity) {
    Q_UNUSED(deviceId); // it reaches the server inside the device information
    ClientRequestModel model;
    model.functionId = functionId;
    model.partner = partner;
    model.body = body;
    // Kept in the model only: toDictionary does not list activeCity among the form fields.
    model.activeCity = activeCity;
    model.uuid = QVCPAScheme::shared().clientToken();
    model.client = QString::fromLatin1(kFormBClient);
    model.build = QString::fromLatin1(kFormBBuild);
    model.clientVersion = QString::fromLatin1(kFormBClientVersion);
    model.fillDevice();
    model.openudid = QVCPAUtilManager::sharedManager().openUDID();
    return model;
}

// Changing one of the five signed values afterwards calls for a new signature. On failure sign, st
// and sv keep whatever they held before.
std::optional<QVariantMap> ClientRequestModel::rsaDictionary() {
    auto signature =
        QVCPAUtil::rsaDictionaryFromFunctionId(functionId, body, client, clientVersion, openudid);
    if (signature) {
        sign = signature->value(QStringLiteral("sign")).toString();
        st = signature->value(QStringLiteral("st")).toString();
        sv = signature->value(QStringLiteral("sv")).toString();
    }
    return signature;
}

std::optional<QVariantMap> ClientRequestModel::toDictionary() {
    QVariantMap form;
    // The list points at the members instead of copying the texts, and is used up by the loop
    // below while the model is alive. functionId is absent because it takes part in the signature
    // only.
    const QList<QPair<const char*, const QString*>> fields{
        {"partner", &partner}, {"body", &body},
        {"client", &client},   {"clientVersion", &clientVersion},
        {"build", &build},     {"osVersion", &osVersion},
        {"uuid", &uuid},       {"networkType", &networkType},
        {"screen", &screen},   {"d_brand", &d_brand},
        {"d_model", &d_model}, {"openudid", &openudid},
        {"adid", &adid}};
    for (const auto& [name, value] : fields) {
        QVCPAUtil::setSafetyObject(form, QString::fromLatin1(name), *value);
    }
    const auto signature = rsaDictionary();
    if (!signature) {
        return std::nullopt;
    }
    for (const char* name : {"sign", "st", "sv"}) {
        QVCPAUtil::setSafetyObject(form, QString::fromLatin1(name),
                                   signature->value(QString::fromLatin1(name)));
    }
    return form;
}
