/*
 * Keeps a dictionary in memory over a property-list file, with one mutex guarding the path, the
 * dictionary and the flags. Reading is lazy and repeated until it succeeds, after which memory is
 * the source. Changing a value takes three calls: configs() for a copy, setConfigs() to replace
 * the whole, save() to write it.
 */
#include "src/app/QVConfigManager.h"

#include "src/data/QVFileManager.h"

#include "platform/core/PropertyList.h"

#include <QtCore/QMetaType>

#include <utility>

namespace {
constexpr char kConfigName[] = "setup";
constexpr char kConfigExtension[] = "plist";

QString resolvedPath() {
    return QVFileManager::filePathWithName(QString::fromLatin1(kConfigName),
                                           QString::fromLatin1(kConfigExtension));
}
} // namespace

QVConfigManager& QVConfigManager::sharedManager() {
    // The instance starts with an empty path, so its constructor reads nothing; the path is
    // resolved below, under the lock.
    static QVConfigManager instance(QString(), true);
    const std::lock_guard lock(instance.mutex_);
    if (!instance.made_) {
        // Made on first use (again after a reset): seeds the file and reads it.
        instance.made_ = true;
        instance.filePath_ = resolvedPath();
        instance.loadLocked();
    }
    return instance;
}

void QVConfigManager::resetSharedManager() {
    QVConfigManager& manager = sharedManager();
    const std::lock_guard lock(manager.mutex_);
    // The object itself survives; clearing made_ makes the next sharedManager() call resolve and
    // load again.
    manager.configs_.reset();
    manager.filePath_.clear();
    manager.made_ = false;
}

QVConfigManager::QVConfigManager(QString filePath)
    : QVConfigManager(std::move(filePath), false) {}

QVConfigManager::QVConfigManager(QString filePath, bool resolvesPath)
    : filePath_(std::move(filePath))
    , resolvesPath_(resolvesPath) {
    const std::lock_guard lock(mutex_);
    loadLocked();
}

// The caller must hold mutex_, which is not recursive. A failed read or a value of another type
// leaves configs_ as it was.
void QVConfigManager::loadLocked() {
    if (filePath_.isEmpty()) {
        return;
    }
    const QVariant value = platform::PropertyList::readFile(filePath_);
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        configs_ = value.toMap();
    }
}

QString QVConfigManager::filePath() const {
    const std::lock_guard lock(mutex_);
    return filePath_;
}

std::optional<QVariantMap> QVConfigManager::configs() {
    const std::lock_guard lock(mutex_);
    if (!configs_) {
        // The package may have seeded the file since, so the path is resolved afresh.
        if (resolvesPath_) {
            filePath_ = resolvedPath();
        }
        loadLocked();
    }
    return configs_;
}

void QVConfigManager::setConfigs(const QVariantMap& configs) {
    const std::lock_guard lock(mutex_);
    configs_ = configs;
}

bool QVConfigManager::save() {
    const std::lock_guard lock(mutex_);
    if (!configs_ || filePath_.isEmpty()) {
        return false;
    }
    return platform::PropertyList::writeFile(*configs_, filePath_);
}
