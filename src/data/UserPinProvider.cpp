/*
 * Keeps one process-wide account provider behind a mutex and answers the static questions through
 * it. Each question first takes its own reference to the provider, then asks it, or falls back to
 * the logged-out answer when none is installed.
 */
#include "src/data/UserPinProvider.h"

#include <mutex>

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<UserPinProvider> provider;
};

Installed& installedProvider() {
    // Built on first use, which C++ makes thread-safe, so callers during static initialization
    // also find it ready.
    static Installed installed;
    return installed;
}

} // namespace

QString UserPinProvider::currentUserPin() const {
    return QStringLiteral("");
}

bool UserPinProvider::isLoggedIn() const {
    return false;
}

qint64 UserPinProvider::currentUserID() const {
    return 0;
}

void UserPinProvider::install(std::shared_ptr<UserPinProvider> provider) {
    Installed& state = installedProvider();
    const std::lock_guard lock(state.mutex);
    state.provider = std::move(provider);
}

std::shared_ptr<UserPinProvider> UserPinProvider::installed() {
    Installed& state = installedProvider();
    const std::lock_guard lock(state.mutex);
    // The copy keeps the provider alive after the lock is released, even if another thread
    // replaces it meanwhile. Callers thus query it without holding the mutex.
    return state.provider;
}

QString UserPinProvider::current() {
    const std::shared_ptr<UserPinProvider> provider = installed();
    const QString pin = provider ? provider->currentUserPin() : QString();
    // Covers both a missing provider and one that returns a null text.
    return pin.isNull() ? QStringLiteral("") : pin;
}

bool UserPinProvider::loggedIn() {
    const std::shared_ptr<UserPinProvider> provider = installed();
    return provider && provider->isLoggedIn();
}

qint64 UserPinProvider::userID() {
    const std::shared_ptr<UserPinProvider> provider = installed();
    return provider ? provider->currentUserID() : 0;
}
