#pragma once
// A box around one weak reference: the way every weak value attached to a controller is kept
// (the panel's host of a page, the observer of a host). It reads empty once the object is gone.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class WeakObjectContainer {
public:
    static std::shared_ptr<WeakObjectContainer> wrapObject(QObject* object);

    explicit WeakObjectContainer(QObject* object = nullptr)
        : object_(object) {}

    QObject* object() const { return object_.data(); }

private:
    QPointer<QObject> object_;
};
