#pragma once
// The change notices of one typed property: the object that has the property keeps one of
// these beside its value and calls changed() whenever the value changes; observers register a
// handler that is told the old and the new value.
//
// Every observer is tied to an owner (the screen or controller that asked). Handlers never run
// after their owner is destroyed, and their entries are dropped then; nothing here holds the
// observed object, so an observer keeps nothing alive. Main thread only, like the objects that
// have such properties.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <typename T>
class ObservableProperty {
public:
    using Handler = std::function<void(const T& oldValue, const T& newValue)>;
    using ObserverId = std::uint64_t;

    ObservableProperty() = default;
    // An object copied or moved gets no observers of the original.
    ObservableProperty(const ObservableProperty&) {}
    ObservableProperty& operator=(const ObservableProperty&) { return *this; }

    // Tells `handler` of each change from now on, while `owner` lives. Answers an id for
    // removeObserver(); a null owner registers nothing and answers 0.
    ObserverId observe(QObject* owner, Handler handler) {
        if (owner == nullptr || !handler) {
            return 0;
        }
        const ObserverId id = nextId_++;
        observers_.push_back({QPointer<QObject>(owner), std::move(handler), id});
        return id;
    }
    void removeObserver(ObserverId id) {
        std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
    }
    // Every observer that `owner` registered.
    void removeObservers(const QObject* owner) {
        std::erase_if(observers_, [owner](const Observer& o) { return o.owner.data() == owner; });
    }
    // Observers whose owners still live.
    int observerCount() const {
        return static_cast<int>(std::count_if(observers_.begin(), observers_.end(),
                                              [](const Observer& o) { return !o.owner.isNull(); }));
    }

    // Tells the observers, in the order they registered, when the value really changed. A
    // handler may add or remove observers; ones added during the call hear the next change.
    void changed(const T& oldValue, const T& newValue) {
        if (oldValue == newValue) {
            return;
        }
        std::erase_if(observers_, [](const Observer& o) { return o.owner.isNull(); });
        const std::vector<ObserverId> ids = currentIds();
        for (const ObserverId id : ids) {
            const auto it = std::find_if(observers_.begin(), observers_.end(),
                                         [id](const Observer& o) { return o.id == id; });
            if (it == observers_.end() || it->owner.isNull()) {
                continue;
            }
            const Handler handler = it->handler; // the handler may remove its own entry
            handler(oldValue, newValue);
        }
    }
    // Stores `value` in `field` and tells the observers when it differs. True when it did.
    bool assign(T& field, T value) {
        if (field == value) {
            return false;
        }
        T old = std::exchange(field, std::move(value));
        changed(old, field);
        return true;
    }

private:
    struct Observer {
        QPointer<QObject> owner;
        Handler handler;
        ObserverId id = 0;
    };

    std::vector<ObserverId> currentIds() const {
        std::vector<ObserverId> ids;
        ids.reserve(observers_.size());
        for (const Observer& o : observers_) {
            ids.push_back(o.id);
        }
        return ids;
    }

    std::vector<Observer> observers_;
    ObserverId nextId_ = 1;
};

} // namespace platform
