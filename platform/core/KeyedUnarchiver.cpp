/*
 * Decodes archive bytes into a tree and rebuilds the models in it. materialize() walks the tree
 * and, at an ArchivedObject, calls the factory registered for its class name with a new
 * KeyedUnarchiver over that object's fields. When the factory asks for a nested value,
 * materialize() runs again on that field, so inner models are built on demand and a field that is
 * not asked for is not built. The unarchivers of one read share a State, and an unknown class
 * recorded there turns the whole result into an empty QVariant.
 */
#include "platform/core/KeyedUnarchiver.h"

#include "platform/core/ArchiveFormat.h"
#include "platform/core/CodableRegistry.h"

#include "platform/core/StoredFile.h"

#include <cmath>
#include <limits>

namespace platform {

// Shared by the unarchivers of one archive, so that a class missing deep inside fails the
// whole read.
struct KeyedUnarchiver::State {
    // Set from const methods: they hold the State through a pointer, so their constness does not
    // cover it.
    StorageError error;
};

KeyedUnarchiver::KeyedUnarchiver(std::shared_ptr<State> state, QVariantMap fields)
    : state_(std::move(state))
    , fields_(std::move(fields)) {}

QVariant KeyedUnarchiver::unarchiveObjectWithData(const QByteArray& data, StorageError* error) {
    QString failure;
    const auto tree = ArchiveFormat::decode(data, &failure);
    if (!tree) {
        reportStorageError(error, {StorageError::Code::Malformed, failure});
        return {};
    }
    // Has no fields of its own; it exists to run materialize() with a fresh State, so separate
    // reads do not see each other's errors.
    const KeyedUnarchiver root(std::make_shared<State>(), {});
    QVariant value = root.materialize(*tree);
    // Can only be checked after the walk. By then value may hold models built before the failure,
    // and they are dropped here.
    if (root.state_->error) {
        reportStorageError(error, root.state_->error);
        return {};
    }
    reportStorageError(error, {});
    return value;
}

QVariant KeyedUnarchiver::unarchiveObjectWithFile(const QString& path, StorageError* error) {
    return StoredFile::readDecoded(path, error, [](const QByteArray& bytes, StorageError* e) {
        return unarchiveObjectWithData(bytes, e);
    });
}

QVariant KeyedUnarchiver::materialize(const QVariant& node) const {
    // Compared by metatype because a custom type gets its id at run time and cannot be a case
    // label below.
    if (node.metaType() == QMetaType::fromType<ArchivedObject>()) {
        // After a failure no further factory is started. One that is already running may therefore
        // get an empty value for a nested model and has to cope with it, although its object is
        // discarded in the end.
        if (state_->error) {
            return {};
        }
        const auto archived = node.value<ArchivedObject>();
        const auto factory = CodableRegistry::factory(archived.className);
        if (!factory) {
            state_->error = {
                StorageError::Code::UnknownClass,
                QStringLiteral("no class registered as \"%1\"").arg(archived.className)};
            return {};
        }
        // The fields are passed on as stored; the factory's decode calls build what is inside
        // them. The unarchiver is a temporary that ends with this statement, so a factory must not
        // keep a reference to it.
        return Codable::wrap(factory(KeyedUnarchiver(state_, archived.fields)));
    }
    switch (node.typeId()) {
    case QMetaType::QVariantList: {
        // A copy that detaches when written to, so the stored node keeps its archived form.
        QVariantList list = node.toList();
        for (QVariant& item : list) {
            item = materialize(item);
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = node.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            it.value() = materialize(it.value());
        }
        return map;
    }
    default:
        return node;
    }
}

bool KeyedUnarchiver::containsValueForKey(const QString& key) const {
    return fields_.contains(key);
}

QStringList KeyedUnarchiver::allKeys() const {
    return fields_.keys();
}

// Text is not converted: a stored "12" counts as no number. A missing key yields an invalid
// QVariant and ends in the default case too.
std::optional<QVariant> KeyedUnarchiver::number(const QString& key) const {
    const QVariant value = fields_.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value;
    default:
        return std::nullopt;
    }
}

bool KeyedUnarchiver::decodeBool(const QString& key) const {
    const auto value = number(key);
    if (!value) {
        return false;
    }
    // A real is compared as a real, because toLongLong() would round 0.25 to 0 and make it false.
    return value->typeId() == QMetaType::Double ? value->toDouble() != 0 : value->toLongLong() != 0;
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key) const {
    const auto value = number(key);
    if (!value) {
        return 0;
    }
    if (value->typeId() == QMetaType::Double) {
        // Only reals that fit convert; the others (NaN, out of range) give the default.
        const double real = value->toDouble();
        // The range is half open: -2^63 fits in a qint64 but 2^63 does not, and casting a real
        // outside it is undefined. Reals that fit are cut toward zero, so 2.9 gives 2 and -2.9
        // gives -2.
        constexpr double limit = 9223372036854775808.0; // 2^63
        return std::isfinite(real) && real >= -limit && real < limit ? qint64(real) : 0;
    }
    return value->toLongLong();
}

qint32 KeyedUnarchiver::decodeInt32(const QString& key) const {
    // Going through the wide value lets an oversized number be noticed: 3000000000 gives 0 and
    // does not wrap to -1294967296.
    const qint64 wide = decodeInt64(key);
    const bool fits =
        wide >= std::numeric_limits<qint32>::min() && wide <= std::numeric_limits<qint32>::max();
    return fits ? qint32(wide) : 0;
}

double KeyedUnarchiver::decodeDouble(const QString& key) const {
    const auto value = number(key);
    // Integers beyond 2^53 can lose their last digits here: 9007199254740993 becomes
    // 9007199254740992.
    return value ? value->toDouble() : 0.0;
}

QString KeyedUnarchiver::decodeString(const QString& key) const {
    const QVariant value = fields_.value(key);
    // The type is checked first because QVariant would otherwise turn a stored number 5 into the
    // text "5". The data and date accessors are strict in the same way.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QByteArray KeyedUnarchiver::decodeData(const QString& key) const {
    const QVariant value = fields_.value(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QDateTime KeyedUnarchiver::decodeDate(const QString& key) const {
    const QVariant value = fields_.value(key);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QVariantList KeyedUnarchiver::decodeArray(const QString& key) const {
    const QVariant value = fields_.value(key);
    return value.typeId() == QMetaType::QVariantList ? materialize(value).toList() : QVariantList();
}

QVariantMap KeyedUnarchiver::decodeDictionary(const QString& key) const {
    const QVariant value = fields_.value(key);
    return value.typeId() == QMetaType::QVariantMap ? materialize(value).toMap() : QVariantMap();
}

QVariant KeyedUnarchiver::decodeValue(const QString& key) const {
    // Nothing is cached, so asking twice for the same key runs the factories of its models twice.
    return materialize(fields_.value(key));
}

} // namespace platform
