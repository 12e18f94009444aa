#pragma once
// The device identifier every request carries: a value of 40 hex digits kept for the device,
// pinned by the keychain item "UUIDDIC" so that it survives reinstalls, and cached for the
// process. Also the general keychain helpers that keep small archived objects under a key.

#include <QtCore/QString>
#include <QtCore/QVariant>

class DeviceIdentifierHelper {
public:
    // The device identifier: the cached value, else the keychain item's "ZORovoerUUID", else
    // the helper's own shared value (which is then written to the keychain item). Empty only
    // when no value can be made.
    static QString value();
    // The helper's own shared value: 40 hex digits kept in the user defaults, made once.
    static QString sharedValue();

    // The object archived in the generic-password item whose service and account are `key`;
    // an empty QVariant when there is none or it cannot be read.
    static QVariant getKeychainQuery(const QString& key);
    // Replaces that item with the archive of `object`. The keychain's answers are not checked.
    static void save(const QString& key, const QVariant& object);

    // Forgets the process cache, so the next value() reads the keychain as a new process
    // would.
    static void forgetCachedValue();
};
