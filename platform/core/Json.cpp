/*
 * Converts between JSON bytes and QVariant trees on top of Qt's JSON classes. Parsing lets Qt
 * decode the bytes and turns the result into variant maps, lists and scalars; serializing first
 * converts the variant tree recursively to QJsonValue, so a value without an encoding is reported
 * instead of silently lost. Qt's documents hold only objects and arrays at the top, so both
 * directions pass a bare scalar through a one-element array. Failures come back as a message with
 * a byte offset into the caller's input, or -1 when serializing.
 */
#include "platform/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QJsonValue>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns the size of the input when nothing but space is left, so callers must check before
// reading at the result.
qsizetype skipSpace(const QByteArray& bytes, qsizetype at) {
    while (at < bytes.size() && isJsonSpace(bytes.at(at))) {
        ++at;
    }
    return at;
}

// Where a top-level scalar starting at `at` ends: past the closing quote of a string, else at
// the first space or comma.
qsizetype endOfScalar(const QByteArray& bytes, qsizetype at) {
    if (bytes.at(at) == '"') {
        for (qsizetype i = at + 1; i < bytes.size(); ++i) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string: for the six bytes "a\"b" the result is 6, not 4.
            if (bytes.at(i) == '\\') {
                ++i;
            } else if (bytes.at(i) == '"') {
                return i + 1;
            }
        }
        return bytes.size();
    }
    while (at < bytes.size() && !isJsonSpace(bytes.at(at)) && bytes.at(at) != ',') {
        ++at;
    }
    return at;
}

// Declared ahead because lists and maps convert their items through it, and it converts nested
// lists and maps through them.
std::optional<QJsonValue> toJsonValue(const QVariant& value, QString& error);

// The first item that fails ends the whole conversion. Its message passes up unchanged through
// each level, and the partly built array is dropped.
std::optional<QJsonArray> toJsonArray(const QVariantList& list, QString& error) {
    QJsonArray array;
    for (const QVariant& item : list) {
        const auto converted = toJsonValue(item, error);
        if (!converted) {
            return std::nullopt;
        }
        array.append(*converted);
    }
    return array;
}

// One template serves both QVariantMap and QVariantHash. QJsonObject keeps its keys sorted, so the
// hash's arbitrary order does not reach the output.
template <class Map>
std::optional<QJsonObject> toJsonObject(const Map& map, QString& error) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto converted = toJsonValue(it.value(), error);
        if (!converted) {
            return std::nullopt;
        }
        object.insert(it.key(), *converted);
    }
    return object;
}

std::optional<QJsonValue> toJsonValue(const QVariant& value, QString& error) {
    // Chosen by the exact stored type, not by what the variant could convert to, so a type not
    // listed here fails with its name in the message.
    switch (value.metaType().id()) {
    // An unset variant is written as null too. After a round trip it is therefore a null for
    // isNull(), which it was not before.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        // Checked before the cast, which would turn 9223372036854775808 into a negative number.
        if (n > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            error = QStringLiteral("integer %1 does not fit 64 signed bits").arg(n);
            return std::nullopt;
        }
        return QJsonValue(static_cast<qint64>(n));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and the infinities have no JSON form, and Qt would write them as null without an
        // error.
        if (!std::isfinite(d)) {
            error = QStringLiteral("JSON has no encoding for %1").arg(d);
            return std::nullopt;
        }
        return QJsonValue(d);
    }
    case QMetaType::QString:
    case QMetaType::QChar:
        return QJsonValue(value.toString());
    case QMetaType::QByteArray:
        // The bytes are taken as UTF-8 text, not encoded as base64. Invalid sequences become
        // replacement characters, so arbitrary binary data does not survive.
        return QJsonValue(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QUrl:
        return QJsonValue(value.toUrl().toString(QUrl::FullyEncoded));
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        auto array = toJsonArray(value.toList(), error);
        return array ? std::optional<QJsonValue>(*array) : std::nullopt;
    }
    case QMetaType::QVariantMap: {
        auto object = toJsonObject(value.toMap(), error);
        return object ? std::optional<QJsonValue>(*object) : std::nullopt;
    }
    case QMetaType::QVariantHash: {
        auto object = toJsonObject(value.toHash(), error);
        return object ? std::optional<QJsonValue>(*object) : std::nullopt;
    }
    case QMetaType::QJsonValue:
        return value.toJsonValue();
    case QMetaType::QJsonObject:
        return QJsonValue(value.toJsonObject());
    case QMetaType::QJsonArray:
        return QJsonValue(value.toJsonArray());
    default:
        error = QStringLiteral("JSON has no encoding for a value of type %1")
                    .arg(QString::fromLatin1(value.metaType().name()));
        return std::nullopt;
    }
}

} // namespace

