#pragma once
// Keychain items in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret,
// one secret per service and account under the schema "org.zozuru.Keychain". Without
// libsecret in the build every call fails and probe() answers false.

#include "platform/crypto/KeychainBackend.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <mutex>

namespace platform {

class SecretServiceKeychainBackend final : public KeychainBackend {
public:
    // Whether the build has libsecret.
    static bool isBuiltIn();
    // True when a session bus is configured (DBUS_SESSION_BUS_ADDRESS) and a Secret Service
    // on it answers a ping within a short timeout. Blocks for at most that long.
    static bool probe();

    QString name() const override { return QStringLiteral("secret-service"); }

    KeychainResult add(const QString& service, const QString& account,
                       const QByteArray& data) override;
    KeychainResult update(const QString& service, const QString& account,
                          const QByteArray& data) override;
    KeychainResult read(const QString& service, const QString& account) override;
    KeychainResult remove(const QString& service, const QString& account) override;

private:
    // Serialises look-up-then-store sequences so add() and update() stay meaningful.
    std::mutex mutex_;
};

} // namespace platform
