#pragma once
// The classes a keyed archive can bring back to life: a factory per archived class name,
// which builds the object from an unarchiver holding the object's keyed fields.
// Registration and look-up are safe from any thread; a later registration of a name
// replaces the earlier one.

#include "platform/core/Codable.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

class KeyedUnarchiver;

class CodableRegistry {
public:
    // Builds an object from its fields; may answer null to refuse them, which reads as no
    // object in its place.
    using Factory = std::function<std::shared_ptr<Codable>(const KeyedUnarchiver&)>;

    static void registerClass(const QString& className, Factory factory);
    // Registers T through its constructor T(const KeyedUnarchiver&).
    template <class T>
    static void registerClass(const QString& className) {
        registerClass(className, [](const KeyedUnarchiver& fields) -> std::shared_ptr<Codable> {
            return std::make_shared<T>(fields);
        });
    }

    static bool isRegistered(const QString& className);
    // The factory of a class; empty when the name is not registered.
    static Factory factory(const QString& className);
};

} // namespace platform