JsonResult<QVariant> Json::parse(const QByteArray& bytes) {
    const qsizetype start = skipSpace(bytes, 0);
    if (start == bytes.size()) {
        return {{}, JsonError{QStringLiteral("no JSON value in the input"), start}};
    }
    const bool container = bytes.at(start) == '{' || bytes.at(start) == '[';
    QJsonParseError parseError;
    // Decoded from the untouched input, leading space included, so Qt's offset already fits the
    // caller's bytes.
    if (container) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            return {{}, JsonError{parseError.errorString(), parseError.offset}};
        }
        return {document.isObject() ? QVariant(document.object().toVariantMap())
                                    : QVariant(document.array().toVariantList()),
                std::nullopt};
    }
    // Qt decodes only objects and arrays at the top, so a bare scalar is decoded as the one
    // element of an array around it.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The added bracket shifts offsets by one, and the closing one can push them past the
        // input. For 3 input bytes, offset 5 in the wrapped text becomes 4 and is then cut to 3.
        const qsizetype offset =
            std::min(std::max<qsizetype>(parseError.offset - 1, 0), bytes.size());
        return {{}, JsonError{parseError.errorString(), offset}};
    }
    const QJsonArray array = document.array();
    // Input such as 1,2 is valid inside the added brackets but is not one JSON value. It gives two
    // elements and is refused with offset 1, where the first value ends.
    if (array.size() != 1) {
        return {{},
                JsonError{QStringLiteral("unexpected content after the value"),
                          endOfScalar(bytes, start)}};
    }
    return {array.first().toVariant(), std::nullopt};
}

JsonResult<QVariantMap> Json::parseObject(const QByteArray& bytes) {
    auto parsed = parse(bytes);
    if (!parsed.ok()) {
        return {{}, parsed.error};
    }
    // parse() yields exactly this type for a top-level object, so comparing type ids is enough.
    // The error points at the first byte of the value: 2 for a 5 after two spaces.
    if (parsed.value.metaType().id() != QMetaType::QVariantMap) {
        return {{},
                JsonError{QStringLiteral("the JSON value is not an object"), skipSpace(bytes, 0)}};
    }
    return {parsed.value.toMap(), std::nullopt};
}

JsonResult<QVariantList> Json::parseArray(const QByteArray& bytes) {
    auto parsed = parse(bytes);
    if (!parsed.ok()) {
        return {{}, parsed.error};
    }
    if (parsed.value.metaType().id() != QMetaType::QVariantList) {
        return {{},
                JsonError{QStringLiteral("the JSON value is not an array"), skipSpace(bytes, 0)}};
    }
    return {parsed.value.toList(), std::nullopt};
}

JsonResult<QByteArray> Json::serialize(const QVariant& value, Format format) {
    QString error;
    const auto converted = toJsonValue(value, error);
    if (!converted) {
        // There is no input text to point into, hence -1 for the offset.
        return {{}, JsonError{error, -1}};
    }
    const auto qtFormat =
        format == Format::Pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (converted->isObject()) {
        return {QJsonDocument(converted->toObject()).toJson(qtFormat), std::nullopt};
    }
    if (converted->isArray()) {
        return {QJsonDocument(converted->toArray()).toJson(qtFormat), std::nullopt};
    }
    // A scalar is written as the one element of an array, without the brackets.
    const QByteArray inArray = QJsonDocument(QJsonArray{*converted}).toJson(QJsonDocument::Compact);
    // Compact output has no space or line end around the brackets, so dropping one byte at each
    // side leaves the scalar: [5] becomes 5. The requested format makes no difference here.
    return {inArray.mid(1, inArray.size() - 2), std::nullopt};
}

QVariant Json::null() {
    return QVariant::fromValue(nullptr);
}

bool Json::isNull(const QVariant& value) {
    // True for an explicit null, as parse() produces for a JSON null, but not for an unset
    // QVariant.
    return value.metaType().id() == QMetaType::Nullptr;
}

QVariant Json::objectForKeyNotNull(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    // A missing key and a null value both give an unset QVariant, so callers need one check for
    // the two cases.
    if (it == map.cend() || isNull(*it)) {
        return {};
    }
    return *it;
}

} // namespace platform
