/*
 * Provides an identifier that stays the same between launches. value() looks in memory, then in
 * the keychain, and then asks sharedValue(), which keeps its own copy in the user defaults and
 * makes a random one when there is none. What it finds is written back to the keychain and to
 * memory.
 */
#include "src/util/DeviceIdentifierHelper.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/UserDefaults.h"
#include "platform/crypto/Keychain.h"
#include "platform/crypto/SecureRandom.h"

#include <QtCore/QVariantMap>

#include <mutex>
#include <optional>

namespace {

// These names locate identifiers already stored; with other names, those would not be found.
constexpr char kIdentifierItem[] = "UUIDDIC";
constexpr char kIdentifierKey[] = "ZORovoerUUID";
// Where the helper keeps its own value between launches.
constexpr char kSharedValueDefaultsKey[] = "DeviceIdentifierHelper.sharedValue";
constexpr int kValueBytes = 20;

struct Cache {
    std::mutex mutex;
    std::optional<QString> value;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

} // namespace

QString DeviceIdentifierHelper::value() {
    Cache& cached = cache();
    // Held through the whole lookup, so two first callers cannot each make an identifier. The
    // helpers called below must not call value(), as the mutex is not recursive.
    const std::lock_guard lock(cached.mutex);
    if (cached.value) {
        return *cached.value;
    }
    const QString itemKey = QString::fromLatin1(kIdentifierItem);
    // A missing item or one that is not a map ends as an empty string.
    const QString stored =
        getKeychainQuery(itemKey).toMap().value(QString::fromLatin1(kIdentifierKey)).toString();
    if (!stored.isEmpty()) {
        cached.value = stored;
        return stored;
    }
    const QString fresh = sharedValue();
    save(itemKey, QVariantMap{{QString::fromLatin1(kIdentifierKey), fresh}});
    cached.value = fresh;
    return fresh;
}

QString DeviceIdentifierHelper::sharedValue() {
    auto& defaults = platform::UserDefaults::standard();
    const QString key = QString::fromLatin1(kSharedValueDefaultsKey);
    const QString kept = defaults.stringForKey(key);
    if (!kept.isEmpty()) {
        return kept;
    }
    const auto bytes = platform::SecureRandom::bytes(kValueBytes);
    if (!bytes) {
        return QString();
    }
    // Twenty bytes become 40 hex digits.
    const QString made = QString::fromLatin1(bytes->toHex());
    defaults.setString(made, key);
    return made;
}

QVariant DeviceIdentifierHelper::getKeychainQuery(const QString& key) {
    const platform::KeychainResult item = platform::Keychain::shared().read(key, key);
    if (!item.isOk()) {
        return QVariant();
    }
    return platform::KeyedUnarchiver::unarchiveObjectWithData(item.data());
}

void DeviceIdentifierHelper::save(const QString& key, const QVariant& object) {
    auto& keychain = platform::Keychain::shared();
    // Clears the earlier item first, so the add replaces it.
    keychain.remove(key, key);
    keychain.add(key, key, platform::KeyedArchiver::archivedDataWithRootObject(object));
}

void DeviceIdentifierHelper::forgetCachedValue() {
    Cache& cached = cache();
    const std::lock_guard lock(cached.mutex);
    // Stored copies stay, so the next value() reads the keychain again.
    cached.value.reset();
}
