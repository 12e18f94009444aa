#pragma once
// The base of model objects that go into keyed archives: each names its class (the name its
// factory is registered under in CodableRegistry) and writes its own keyed fields.
//
// Inside a value tree (QVariantList, QVariantMap) a model travels as a QVariant holding a
// std::shared_ptr<Codable>; wrap() and unwrap() convert between the two.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class KeyedArchiver;

class Codable {
public:
    virtual ~Codable() = default;

    // The name the archive records for this object; a factory must be registered under it
    // for the object to be read back.
    virtual QString className() const = 0;
    // Writes the object's fields under their keys.
    virtual void encode(KeyedArchiver& archiver) const = 0;

    // A model as a value-tree node; a null pointer gives an empty QVariant.
    static QVariant wrap(std::shared_ptr<Codable> object);
    // Models as a value-tree list, in order.
    template <class Container>
    static QVariantList wrapList(const Container& objects) {
        QVariantList list;
        list.reserve(qsizetype(std::size(objects)));
        for (const auto& object : objects) {
            list.append(wrap(object));
        }
        return list;
    }

    // The model a value-tree node holds when it is a T; null otherwise.
    template <class T = Codable>
    static std::shared_ptr<T> unwrap(const QVariant& value) {
        return std::dynamic_pointer_cast<T>(unwrapAny(value));
    }
    // The models of type T in a value-tree list, in order; other entries are skipped.
    template <class T = Codable>
    static std::vector<std::shared_ptr<T>> unwrapList(const QVariant& value) {
        std::vector<std::shared_ptr<T>> objects;
        for (const QVariant& item : value.toList()) {
            if (auto object = unwrap<T>(item)) {
                objects.push_back(std::move(object));
            }
        }
        return objects;
    }

    // True when the node holds a model (even a null one).
    static bool holdsObject(const QVariant& value);

private:
    static std::shared_ptr<Codable> unwrapAny(const QVariant& value);
};

} // namespace platform

Q_DECLARE_METATYPE(std::shared_ptr<platform::Codable>)
