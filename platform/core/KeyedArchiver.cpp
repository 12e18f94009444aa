/*
 * Turns a value tree or a model into a tree of plain values and ArchivedObject nodes, which
 * ArchiveFormat encodes and StoredFile writes. toTree() walks containers and hands each model to
 * objectTree(), which runs the model's encode() against a nested archiver and collects the fields.
 * encodeValue() and encodeObject() lead back into those two, so the recursion passes through the
 * models' own code. A failure does not unwind the walk: it is noted in the shared state, empty
 * values take the failed places, and finish() checks the state before it encodes anything.
 */
#include "platform/core/KeyedArchiver.h"

#include "platform/core/ArchiveFormat.h"

#include "platform/core/StoredFile.h"

#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>

namespace platform {

// Shared by an archiver and the nested ones it makes for models, so a failure anywhere fails
// the whole archive.
struct KeyedArchiver::State {
    // Empty while nothing has failed. Writers test for that first, so the earliest message is the
    // one kept.
    QString failure;
};

KeyedArchiver::KeyedArchiver()
    : state_(std::make_shared<State>()) {}

KeyedArchiver::KeyedArchiver(std::shared_ptr<State> state, int depth)
    : state_(std::move(state))
    , depth_(depth) {}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeBool(const QString& key, bool value) {
    fields_.insert(key, value);
}

// Widened so that integers of both sizes are stored as LongLong, which KeyedUnarchiver::number()
// accepts; it does not accept Int.
void KeyedArchiver::encodeInt32(const QString& key, qint32 value) {
    fields_.insert(key, qint64(value));
}

void KeyedArchiver::encodeInt64(const QString& key, qint64 value) {
    fields_.insert(key, value);
}

void KeyedArchiver::encodeDouble(const QString& key, double value) {
    fields_.insert(key, value);
}

void KeyedArchiver::encodeString(const QString& key, const QString& value) {
    fields_.insert(key, value.isNull() ? QVariant() : QVariant(value));
}

void KeyedArchiver::encodeData(const QString& key, const QByteArray& value) {
    fields_.insert(key, value);
}

void KeyedArchiver::encodeDate(const QString& key, const QDateTime& value) {
    fields_.insert(key, value.isValid() ? QVariant(value) : QVariant());
}

// depth_ is the level of the model that owns this archiver, so its values sit one deeper. Starting
// from 0 here would keep a cycle of models from ever reaching the limit.
void KeyedArchiver::encodeValue(const QString& key, const QVariant& value) {
    fields_.insert(key, toTree(value, depth_ + 1));
}

void KeyedArchiver::encodeObject(const QString& key, const Codable* object) {
    fields_.insert(key, object ? objectTree(*object, depth_ + 1) : QVariant());
}

QVariant KeyedArchiver::toTree(const QVariant& value, int depth) {
    // A depth equal to kMaxDepth still passes. A cycle ends here because each round adds at least
    // one level.
    if (depth > ArchiveFormat::kMaxDepth) {
        if (state_->failure.isEmpty()) {
            state_->failure = QStringLiteral("values nested deeper than %1 levels (a cycle?)")
                                  .arg(ArchiveFormat::kMaxDepth);
        }
        // Ends this branch only. Siblings are still walked, but finish() then drops the whole
        // tree.
        return {};
    }
    // Tested before the type switch, so that a wrapped model is replaced by its archived form and
    // not taken for a leaf. The wrapper adds no level of its own, and a wrapped null becomes no
    // value.
    if (Codable::holdsObject(value)) {
        const auto object = Codable::unwrap(value);
        return object ? objectTree(*object, depth) : QVariant();
    }
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    // A string list is stored as an ordinary list, so it reads back as a QVariantList of strings.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            list.append(toTree(item, depth + 1));
        }
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                map.insert(it.key(), toTree(it.value(), depth + 1));
            }
        } else {
            // A hash is stored as a map, the one keyed container the unarchiver walks. The map
            // also sorts the keys, so the result does not depend on hash order.
            const QVariantHash source = value.toHash();
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                map.insert(it.key(), toTree(it.value(), depth + 1));
            }
        }
        return map;
    }
    default:
        return value; // the format checks the leaf types when the archive is written
    }
}

QVariant KeyedArchiver::objectTree(const Codable& object, int depth) {
    if (depth > ArchiveFormat::kMaxDepth) {
        if (state_->failure.isEmpty()) {
            state_->failure = QStringLiteral("models nested deeper than %1 levels (a cycle?)")
                                  .arg(ArchiveFormat::kMaxDepth);
        }
        return {};
    }
    // The nested archiver has its own fields_, so a model's keys cannot clash with its owner's,
    // while the shared state_ carries failures up. With a root model at depth 0, a list passed to
    // its encodeValue() is at 1 and a model in that list at 2.
    KeyedArchiver nested(state_, depth);
    object.encode(nested);
    ArchivedObject archived;
    archived.className = object.className();
    archived.fields = std::move(nested.fields_);
    // The reader finds the factory by this name. The check comes after encode(), so a failure
    // deeper in the model keeps its message.
    if (archived.className.isEmpty() && state_->failure.isEmpty()) {
        state_->failure = QStringLiteral("a model without a class name");
    }
    return QVariant::fromValue(std::move(archived));
}

QByteArray KeyedArchiver::finish(const QVariant& tree, const std::shared_ptr<State>& state,
                                 StorageError* error) {
    // A failure from the walk comes first, because the tree then has gaps and must not be encoded
    // as if it were complete.
    if (!state->failure.isEmpty()) {
        reportStorageError(error, {StorageError::Code::UnsupportedValue, state->failure});
        return {};
    }
    QString failure;
    auto bytes = ArchiveFormat::encode(tree, &failure);
    if (!bytes) {
        reportStorageError(error, {StorageError::Code::UnsupportedValue, failure});
        return {};
    }
    reportStorageError(error, {});
    return *bytes;
}

// The archiver made here supplies the state and runs the walk. Its fields_ stay empty, since the
// root is returned and not stored under a key.
QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant& root, StorageError* error) {
    KeyedArchiver archiver;
    const QVariant tree = archiver.toTree(root, 0);
    return finish(tree, archiver.state_, error);
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const Codable& root, StorageError* error) {
    KeyedArchiver archiver;
    const QVariant tree = archiver.objectTree(root, 0);
    return finish(tree, archiver.state_, error);
}

// Empty bytes are the only sign of a failed encoding. Returning before StoredFile is called leaves
// both the existing file and the reported error alone.
bool KeyedArchiver::writeFile(const QByteArray& bytes, const QString& path, StorageError* error) {
    if (bytes.isEmpty()) {
        return false; // the encoding failed and said why
    }
    return StoredFile::writeAtomically(bytes, path, error);
}

bool KeyedArchiver::archiveRootObject(const QVariant& root, const QString& path,
                                      StorageError* error) {
    // The encoding is an argument, so it has finished and reported before writeFile() starts.
    return writeFile(archivedDataWithRootObject(root, error), path, error);
}

bool KeyedArchiver::archiveRootObject(const Codable& root, const QString& path,
                                      StorageError* error) {
    return writeFile(archivedDataWithRootObject(root, error), path, error);
}

} // namespace platform
