#pragma once
// Holds the network module's shared objects: each made once on first use, moved to the main
// thread, and deleted by the application object's teardown while Qt is still up. Objects
// made later are deleted first, so one may use another it made during its own making.

#include <QtCore/QCoreApplication>

#include <atomic>
#include <memory>

namespace platform::detail {

template <typename T>
std::unique_ptr<T>& singletonSlot() {
    static std::unique_ptr<T> slot;
    return slot;
}

// Set (for good) once the application object's teardown starts deleting the object: a worker
// thread checks it before reaching for an object that may be gone.
template <typename T>
std::atomic<bool>& singletonGone() {
    static std::atomic<bool> gone{false};
    return gone;
}

template <typename T, typename Make>
T& mainThreadSingleton(Make make) {
    static const bool made = [&] {
        auto& slot = singletonSlot<T>();
        slot = make();
        if (QCoreApplication* app = QCoreApplication::instance()) {
            if (slot->thread() != app->thread()) {
                slot->moveToThread(app->thread());
            }
            qAddPostRoutine([] {
                singletonGone<T>() = true;
                singletonSlot<T>().reset();
            });
        }
        return true;
    }();
    Q_UNUSED(made);
    return *singletonSlot<T>();
}

} // namespace platform::detail
