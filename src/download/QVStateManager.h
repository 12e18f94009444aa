#pragma once
// A shared store of named dictionaries kept in the user defaults, one defaults key per
// dictionary. The download bookkeeping keeps its step, state and progress dictionaries here.
// Each read-copy-write of a dictionary runs under one process-wide lock, so threads may use
// the store at once. Writes reach the disk only through save().

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

class QVStateManager {
public:
    static QVStateManager& sharedInstance();

    // A copy of the dictionary stored under `name` (empty when none).
    QVariantMap stateDictionaryWithStateName(const QString& name) const;
    // Sets `value` under `key` in the dictionary `name`; an invalid value removes the key.
    void setStateValue(const QVariant& value, const QString& key, const QString& name);
    // The value, or an invalid variant when absent.
    QVariant stateValueForKey(const QString& key, const QString& name) const;
    void removeStateForKey(const QString& key, const QString& name);
    void removeStateWithStateName(const QString& name);
    // The keys of the stored dictionary; none when the stored value is not a dictionary.
    std::optional<QStringList> allKeysWithStateName(const QString& name) const;
    // Writes the user defaults to disk; true.
    bool save();

private:
    QVStateManager() = default;
};
