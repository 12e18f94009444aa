#pragma once
// One app-wide event as the notification centre delivers it: a name, the object it was posted
// with, and a dictionary of details.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <any>
#include <cstddef>
#include <memory>

namespace platform {

// The object a notification is posted with. Observers that filter by object compare its
// identity (a pointer, never dereferenced); observers that need the object itself read it back
// as the QObject or the shared model it was posted as, or as the plain value it carries.
class NotificationObject {
public:
    NotificationObject() = default;
    NotificationObject(std::nullptr_t) {}
    // Identity only, for posters that are neither QObjects nor shared models.
    NotificationObject(const void* identity)
        : identity_(identity) {}
    // A QObject, readable through qobject() while it lives.
    NotificationObject(QObject* object)
        : identity_(object)
        , qobject_(object) {}
    // A shared model, kept alive as long as the notification and readable through shared<T>().
    template <class T>
    NotificationObject(std::shared_ptr<T> object)
        : identity_(object.get())
        , shared_(std::move(object)) {}

    // A plain value (a dictionary, a number) posted as the object. It has no identity, so only
    // observers that take any object receive it.
    static NotificationObject fromValue(QVariant value) {
        NotificationObject object;
        object.value_ = std::move(value);
        return object;
    }

    const void* identity() const { return identity_; }
    bool isEmpty() const { return identity_ == nullptr && !value_.isValid(); }
    QObject* qobject() const { return qobject_.data(); }
    // The shared model when it was posted as std::shared_ptr<T> with this very T, else null.
    template <class T>
    std::shared_ptr<T> shared() const {
        const auto* held = std::any_cast<std::shared_ptr<T>>(&shared_);
        return held ? *held : nullptr;
    }
    QVariant value() const { return value_; }

private:
    const void* identity_ = nullptr;
    QPointer<QObject> qobject_;
    std::any shared_;
    QVariant value_;
};

struct Notification {
    QString name;
    NotificationObject object;
    QVariantMap userInfo;
};

} // namespace platform
