#pragma once
// The app's keychain: generic-password items (data under a service and an account) kept in
// the desktop's Secret Service when the session has one, else in a private file in the app
// home. Item data is never logged.

#include "platform/crypto/KeychainBackend.h"
#include "platform/crypto/KeychainResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

namespace platform {

class Keychain {
public:
    // The process-wide keychain. Its store is chosen on first use: ZOZURU_KEYCHAIN=file
    // forces the file store; otherwise the Secret Service when the build has it and the
    // session bus answers (a probe that can block for up to two seconds), else the file store.
    static Keychain& shared();
    // Forgets the process-wide keychain, so the next shared() chooses its store again, for
    // the app home in use then (tests). No reference to the old one may be held.
    static void resetShared();

    explicit Keychain(std::unique_ptr<KeychainBackend> backend);

    // Thread-safe; each call is one step on the store, so a delete followed by an add is not
    // atomic as a whole.
    KeychainResult add(const QString& service, const QString& account, const QByteArray& data);
    KeychainResult update(const QString& service, const QString& account, const QByteArray& data);
    KeychainResult read(const QString& service, const QString& account);
    KeychainResult remove(const QString& service, const QString& account);

    const KeychainBackend& backend() const { return *backend_; }

    // The store shared() uses, made afresh (runs the probe).
    static std::unique_ptr<KeychainBackend> makeDefaultBackend();
    // Where the file store lives: <home>/Library/Keychains/keychain.db.
    static QString defaultFilePath();

private:
    const std::unique_ptr<KeychainBackend> backend_;
};

} // namespace platform
