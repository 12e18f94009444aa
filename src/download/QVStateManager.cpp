/*
 * Reads and changes named dictionaries in the standard user defaults, holding one recursive mutex
 * through each operation. The manager keeps no copy of its own, so a read goes to the defaults
 * each time.
 */
#include "src/download/QVStateManager.h"

#include "platform/core/UserDefaults.h"

QVStateManager& QVStateManager::sharedInstance() {
    static QVStateManager manager;
    return manager;
}

QVStateManager::QVStateManager()
    : defaults_(platform::UserDefaults::standard()) {}

QVariantMap QVStateManager::stateDictionaryWithStateName(const QString& name) const {
    const std::lock_guard guard(mutex_);
    return defaults_.dictionaryForKey(name);
}

void QVStateManager::setStateValue(const QVariant& value, const QString& key, const QString& name) {
    // Held from the read to the write back: two threads setting different keys of one dictionary
    // could otherwise each store a copy lacking the other's key.
    const std::lock_guard guard(mutex_);
    QVariantMap dictionary = defaults_.dictionaryForKey(name);
    if (value.isValid()) {
        dictionary.insert(key, value);
    } else {
        dictionary.remove(key);
    }
    defaults_.setDictionary(dictionary, name);
}

QVariant QVStateManager::stateValueForKey(const QString& key, const QString& name) const {
    const std::lock_guard guard(mutex_);
    return defaults_.dictionaryForKey(name).value(key);
}

void QVStateManager::removeStateForKey(const QString& key, const QString& name) {
    // The empty braces make an invalid QVariant, which setStateValue() takes as a removal; it also
    // does the locking.
    setStateValue({}, key, name);
}

void QVStateManager::removeStateWithStateName(const QString& name) {
    const std::lock_guard guard(mutex_);
    defaults_.removeObjectForKey(name);
}

void QVStateManager::setStateDictionary(const QVariantMap& dictionary, const QString& name) {
    const std::lock_guard guard(mutex_);
    defaults_.setDictionary(dictionary, name);
}

std::optional<QStringList> QVStateManager::allKeysWithStateName(const QString& name) const {
    const std::lock_guard guard(mutex_);
    const QVariant stored = defaults_.objectForKey(name);
    // A stored map with no entries passes this test and gives an empty list, not nullopt.
    if (stored.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return stored.toMap().keys();
}

bool QVStateManager::save() {
    const std::lock_guard guard(mutex_);
    defaults_.synchronize();
    return true;
}

void QVStateManager::lock() const {
    // Needs one unlock() from the same thread for each call.
    mutex_.lock();
}

void QVStateManager::unlock() const {
    mutex_.unlock();
}
