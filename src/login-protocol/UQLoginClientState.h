#pragma once
// What the login client shares with the commands it starts: the request state, the current
// ticket, the outside-platform tokens, the view of the stored login and the account. Commands
// change it on their network threads while the app reads it on the main thread, so every
// access goes through one lock; a message is built from a copy taken under it.

#include "src/login-protocol/UQLoginKeychainHelper.h"
#include "src/login-protocol/UQLoginTGTInfo.h"
#include "src/login-protocol/UQLoginTLVInfo.h"
#include "src/login-protocol/UQLoginWXQQTokenInfo.h"

#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

class UQLoginClientState {
public:
    struct Values {
        UQLoginTLVInfo tlvInfo;
        UQLoginTGTInfo a2Info;
        // Nothing after a logout.
        std::optional<UQLoginWXQQTokenInfo> wxqqTokenInfo;
        std::shared_ptr<const UQLoginKeychainHelper> keychainHelper;
        QString account;
    };

    UQLoginClientState() = default;
    explicit UQLoginClientState(Values values)
        : values_(std::move(values)) {}

    // Runs `fn` on the values with the lock held; keep it short and never call back into
    // anything that takes the lock again.
    template <class Fn>
    auto with(Fn&& fn) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return fn(values_);
    }

    UQLoginTLVInfo tlvInfo() {
        return with([](Values& values) { return values.tlvInfo; });
    }

private:
    std::mutex mutex_;
    Values values_;
};
