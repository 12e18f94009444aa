#pragma once
// Decodes JSON bytes into QVariant trees and encodes them back, keeping JSON null apart from a
// missing key and integers exact.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace platform {

struct JsonError {
    QString message;
    // Byte offset in the input where decoding failed; -1 when encoding failed.
    qsizetype offset = -1;
};

// A decoded or encoded value, or the reason there is none.
template <class T>
struct JsonResult {
    T value{};
    std::optional<JsonError> error;

    bool ok() const { return !error.has_value(); }
};

// Decoded values: objects are QVariantMap, arrays QVariantList, strings QString, true/false
// bool, numbers with a whole value that fits 64 bits qint64 (so ids past 2^53 survive; 2.0
// reads as 2 as well), other numbers double, and null a QVariant holding std::nullptr_t.
class Json {
public:
    enum class Format { Compact, Pretty };

    // Any JSON text, including a bare scalar at the top.
    static JsonResult<QVariant> parse(const QByteArray& bytes);
    // JSON text whose top is an object (an array); anything else is an error.
    static JsonResult<QVariantMap> parseObject(const QByteArray& bytes);
    static JsonResult<QVariantList> parseArray(const QByteArray& bytes);

    // Encodes maps (keys sorted), lists, strings, byte arrays (as UTF-8 text), URLs, booleans,
    // integers, finite doubles, null() and the invalid QVariant (both as null). Other types
    // and non-finite numbers are errors.
    static JsonResult<QByteArray> serialize(const QVariant& value, Format format = Format::Compact);

    // The value decoding gives for JSON null.
    static QVariant null();
    static bool isNull(const QVariant& value);

    // The value under `key`, or an invalid QVariant when the key is missing or holds null.
    static QVariant objectForKeyNotNull(const QVariantMap& map, const QString& key);
};

} // namespace platform
