#pragma once
// The session keys the server agreed with each device, by the device's "uuid". They live in
// memory only and are never written or logged; a restart makes every device negotiate again.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace storeserver {

class SessionKeys {
public:
    // A new key of random letters and digits; nothing when the generator fails.
    static std::optional<QString> makeKey();

    void set(const QString& uuid, const QString& key);
    std::optional<QString> keyFor(const QString& uuid) const;

private:
    mutable std::mutex mutex_;
    QHash<QString, QString> keys_;
};

} // namespace storeserver
