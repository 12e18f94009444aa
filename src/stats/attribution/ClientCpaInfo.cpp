/*
 * Joins what the caller knows about an install with what the machine reports, and renders the
 * result as one flat JSON object. Either constructor first stores the caller's values and then has
 * initModel add the readings and the fixed answers, all in one map. The outgoing body is built
 * separately: dictionary walks the list of keys and looks each one up in that map, and toJSON
 * serialises what dictionary returns. A listed key changed through setValue therefore shows in the
 * next toJSON.
 */
#include "src/stats/attribution/ClientCpaInfo.h"

#include "src/stats/attribution/QVCPAInfoKeys.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"

#include "src/util/UIDeviceAddition.h"

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The keys a desktop always answers with "" or false.
const char* const kAlwaysEmpty[] = {
    "androidId", "wifiMac",     "btMac",    "phoneNumber", "imsi", "board", "bootloader", "device",
    "display",   "fingerprint", "hardware", "radio",       "tags", "sdCid", "sensors"};
// Kept apart from the list above because these are stored as booleans, not as texts.
const char* const kAlwaysFalse[] = {"isPipeExist", "isQEmuDriverExist", "hasSDcard"};

} // namespace

const QStringList& ClientCpaInfo::keys() {
    return QVCPAInfoKeys::keys();
}

// Eight caller values are stored. deviceId and activeCity are not, so dictionary passes on an
// invalid QVariant for both unless setValue supplies them.
ClientCpaInfo::ClientCpaInfo(const QString& unionId, const QString& subUnionId,
                             const QString& partner, const QString& ticket, const QString& macId,
                             const QString& openUDID, const QString& uuid, const QString& adInfo) {
    values_.insert(key("unionId"), unionId);
    values_.insert(key("subunionId"), subUnionId);
    values_.insert(key("partner"), partner);
    values_.insert(key("ticket"), ticket);
    values_.insert(key("macId"), macId);
    values_.insert(key("openudid"), openUDID);
    values_.insert(key("uuid"), uuid);
    values_.insert(key("adInfo"), adInfo);
    initModel(QVCPAUtilManager::sharedManager());
}

// adInfo is the one caller key left unset in this form, while macId is stored as an empty text.
// The device UDID and the client token are fetched here, once, at construction.
ClientCpaInfo::ClientCpaInfo(const QString& unionId, const QString& subUnionId,
                             const QString& partner, const QString& ticket, const QString& deviceId,
                             const QString& activeCity) {
    values_.insert(key("unionId"), unionId);
    values_.insert(key("subunionId"), subUnionId);
    values_.insert(key("partner"), partner);
    values_.insert(key("ticket"), ticket);
    values_.insert(key("macId"), QStringLiteral(""));
    values_.insert(key("openudid"), UIDeviceAddition::deviceUDID());
    values_.insert(key("uuid"), QVCPAScheme::shared().clientToken());
    values_.insert(key("deviceId"), deviceId);
    values_.insert(key("activeCity"), activeCity);
    initModel(QVCPAUtilManager::sharedManager());
}

// The 44 readings below, the 15 empty texts and the 3 false flags make 62 keys; the ten that the
// two constructors store between them bring the total to 72. None of these groups overlap. Because
// insert replaces an existing entry and this runs last, a name added both here and in a
// constructor would end up with the value from here.
void ClientCpaInfo::initModel(const QVCPAUtilManager& m) {
    const QVariantMap read{
        {key("client"), m.client()},
        {key("clientVersion"), m.clientVersion()},
        {key("osVersion"), m.osVersion()},
        {key("build"), m.build()},
        {key("appBundleIdentifier"), m.bundleIdentifier()},
        {key("adid"), m.adid()},
        {key("deviceName"), m.deviceName()},
        {key("platform"), m.platform()},
        {key("model"), m.model()},
        {key("retina"), m.retina()},
        {key("buildInfo"), m.buildInfo()},
        {key("cpuType"), m.cpuType()},
        {key("cpuId"), m.cpuName()},
        {key("physicalCpu"), QString::number(m.physicalCpu())},
        {key("cpuFrequency"), m.cpuFrequency()},
        {key("maxCpuFrequency"), m.maxCpuFrequency()},
        {key("minCpuFrequency"), m.minCpuFrequency()},
        {key("busFrequency"), m.busFrequency()},
        {key("maxBusFrequency"), m.maxBusFrequency()},
        {key("minBusFrequency"), m.minBusFrequency()},
        {key("memSize"), m.memSize()},
        {key("pageSize"), QString::number(m.pageSize())},
        {key("totalDiskSpace"), m.totalDiskSpace()},
        {key("freeDiskSpace"), m.freeDiskSpace()},
        {key("networkInfo"), m.networkType()},
        {key("ipAddress"), m.localIP()},
        {key("carrierName"), m.carrierName()},
        {key("mobileCountryCode"), m.mobileCountryCode()},
        {key("mobileNetworkCode"), m.mobileNetworkCode()},
        {key("isoCountryCode"), m.isoCountryCode()},
        {key("allowsVOIP"), m.allowsVOIP()},
        {key("imei"), m.imei()},
        {key("microphoneAvailable"), m.microphoneAvailable()},
        {key("rearCameraAvailable"), m.rearCameraAvailable()},
        {key("frontCameraAvailable"), m.frontCameraAvailable()},
        {key("rearCameraFlashAvailable"), m.rearCameraFlashAvailable()},
        {key("frontCameraFlashAvailable"), m.frontCameraFlashAvailable()},
        {key("gyroAvailable"), m.gyroAvailable()},
        {key("accelerometerAvailable"), m.accelerometerAvailable()},
        {key("magnetometerAvailable"), m.magnetometerAvailable()},
        {key("deviceMotionAvailable"), m.deviceMotionAvailable()},
        {key("headingAvailable"), m.headingAvailable()},
        {key("makePhoneAvailable"), m.makePhoneAvailable()},
        {key("touchidAvailable"), m.touchIDAvailable()},
    };
    for (auto it = read.constBegin(); it != read.constEnd(); ++it) {
        values_.insert(it.key(), it.value());
    }
    for (const char* name : kAlwaysEmpty) {
        values_.insert(key(name), QStringLiteral(""));
    }
    for (const char* name : kAlwaysFalse) {
        values_.insert(key(name), false);
    }
}

QVariantMap ClientCpaInfo::dictionary() const {
    // Every key goes in, "" for a text still unset.
    QVariantMap body;
    // A name that was never stored yields an invalid QVariant, which setSafetyObject has to deal
    // with. A value stored through setValue under a name outside keys() does not reach the body.
    // QVariantMap sorts by key, so the order of keys() does not carry over into the result.
    for (const QString& name : keys()) {
        QVCPAUtil::setSafetyObject(body, name, values_.value(name));
    }
    return body;
}

std::optional<QString> ClientCpaInfo::toJSON() const {
    return QVCPAUtil::jsonFromDictionary(dictionary());
}
