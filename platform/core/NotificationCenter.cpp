/*
 * Hands posted notifications to registered callbacks, either at once on the posting thread or
 * later from the application's event loop. The observer list, the watches on owners and the id
 * counter sit in one State behind one mutex. A post copies the matching entries under the mutex
 * and calls them after releasing it. Tokens, owner watches and queued posts hold the State weakly,
 * so they find nothing to do once it is gone.
 */
#include "platform/core/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcNotifications, "zozuru.notifications")
} // namespace

struct NotificationCenter::State {
    struct Entry {
        std::uint64_t id = 0;
        QString name;
        const void* object = nullptr;
        Callback callback;
        // The owner's address is the removal key; the guard tells whether it still lives.
        const QObject* ownerKey = nullptr;
        // Also null for entries that belong to a token, so deliver() tests ownerKey before it
        // reads anything into a null here.
        QPointer<QObject> owner;
        // Set under the mutex when the entry leaves the list; a post that copied the entry
        // before then reads it to skip the call.
        std::atomic<bool> removed{false};
    };

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
    // One watch on each owner's destroyed() signal, however many observers it has.
    std::unordered_map<const QObject*, QMetaObject::Connection> watches;
    // Counts up under the mutex and does not reuse an id, so a token can only remove its own
    // entry.
    std::uint64_t nextId = 1;

    // Removes the entries `drop` selects. Watches of owners left without observers are handed
    // back so they can be disconnected outside the lock.
    template <class Pred>
    std::vector<QMetaObject::Connection> removeWhere(Pred drop) {
        std::vector<QMetaObject::Connection> unwatched;
        std::lock_guard lock(mutex);
        std::vector<const QObject*> touchedOwners;
        // The partition must be stable because deliver() calls observers in list order: dropping 2
        // from 1, 2, 3, 4 has to leave 1, 3, 4.
        auto kept = std::stable_partition(entries.begin(), entries.end(),
                                          [&](const auto& e) { return !drop(*e); });
        for (auto it = kept; it != entries.end(); ++it) {
            (*it)->removed = true;
            if ((*it)->ownerKey) {
                touchedOwners.push_back((*it)->ownerKey);
            }
        }
        entries.erase(kept, entries.end());
        // Runs after the erase, so an owner counts as still observing only through entries that
        // were kept. An owner with two dropped entries appears here twice; the second time its
        // watch is already gone from the map, so the connection is handed back once.
        for (const QObject* owner : touchedOwners) {
            const bool stillObserving =
                std::any_of(entries.begin(), entries.end(),
                            [&](const auto& e) { return e->ownerKey == owner; });
            const auto watch = watches.find(owner);
            if (!stillObserving && watch != watches.end()) {
                unwatched.push_back(watch->second);
                watches.erase(watch);
            }
        }
        return unwatched;
    }

    void removeAndUnwatch(const std::function<bool(const Entry&)>& drop) {
        for (const auto& connection : removeWhere(drop)) {
            QObject::disconnect(connection);
        }
    }

    void deliver(const Notification& notification) const {
        std::vector<std::shared_ptr<Entry>> matching;
        {
            std::lock_guard lock(mutex);
            for (const auto& entry : entries) {
                const bool nameMatches = entry->name.isEmpty() || entry->name == notification.name;
                const bool objectMatches =
                    entry->object == nullptr || entry->object == notification.object.identity();
                if (nameMatches && objectMatches) {
                    matching.push_back(entry);
                }
            }
        }
        // No lock is held here, so a callback may register, remove or post without deadlocking on
        // the mutex. An observer added by a callback is not in this copy and hears later posts.
        for (const auto& entry : matching) {
            // The flag is read just before the call, so an observer removed by an earlier callback
            // of the same post is skipped.
            if (entry->removed || (entry->ownerKey && entry->owner.isNull())) {
                continue;
            }
            entry->callback(notification);
        }
    }
};

// ---- ObserverToken

NotificationCenter::ObserverToken::ObserverToken(std::weak_ptr<State> center, std::uint64_t id)
    : center_(std::move(center))
    , id_(id) {}

NotificationCenter::ObserverToken::~ObserverToken() {
    remove();
}

// A second call, or the destructor after an explicit call, finds the weak pointer reset and does
// nothing.
void NotificationCenter::ObserverToken::remove() {
    if (const auto center = center_.lock()) {
        center->removeAndUnwatch([id = id_](const State::Entry& e) { return e.id == id; });
    }
    center_.reset();
}

