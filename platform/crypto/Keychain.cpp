/*
 * Chooses where keychain items are stored and hands each add, update, read and remove on to that
 * store. One instance serves the process: it is built under a lock on first use, from the
 * environment and a probe of the Secret Service, and stays until it is reset. The store is fixed
 * for the life of a Keychain, so a service that appears later changes nothing until then.
 */
#include "platform/crypto/Keychain.h"

#include "platform/core/Paths.h"
#include "platform/crypto/FileKeychainBackend.h"
#include "platform/crypto/SecretServiceKeychainBackend.h"

#include <mutex>

namespace platform {

namespace {
const char kBackendVariable[] = "ZOZURU_KEYCHAIN";
const QLatin1String kFileBackend("file");
} // namespace

namespace {
struct SharedKeychain {
    std::mutex mutex;
    std::unique_ptr<Keychain> keychain;
};

SharedKeychain& sharedKeychain() {
    static SharedKeychain shared;
    return shared;
}
} // namespace

Keychain& Keychain::shared() {
    SharedKeychain& shared = sharedKeychain();
    const std::lock_guard lock(shared.mutex);
    // Built with the lock held, so threads that arrive during a slow probe wait and then get the
    // same instance.
    if (!shared.keychain) {
        shared.keychain = std::make_unique<Keychain>(makeDefaultBackend());
    }
    return *shared.keychain;
}

void Keychain::resetShared() {
    SharedKeychain& shared = sharedKeychain();
    const std::lock_guard lock(shared.mutex);
    shared.keychain.reset();
}

Keychain::Keychain(std::unique_ptr<KeychainBackend> backend)
    : backend_(std::move(backend)) {}

std::unique_ptr<KeychainBackend> Keychain::makeDefaultBackend() {
    const bool forceFile = qEnvironmentVariable(kBackendVariable) == kFileBackend;
    // The probe comes last because it can block: a forced file store, or a build without
    // libsecret, skips it.
    if (!forceFile && SecretServiceKeychainBackend::isBuiltIn() &&
        SecretServiceKeychainBackend::probe()) {
        return std::make_unique<SecretServiceKeychainBackend>();
    }
    return std::make_unique<FileKeychainBackend>(defaultFilePath());
}

QString Keychain::defaultFilePath() {
    return Paths::library() + QStringLiteral("/Keychains/keychain.db");
}

KeychainResult Keychain::add(const QString& service, const QString& account,
                             const QByteArray& data) {
    return backend_->add(service, account, data);
}

KeychainResult Keychain::update(const QString& service, const QString& account,
                                const QByteArray& data) {
    return backend_->update(service, account, data);
}

KeychainResult Keychain::read(const QString& service, const QString& account) {
    return backend_->read(service, account);
}

KeychainResult Keychain::remove(const QString& service, const QString& account) {
    return backend_->remove(service, account);
}

} // namespace platform
