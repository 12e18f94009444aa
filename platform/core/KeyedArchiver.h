#pragma once
// Writes keyed archives: a value tree, or model objects (Codable) that write their own keyed
// fields, possibly holding further models and lists of models.
//
// A model's encode() receives a KeyedArchiver to write its fields into. The static
// archivedDataWithRootObject()/archiveRootObject() write a whole archive; a root QVariant may hold
// models anywhere in its tree (see Codable::wrap). Objects are written as a tree: a model reached
// twice is written twice, and a cycle of models fails the archive instead of recursing for
// ever.

#include "platform/core/Codable.h"
#include "platform/core/StorageError.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {

class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    void encodeBool(const QString& key, bool value);
    void encodeInt32(const QString& key, qint32 value);
    void encodeInt64(const QString& key, qint64 value);
    void encodeDouble(const QString& key, double value);
    // A null QString is recorded as no value, so it reads back as null, not as "".
    void encodeString(const QString& key, const QString& value);
    void encodeData(const QString& key, const QByteArray& value);
    // An invalid date is recorded as no value.
    void encodeDate(const QString& key, const QDateTime& value);
    // Any value tree; models inside it are encoded now.
    void encodeValue(const QString& key, const QVariant& value);
    // A model, encoded now; null is recorded as no value.
    void encodeObject(const QString& key, const Codable* object);
    void encodeObject(const QString& key, const Codable& object) { encodeObject(key, &object); }
    template <class T>
    void encodeObject(const QString& key, const std::shared_ptr<T>& object) {
        encodeObject(key, static_cast<const Codable*>(object.get()));
    }
    // A list of models (a container of std::shared_ptr to Codable subclasses), in order.
    template <class Container>
    void encodeObjects(const QString& key, const Container& objects) {
        encodeValue(key, Codable::wrapList(objects));
    }

    // The archive of a value tree or of one model; empty bytes plus an error on failure.
    static QByteArray archivedDataWithRootObject(const QVariant& root,
                                                 StorageError* error = nullptr);
    static QByteArray archivedDataWithRootObject(const Codable& root,
                                                 StorageError* error = nullptr);
    // Writes the archive to `path` atomically (the old file stays whole until the new one is
    // complete; the folder must exist). False, with the file untouched, on failure.
    static bool archiveRootObject(const QVariant& root, const QString& path,
                                  StorageError* error = nullptr);
    static bool archiveRootObject(const Codable& root, const QString& path,
                                  StorageError* error = nullptr);

private:
    struct State;
    KeyedArchiver(std::shared_ptr<State> state, int depth);

    // `value` with every model in it replaced by its archived form.
    QVariant toTree(const QVariant& value, int depth);
    QVariant objectTree(const Codable& object, int depth);
    static QByteArray finish(const QVariant& tree, const std::shared_ptr<State>& state,
                             StorageError* error);
    static bool writeFile(const QByteArray& bytes, const QString& path, StorageError* error);

    std::shared_ptr<State> state_;
    int depth_ = 0;
    QVariantMap fields_;
};

} // namespace platform
