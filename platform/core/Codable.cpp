/*
 * Converts shared model pointers to QVariant nodes and back, and tells model nodes apart by their
 * metatype.
 */
#include "platform/core/Codable.h"

namespace platform {

QVariant Codable::wrap(std::shared_ptr<Codable> object) {
    if (!object) {
        return {};
    }
    return QVariant::fromValue(std::move(object));
}

bool Codable::holdsObject(const QVariant& value) {
    // The match is exact: a QVariant made from a shared_ptr to a derived class does not count.
    return value.metaType() == QMetaType::fromType<std::shared_ptr<Codable>>();
}

std::shared_ptr<Codable> Codable::unwrapAny(const QVariant& value) {
    if (!holdsObject(value)) {
        return nullptr;
    }
    return value.value<std::shared_ptr<Codable>>();
}

} // namespace platform
