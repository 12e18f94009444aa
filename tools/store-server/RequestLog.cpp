/*
 * Keeps a bounded, mutex-guarded list of request entries in memory, with a separate static step
 * that masks secret values in a map.
 */
#include "tools/store-server/RequestLog.h"

#include <QtCore/QStringList>

#include <utility>

namespace storeserver {

namespace {

constexpr int kMaxEntries = 5000;
constexpr char kHidden[] = "***";

// Matches by substring, ignoring case: "tokenKey" is secret, and so is "keyword", since it
// contains "key".
bool isSecretKey(const QString& key) {
    static const QStringList secrets{
        QStringLiteral("key"),    QStringLiteral("password"), QStringLiteral("passwd"),
        QStringLiteral("pwd"),    QStringLiteral("ticket"),   QStringLiteral("token"),
        QStringLiteral("cookie"), QStringLiteral("secret"),   QStringLiteral("tgt"),
    };
    const QString lower = key.toLower();
    for (const QString& secret : secrets) {
        if (lower.contains(secret)) {
            return true;
        }
    }
    return false;
}

} // namespace

QVariantMap RequestLog::redacted(const QVariantMap& values) {
    QVariantMap copy;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The name is tested before the type, so a map under a secret key is masked whole.
        if (isSecretKey(it.key())) {
            copy.insert(it.key(), QString::fromLatin1(kHidden));
        } else if (it->typeId() == QMetaType::QVariantMap) {
            copy.insert(it.key(), redacted(it->toMap()));
        } else {
            copy.insert(it.key(), *it);
        }
    }
    return copy;
}

// Stores the entry as given; masking with redacted() has to happen before the call.
void RequestLog::add(QVariantMap entry) {
    const std::lock_guard lock(mutex_);
    // With 5000 entries held, the oldest makes room for the new one.
    if (entries_.size() >= kMaxEntries) {
        entries_.removeFirst();
    }
    entries_.append(std::move(entry));
}

QVariantList RequestLog::entries() const {
    const std::lock_guard lock(mutex_);
    // Copied under the lock, so later adds leave the caller's list unchanged.
    return entries_;
}

void RequestLog::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace storeserver
