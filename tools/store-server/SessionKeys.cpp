#include "tools/store-server/SessionKeys.h"

#include "platform/crypto/SecureRandom.h"

namespace storeserver {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr int kKeyLength = 16;
// Keys of this many devices at most; beyond it the table starts over rather than grow without
// bound, and those devices negotiate again on their next "8".
constexpr int kMaxDevices = 100000;
} // namespace

std::optional<QString> SessionKeys::makeKey() {
    QString key;
    while (key.size() < kKeyLength) {
        const auto bytes = platform::SecureRandom::bytes(kKeyLength);
        if (!bytes) {
            return std::nullopt;
        }
        for (const char byte : *bytes) {
            const int value = static_cast<unsigned char>(byte);
            // Bytes past the last whole multiple of the alphabet would favour its first letters.
            if (value < 256 - 256 % kAlphabetSize && key.size() < kKeyLength) {
                key.append(QLatin1Char(kAlphabet[value % kAlphabetSize]));
            }
        }
    }
    return key;
}

void SessionKeys::set(const QString& uuid, const QString& key) {
    const std::lock_guard lock(mutex_);
    if (keys_.size() >= kMaxDevices && !keys_.contains(uuid)) {
        keys_.clear();
    }
    keys_.insert(uuid, key);
}

std::optional<QString> SessionKeys::keyFor(const QString& uuid) const {
    const std::lock_guard lock(mutex_);
    const auto it = keys_.constFind(uuid);
    if (it == keys_.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace storeserver
