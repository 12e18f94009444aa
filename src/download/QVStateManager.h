#pragma once
// A shared store of named dictionaries kept in the user defaults, one defaults key per
// dictionary. The download bookkeeping keeps its step, state and progress dictionaries here.
// Each read-copy-write of a dictionary runs under the store's one process-wide lock, so threads
// may use the store at once; the lock is recursive, and callers may hold it (lock()/unlock())
// around several steps that must not interleave with other threads'. Writes reach the disk
// only through save().

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <mutex>
#include <optional>

namespace platform {
class UserDefaults;
}

class QVStateManager {
public:
    static QVStateManager& sharedInstance();

    QVStateManager(const QVStateManager&) = delete;
    QVStateManager& operator=(const QVStateManager&) = delete;

    // A copy of the dictionary stored under `name` (empty when none).
    QVariantMap stateDictionaryWithStateName(const QString& name) const;
    // Sets `value` under `key` in the dictionary `name`; an invalid value removes the key.
    void setStateValue(const QVariant& value, const QString& key, const QString& name);
    // The value, or an invalid variant when absent.
    QVariant stateValueForKey(const QString& key, const QString& name) const;
    void removeStateForKey(const QString& key, const QString& name);
    void removeStateWithStateName(const QString& name);
    // Replaces the whole dictionary `name` in one write.
    void setStateDictionary(const QVariantMap& dictionary, const QString& name);
    // The keys of the stored dictionary; none when the stored value is not a dictionary.
    std::optional<QStringList> allKeysWithStateName(const QString& name) const;
    // Writes the user defaults to disk; true.
    bool save();

    // The process-wide lock (recursive).
    void lock() const;
    void unlock() const;

private:
    QVStateManager();

    platform::UserDefaults& defaults_;
    mutable std::recursive_mutex mutex_;
};
