/*
 * Keeps one process-wide table from class name to factory, read and written under a single mutex.
 * Look-up hands out a copy of the factory, so no factory runs while the lock is held.
 */
#include "platform/core/CodableRegistry.h"

#include <QtCore/QHash>

#include <mutex>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, CodableRegistry::Factory> factories;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void CodableRegistry::registerClass(const QString& className, Factory factory) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    // An empty factory takes the name out, so a registered name has something to call.
    if (factory) {
        r.factories.insert(className, std::move(factory));
    } else {
        r.factories.remove(className);
    }
}

bool CodableRegistry::isRegistered(const QString& className) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.factories.contains(className);
}

CodableRegistry::Factory CodableRegistry::factory(const QString& className) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.factories.value(className);
}

} // namespace platform