// ---- NotificationCenter

NotificationCenter::NotificationCenter()
    : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() {
    std::vector<QMetaObject::Connection> watches;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& [owner, connection] : state_->watches) {
            watches.push_back(connection);
        }
        state_->watches.clear();
    }
    for (const auto& connection : watches) {
        QObject::disconnect(connection);
    }
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const QString& name, const void* object, Callback callback,
                                     QObject* owner) {
    if (!owner) {
        qCWarning(lcNotifications) << "observer of" << name << "has no owner; not registered";
        return;
    }
    auto entry = std::make_shared<State::Entry>();
    entry->name = name;
    entry->object = object;
    entry->callback = std::move(callback);
    // ownerKey is compared but not dereferenced, so it still matches in the destroyed() handler,
    // when the QPointer no longer gives the address.
    entry->ownerKey = owner;
    entry->owner = owner;

    // Held across the lookup and the connect, so two threads registering for the same owner cannot
    // both add a watch.
    std::lock_guard lock(state_->mutex);
    entry->id = state_->nextId++;
    state_->entries.push_back(std::move(entry));
    if (!state_->watches.contains(owner)) {
        // Direct connection: runs on the thread that destroys the owner, before its memory is
        // gone, so no later post can reach it.
        state_->watches.emplace(
            owner, QObject::connect(owner, &QObject::destroyed,
                                    [weak = std::weak_ptr<State>(state_), owner] {
                                        if (const auto state = weak.lock()) {
                                            state->removeWhere([owner](const State::Entry& e) {
                                                return e.ownerKey == owner;
                                            });
                                        }
                                    }));
    }
}

std::shared_ptr<NotificationCenter::ObserverToken>
NotificationCenter::addObserver(const QString& name, const void* object, Callback callback) {
    // ownerKey stays null, so no watch is made and the entry stays until its token removes it.
    auto entry = std::make_shared<State::Entry>();
    entry->name = name;
    entry->object = object;
    entry->callback = std::move(callback);

    std::uint64_t id = 0;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        entry->id = id;
        state_->entries.push_back(std::move(entry));
    }
    return std::shared_ptr<ObserverToken>(new ObserverToken(state_, id));
}

void NotificationCenter::removeObserver(const QObject* owner) {
    // Token entries have a null ownerKey, so letting null through would remove every one of them.
    if (!owner) {
        return;
    }
    state_->removeAndUnwatch([owner](const State::Entry& e) { return e.ownerKey == owner; });
}

void NotificationCenter::removeObserver(const QObject* owner, const QString& name,
                                        const void* object) {
    if (!owner) {
        return;
    }
    state_->removeAndUnwatch([&](const State::Entry& e) {
        // The name has to be equal here: an empty name removes just the observers registered with
        // an empty name, not all of the owner's. A null object matches entries with or without
        // one.
        return e.ownerKey == owner && e.name == name && (object == nullptr || e.object == object);
    });
}

void NotificationCenter::post(const Notification& notification) const {
    state_->deliver(notification);
}

void NotificationCenter::post(const QString& name, const NotificationObject& object,
                              const QVariantMap& userInfo) const {
    state_->deliver(Notification{name, object, userInfo});
}

void NotificationCenter::postOnMainQueue(Notification notification) const {
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcNotifications) << "no application to post" << notification.name << "on";
        return;
    }
    // The queued call runs on the thread the application object lives in. The notification is
    // moved into it, and if the center is destroyed before its turn comes, the post is dropped.
    QMetaObject::invokeMethod(
        app,
        [weak = std::weak_ptr<State>(state_), notification = std::move(notification)] {
            if (const auto state = weak.lock()) {
                state->deliver(notification);
            }
        },
        Qt::QueuedConnection);
}

void NotificationCenter::postOnMainQueue(const QString& name, const NotificationObject& object,
                                         const QVariantMap& userInfo) const {
    postOnMainQueue(Notification{name, object, userInfo});
}

int NotificationCenter::observerCount(const QString& name) const {
    std::lock_guard lock(state_->mutex);
    // Plain equality, without the wildcard of deliver(): with one observer of "a" and one of the
    // empty name, asking for "a" gives 1 although a post of "a" can reach both.
    return static_cast<int>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                          [&](const auto& e) { return e->name == name; }));
}

int NotificationCenter::observerCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->entries.size());
}

} // namespace platform
