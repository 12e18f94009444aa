/*
 * Tracks delayed calls in a process-wide registry, grouped by target, beside the clock that times
 * them. perform() records the call, schedules it, then stores the timer id; when the timer fires,
 * the call runs only if its record is still there to be taken. Cancelling removes the records
 * first and then stops the timers, so a timer that can't be stopped in time finds nothing to run.
 * The registry's mutex is released before timers are cancelled or callbacks run, which lets a
 * callback use DelayedCalls again.
 */
#include "platform/core/DelayedCalls.h"

#include "platform/core/Clock.h"

#include <QtCore/QObject>

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

void cancelTimers(const std::vector<Clock::TimerId>& ids) {
    for (const Clock::TimerId id : ids) {
        // A zero id means the call was cancelled before perform() stored its timer. That timer
        // still fires, but take() then finds no record and the callback is skipped.
        if (id != 0) {
            Clock::current().cancel(id);
        }
    }
}

// The pending calls of every target. A call is known by a serial of its own, recorded before
// it is scheduled, so that a call firing before perform() returns still finds itself.
class PendingCallRegistry {
public:
    static PendingCallRegistry& instance() {
        static PendingCallRegistry registry;
        return registry;
    }

    quint64 add(QObject* target, const QString& key) {
        const std::lock_guard lock(mutex_);
        const quint64 serial = nextSerial_++;
        auto [it, inserted] = targets_.try_emplace(target);
        // Connected once per target, however many calls it has; removeLocked() breaks the
        // connection when the last call goes.
        if (inserted) {
            // Direct connection: runs in ~QObject on the target's thread, before its address
            // can be reused.
            it->second.destroyed = QObject::connect(target, &QObject::destroyed,
                                                    [target] { instance().dropTarget(target); });
        }
        it->second.calls.push_back(Pending{serial, key, 0});
        return serial;
    }

    void setTimerId(const QObject* target, quint64 serial, Clock::TimerId id) {
        const std::lock_guard lock(mutex_);
        // The record may already be gone, because the call fired or was cancelled while it was
        // being scheduled; the id is then dropped.
        if (Pending* pending = find(target, serial)) {
            pending->timerId = id;
        }
    }

    // Removes the call; false when it was cancelled meanwhile.
    bool take(const QObject* target, quint64 serial) {
        const std::lock_guard lock(mutex_);
        // Serials are unique, so at most one record matches. Taking and cancelling use the same
        // lock, so whichever comes first settles whether the call runs.
        return removeLocked(target, [serial](const Pending& p) {
                   return p.serial == serial;
               }).size() == 1;
    }

    std::vector<Clock::TimerId> remove(const QObject* target, const QString* key) {
        const std::lock_guard lock(mutex_);
        // A null key matches all of the target's calls; otherwise all those with an equal key go,
        // not just the first.
        return removeLocked(target, [key](const Pending& p) { return !key || p.key == *key; });
    }

    int count(const QObject* target) {
        const std::lock_guard lock(mutex_);
        const auto it = targets_.find(target);
        return it == targets_.end() ? 0 : static_cast<int>(it->second.calls.size());
    }

private:
    struct Pending {
        quint64 serial;
        QString key;
        Clock::TimerId timerId; // 0 until schedule() has returned
    };
    struct TargetCalls {
        QMetaObject::Connection destroyed;
        std::vector<Pending> calls;
    };

    Pending* find(const QObject* target, quint64 serial) {
        const auto it = targets_.find(target);
        if (it == targets_.end()) {
            return nullptr;
        }
        for (Pending& pending : it->second.calls) {
            if (pending.serial == serial) {
                return &pending;
            }
        }
        return nullptr;
    }

    // Needs mutex_ held. Returns the timer ids of the removed calls, zeros included, for the
    // caller to cancel after unlocking.
    template <typename Predicate>
    std::vector<Clock::TimerId> removeLocked(const QObject* target, Predicate matches) {
        std::vector<Clock::TimerId> removed;
        const auto it = targets_.find(target);
        if (it == targets_.end()) {
            return removed;
        }
        auto& calls = it->second.calls;
        std::erase_if(calls, [&](const Pending& pending) {
            if (!matches(pending)) {
                return false;
            }
            removed.push_back(pending.timerId);
            return true;
        });
        // A target stays in the map only while it has calls. Dropping the entry with its
        // connection means the next add() for that target connects afresh.
        if (calls.empty()) {
            QObject::disconnect(it->second.destroyed);
            targets_.erase(it);
        }
        return removed;
    }

    // Runs while the target is being destroyed, so the pointer serves only as a map key and is not
    // dereferenced.
    void dropTarget(const QObject* target) { cancelTimers(remove(target, nullptr)); }

    std::mutex mutex_;
    std::unordered_map<const QObject*, TargetCalls> targets_;
    quint64 nextSerial_ = 1;
};

} // namespace

void DelayedCalls::perform(QObject* target, const QString& key, qint64 delayMs, Call fn) {
    if (!target) {
        qWarning("DelayedCalls: perform without a target is ignored");
        return;
    }
    PendingCallRegistry& registry = PendingCallRegistry::instance();
    const quint64 serial = registry.add(target, key);
    const Clock::TimerId id = Clock::current().schedule(
        delayMs,
        [target, serial, fn = std::move(fn)] {
            // Taking the record before running fn means pendingCount() no longer counts this call
            // inside fn, and fn can schedule the same key again.
            if (PendingCallRegistry::instance().take(target, serial)) {
                fn();
            }
        },
        target);
    // Comes after schedule() because the id is not known earlier. Until then the serial captured
    // by the callback identifies the call.
    registry.setTimerId(target, serial, id);
}

void DelayedCalls::cancel(const QObject* target, const QString& key) {
    cancelTimers(PendingCallRegistry::instance().remove(target, &key));
}

void DelayedCalls::cancelAll(const QObject* target) {
    cancelTimers(PendingCallRegistry::instance().remove(target, nullptr));
}

int DelayedCalls::pendingCount(const QObject* target) {
    return PendingCallRegistry::instance().count(target);
}

} // namespace platform
