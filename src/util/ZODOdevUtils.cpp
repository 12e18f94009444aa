/*
 * Collects device and app facts into one map of request parameters, and adds small helpers for
 * hashing, checking and defaulting values. The map is built on first demand, kept behind a mutex
 * and handed out as copies until it is forgotten. The value checks compare the exact type held by
 * the QVariant, not what it could be converted to.
 */
#include "src/util/ZODOdevUtils.h"

#include "src/util/AppStateProvider.h"
#include "src/util/NSStringMD5.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/UtilFunctionTable.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/crypto/Digest.h"

#include <QtCore/QMetaType>

#include <mutex>
#include <optional>

namespace {

constexpr char kScreenKey[] = "screen";
constexpr char kClientKey[] = "client";
constexpr char kOsKey[] = "os";
constexpr char kUuidKey[] = "uuid";
constexpr char kOsVersionKey[] = "osVersion";
constexpr char kClientVersionKey[] = "clientVersion";
constexpr char kAppIdKey[] = "appId";
constexpr char kBrandKey[] = "brand";
constexpr char kModelKey[] = "model";
constexpr char kJsdKey[] = "jsd";
constexpr char kTabletClient[] = "ipad";
constexpr char kPhoneClient[] = "iphone";
constexpr char kTabletAppId[] = "4";
constexpr char kPhoneAppId[] = "2";
constexpr char kBrand[] = "apple";
constexpr char kNullText[] = "(null)";

} // namespace

QString ZODOdevUtils::clientName() {
    return QString::fromLatin1(platform::DeviceProfile::current().isPad() ? kTabletClient
                                                                          : kPhoneClient);
}

QString ZODOdevUtils::uuid() {
    return UIDeviceAddition::deviceUDID();
}

namespace {
struct KeptParams {
    std::mutex mutex;
    // Unset until the first request, and again after forgetSpecialParams().
    std::optional<QVariantMap> params;
};

KeptParams& keptParams() {
    // A function-local static is constructed on first use, and the language makes that safe
    // between threads.
    static KeptParams kept;
    return kept;
}
} // namespace

QVariantMap ZODOdevUtils::specialParams() {
    KeptParams& kept = keptParams();
    // The lock is held while the map is built, so threads racing on the first call all get the
    // same one. makeSpecialParams() must not call back into specialParams() or
    // forgetSpecialParams(), since std::mutex is not recursive.
    const std::lock_guard lock(kept.mutex);
    if (!kept.params) {
        kept.params = makeSpecialParams();
    }
    return *kept.params;
}

void ZODOdevUtils::forgetSpecialParams() {
    KeptParams& kept = keptParams();
    const std::lock_guard lock(kept.mutex);
    // Callers that already hold a map keep it, as they were given copies.
    kept.params.reset();
}

QVariantMap ZODOdevUtils::makeSpecialParams() {
    // Read in this order: the per-launch id last, as it stands at this moment.
    const QString screen = UIDeviceAddition::resolution();
    const QString client = clientName();
    // The os parameter carries the client name too, so a tablet sends "ipad" under both keys.
    const QString os = clientName();
    const QString deviceId = uuid();
    const QString osVersion = UIDeviceAddition::OSVersion();
    const QString clientVersion = UIDeviceAddition::clientVersion();
    // Chosen by the same isPad() test as clientName(): "4" goes with "ipad", "2" with "iphone".
    const QString appId = QString::fromLatin1(
        platform::DeviceProfile::current().isPad() ? kTabletAppId : kPhoneAppId);
    const QString model = UIDeviceAddition::deviceName();
    const QString jsd = AppStateProvider::current()->jsd();
    return QVariantMap{
        {QString::fromLatin1(kScreenKey), screen},
        {QString::fromLatin1(kClientKey), client},
        {QString::fromLatin1(kOsKey), os},
        {QString::fromLatin1(kUuidKey), deviceId.isNull() ? QStringLiteral("") : deviceId},
        {QString::fromLatin1(kOsVersionKey), osVersion},
        {QString::fromLatin1(kClientVersionKey), clientVersion},
        {QString::fromLatin1(kAppIdKey), appId},
        {QString::fromLatin1(kBrandKey), QString::fromLatin1(kBrand)},
        {QString::fromLatin1(kModelKey), model},
        {QString::fromLatin1(kJsdKey), jsd.isEmpty() ? QStringLiteral("") : jsd},
    };
}

QString ZODOdevUtils::MD5Encode(const QString& text) {
    return platform::Digest::hex(platform::DigestAlgorithm::Md5, NSStringMD5::utf8UpToZero(text));
}

bool ZODOdevUtils::validateString(const QVariant& object) {
    // The type test comes first because toString() would turn the number 5 into "5" and let it
    // pass.
    return object.metaType() == QMetaType::fromType<QString>() && !object.toString().isEmpty();
}

bool ZODOdevUtils::validateArray(const QVariant& object) {
    if (object.metaType() == QMetaType::fromType<QVariantList>()) {
        return !object.toList().isEmpty();
    }
    // QStringList is a metatype of its own, so the QVariantList test above does not cover it.
    if (object.metaType() == QMetaType::fromType<QStringList>()) {
        return !object.toStringList().isEmpty();
    }
    return false;
}

bool ZODOdevUtils::validateDictionary(const QVariant& object) {
    return object.metaType() == QMetaType::fromType<QVariantMap>() ||
           object.metaType() == QMetaType::fromType<QVariantHash>();
}

int ZODOdevUtils::screenScale() {
    return int(platform::DeviceProfile::current().scale());
}

QVariant ZODOdevUtils::getDefaultValueIfEmpty(const QVariant& value, const QVariant& defaultValue) {
    if (!value.isValid() || platform::Json::isNull(value)) {
        return defaultValue;
    }
    // Only strings are tested for emptiness; a 0, a false or an empty list comes back unchanged.
    if (value.metaType() == QMetaType::fromType<QString>()) {
        const QString text = value.toString();
        if (text.isEmpty() || text == QLatin1StringView(kNullText)) {
            return defaultValue;
        }
    }
    return value;
}

void ZODOdevUtils::load() {
    utilFunctionTable();
}
