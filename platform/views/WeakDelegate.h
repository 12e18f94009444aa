#pragma once
// A delegate, data source or action target that is not owned: when it is a QObject, its
// destruction makes the pointer read as nullptr, so a view never calls into a destroyed one.
// A plain C++ object is taken on trust to outlive its use, as the platform does.

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace platform {

template <class T>
class WeakDelegate {
public:
    WeakDelegate() = default;

    // Holds `pointer`, watching it when it is a QObject.
    void reset(T* pointer) {
        QObject* object = nullptr;
        if (pointer != nullptr) {
            object = dynamic_cast<QObject*>(pointer);
        }
        reset(pointer, object);
    }
    // Holds `pointer` for as long as `lifetime` lives; nullptr `lifetime` trusts the pointer.
    void reset(T* pointer, QObject* lifetime) {
        pointer_ = pointer;
        lifetime_ = lifetime;
        watched_ = lifetime != nullptr;
    }

    // The held pointer, or nullptr once the object it was tied to is gone.
    T* get() const { return expired() ? nullptr : pointer_; }
    // Whether it was tied to a QObject (live or destroyed since).
    bool isWatched() const { return watched_; }
    // Whether the QObject it was tied to has been destroyed.
    bool expired() const { return watched_ && lifetime_.isNull(); }

private:
    T* pointer_ = nullptr;
    QPointer<QObject> lifetime_;
    bool watched_ = false;
};

} // namespace platform
