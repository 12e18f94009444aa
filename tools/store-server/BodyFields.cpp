/*
 * Reads typed values from a map and turns each bad one into an empty result plus a lasting failure
 * flag. A handler makes its reads, checks ok() once, and only then dereferences required values.
 * The map is held by reference and must outlive the reader.
 */
#include "tools/store-server/BodyFields.h"

#include "platform/core/Json.h"

namespace storeserver {

void BodyFields::fail(const QString& key) {
    if (ok_) {
        problem_ = key;
    }
    ok_ = false;
}

// Absent and null are treated alike. An optional field that is present must still pass, so an
// empty text fails. Length counts UTF-16 units.
std::optional<QString> BodyFields::text(const QString& key, int maxLength, bool required) {
    const auto it = values_.find(key);
    if (it == values_.end() || platform::Json::isNull(*it)) {
        if (required) {
            fail(key);
        }
        return std::nullopt;
    }
    if (it->typeId() != QMetaType::QString) {
        fail(key);
        return std::nullopt;
    }
    const QString value = it->toString();
    if (value.isEmpty() || value.size() > maxLength) {
        fail(key);
        return std::nullopt;
    }
    return value;
}

std::optional<QString> BodyFields::textOrEmpty(const QString& key, int maxLength, bool required) {
    const auto it = values_.find(key);
    if (it != values_.end() && it->typeId() == QMetaType::QString && it->toString().isEmpty()) {
        return QString();
    }
    return text(key, maxLength, required);
}

std::optional<qint64> BodyFields::integer(const QString& key, qint64 min, qint64 max,
                                          bool required) {
    const auto it = values_.find(key);
    if (it == values_.end() || platform::Json::isNull(*it)) {
        if (required) {
            fail(key);
        }
        return std::nullopt;
    }
    bool valid = false;
    qint64 value = 0;
    switch (it->typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        value = it->toLongLong(&valid);
        break;
    case QMetaType::QString:
        value = it->toString().toLongLong(&valid);
        break;
    // Other types, a double such as 1.5 among them, leave valid false and fail below.
    default:
        break;
    }
    if (!valid || value < min || value > max) {
        fail(key);
        return std::nullopt;
    }
    return value;
}

} // namespace storeserver
