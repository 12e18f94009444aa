#pragma once
// Where keychain items live: generic-password items, each a piece of data under a service
// and an account. Implementations are safe to call from any thread.

#include "platform/crypto/KeychainResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // A short name of the store for diagnostics: "file" or "secret-service".
    virtual QString name() const = 0;

    // Stores a new item; AlreadyExists when there is one.
    virtual KeychainResult add(const QString& service, const QString& account,
                               const QByteArray& data) = 0;
    // Replaces the data of an item; NotFound when there is none.
    virtual KeychainResult update(const QString& service, const QString& account,
                                  const QByteArray& data) = 0;
    // The item's data, or NotFound.
    virtual KeychainResult read(const QString& service, const QString& account) = 0;
    // Deletes an item; NotFound when there is none.
    virtual KeychainResult remove(const QString& service, const QString& account) = 0;
};

} // namespace platform
