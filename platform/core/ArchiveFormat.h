#pragma once
// The byte layout of keyed archives, readable without knowing any class: a header (magic,
// version, payload length, CRC-32 of the payload) and then one tree of tagged values.
//
// A tree holds: null (an empty QVariant), bool, integers (read back as qint64), double,
// QString, QByteArray, QDateTime (read back in UTC, to the millisecond), QVariantList,
// QVariantMap and ArchivedObject, a model's class name with its keyed fields. Reading checks
// every length against the bytes that remain, so a corrupt length never allocates more than
// the archive's own size.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace platform {

// A model as archived: its class name and its fields, not yet built into an object.
struct ArchivedObject {
    QString className;
    QVariantMap fields;

    friend bool operator==(const ArchivedObject& a, const ArchivedObject& b) {
        return a.className == b.className && a.fields == b.fields;
    }
};

class ArchiveFormat {
public:
    static constexpr quint16 kVersion = 1;
    // Trees deeper than this are refused both ways, so a hostile archive cannot exhaust the
    // stack and a cycle of models cannot recurse for ever.
    static constexpr int kMaxDepth = 256;

    // The archive of `tree`; nothing (and the reason in `failure`) when it holds a value of
    // another type or nests too deep.
    static std::optional<QByteArray> encode(const QVariant& tree, QString* failure = nullptr);
    // The tree of an archive; nothing (and the reason) when the bytes are not a whole,
    // intact archive of a version this code reads.
    static std::optional<QVariant> decode(QByteArrayView bytes, QString* failure = nullptr);

    // CRC-32 (the polynomial of zip and PNG) of `bytes`.
    static quint32 crc32(QByteArrayView bytes);
    // The header bytes of a payload: magic, version, length and checksum.
    static QByteArray header(QByteArrayView payload);
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ArchivedObject)
