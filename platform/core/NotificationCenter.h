#pragma once
// The app-wide event bus: observers register for a notification name (and optionally one
// posting object) and are called, in the order they registered, whenever it is posted.

#include "platform/core/Notification.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Registration and removal are safe from any thread. post() calls the observers on the
// posting thread before it returns; postOnMainQueue() posts on a later turn of the main
// thread's event loop. An observer removed on another thread while a post is running may
// still be in its call; one removed before a post starts calling it is never called.
class NotificationCenter {
    struct State;

public:
    using Callback = std::function<void(const Notification&)>;

    // Keeps an observer registered while it lives; destroying it (or remove()) unregisters.
    class ObserverToken {
    public:
        ~ObserverToken();
        ObserverToken(const ObserverToken&) = delete;
        ObserverToken& operator=(const ObserverToken&) = delete;

        void remove();

    private:
        friend class NotificationCenter;
        ObserverToken(std::weak_ptr<State> center, std::uint64_t id);

        std::weak_ptr<State> center_;
        std::uint64_t id_;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // Registers `callback` for `name` (empty: every name) posted with the object whose
    // identity is `object` (null: any object). The observer goes away when `owner` is
    // destroyed or removed with removeObserver(owner, ...); a null owner registers nothing.
    void addObserver(const QString& name, const void* object, Callback callback, QObject* owner);
    // The same, kept for as long as the returned token lives.
    [[nodiscard]] std::shared_ptr<ObserverToken> addObserver(const QString& name,
                                                             const void* object, Callback callback);

    // Removes every observer of `owner`.
    void removeObserver(const QObject* owner);
    // Removes the observers of `owner` registered for `name` and, when `object` is not null,
    // for that object.
    void removeObserver(const QObject* owner, const QString& name, const void* object = nullptr);

    void post(const Notification& notification) const;
    void post(const QString& name, const NotificationObject& object = {},
              const QVariantMap& userInfo = {}) const;
    // Posts from the main thread's event loop on a later turn, even when called there. The
    // object is held until then (a raw identity is only compared, so it may dangle safely).
    void postOnMainQueue(Notification notification) const;
    void postOnMainQueue(const QString& name, const NotificationObject& object = {},
                         const QVariantMap& userInfo = {}) const;

    // Observers registered for exactly `name` (the empty name counts those of every name), and
    // in all.
    int observerCount(const QString& name) const;
    int observerCount() const;

private:
    std::shared_ptr<State> state_;
};

} // namespace platform
