#pragma once
// Keychain items in one file readable only by the user (mode 0600 in a 0700 folder), for
// sessions without a Secret Service. The file is rewritten atomically on every change. A
// file that cannot be parsed is renamed aside under a dated name ("keychain.db.damaged-
// 20260101-120000"), with a warning in the log, and the store starts empty; it is never
// overwritten.

#include "platform/crypto/KeychainBackend.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>
#include <optional>
#include <utility>

namespace platform {

class FileKeychainBackend final : public KeychainBackend {
public:
    // `path` names the file; its folder is made on the first write and kept at 0700.
    explicit FileKeychainBackend(QString path);

    QString name() const override { return QStringLiteral("file"); }
    const QString& path() const { return path_; }

    KeychainResult add(const QString& service, const QString& account,
                       const QByteArray& data) override;
    KeychainResult update(const QString& service, const QString& account,
                          const QByteArray& data) override;
    KeychainResult read(const QString& service, const QString& account) override;
    KeychainResult remove(const QString& service, const QString& account) override;

private:
    using Key = std::pair<QString, QString>; // service, account
    using Items = std::map<Key, QByteArray>;

    // The items on disk (none for a missing file, or for a damaged one once it is moved
    // aside); nothing when the file cannot be read or moved aside, with the reason in `error`.
    std::optional<Items> load(QString& error) const;
    // Renames the store file to a free dated name beside it; that name, or empty on failure.
    QString keepAside() const;
    KeychainResult save(const Items& items) const;

    const QString path_;
};

} // namespace platform
