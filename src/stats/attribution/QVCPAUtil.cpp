/*
 * Builds the signature fields of a request and converts between dictionaries, JSON and text, with
 * type checks on loosely typed values. Both signing overloads collect their values and go through
 * one helper, which asks the sign service and checks its answer. The conversions run the same
 * validators before and after the JSON step, so a bad input and a bad result both come back as no
 * value.
 */
#include "src/stats/attribution/QVCPAUtil.h"

#include "src/stats/attribution/QVSignService.h"

#include "platform/core/Json.h"

#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

namespace {

const QString kSign = QStringLiteral("sign");
const QString kSt = QStringLiteral("st");
const QString kSv = QStringLiteral("sv");

// `keys` carries the signing order, which the map cannot do because it sorts by name. Only the
// three signature fields are passed on, and if one of them is missing or empty the caller gets
// nothing.
std::optional<QVariantMap> signedFields(const QVariantMap& values, const QStringList& keys) {
    const QVariantMap signature = QVSignService::getSignWithDic(values, keys);
    if (!QVCPAUtil::validateSignDictionary(signature)) {
        return std::nullopt;
    }
    return QVariantMap{
        {kSign, signature.value(kSign)}, {kSt, signature.value(kSt)}, {kSv, signature.value(kSv)}};
}

// A null QString and an empty one differ in Qt; this turns the first into the second, so the
// five-field overload signs an absent value as empty text.
QString orEmpty(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

std::optional<QVariantMap> QVCPAUtil::rsaDictionaryFromFunctionId(const QString& functionId,
                                                                  const QString& body,
                                                                  const QString& client,
                                                                  const QString& clientVersion,
                                                                  const QString& openudid) {
    // The open device id is signed before the client fields, though it comes last here.
    const QVariantMap values{{QStringLiteral("functionId"), orEmpty(functionId)},
                             {QStringLiteral("body"), orEmpty(body)},
                             {QStringLiteral("openudid"), orEmpty(openudid)},
                             {QStringLiteral("client"), orEmpty(client)},
                             {QStringLiteral("clientVersion"), orEmpty(clientVersion)}};
    return signedFields(values, {QStringLiteral("functionId"), QStringLiteral("body"),
                                 QStringLiteral("openudid"), QStringLiteral("client"),
                                 QStringLiteral("clientVersion")});
}

std::optional<QVariantMap> QVCPAUtil::rsaDictionaryFromFunctionId(const QString& functionId,
                                                                  const QString& body,
                                                                  const QString& openudid) {
    // Unlike the five-field overload, this one refuses null arguments; empty but non-null text is
    // still signed.
    if (functionId.isNull() || body.isNull() || openudid.isNull()) {
        return std::nullopt;
    }
    const QVariantMap values{{QStringLiteral("functionId"), functionId},
                             {QStringLiteral("body"), body},
                             {QStringLiteral("openudid"), openudid}};
    return signedFields(
        values, {QStringLiteral("functionId"), QStringLiteral("body"), QStringLiteral("openudid")});
}

std::optional<QByteArray> QVCPAUtil::dataFromDictionary(const QVariant& dictionary,
                                                        quint64 options) {
    if (!validateDicitonary(dictionary)) {
        return std::nullopt;
    }
    // Only the pretty-print bit of `options` has an effect; other bits are ignored.
    const auto written = platform::Json::serialize(
        dictionary, options & kPrettyPrinted ? platform::Json::Format::Pretty
                                             : platform::Json::Format::Compact);
    if (!written.ok() || !validateData(written.value)) {
        return std::nullopt;
    }
    return written.value;
}

std::optional<QString> QVCPAUtil::jsonFromDictionary(const QVariant& dictionary, quint64 options) {
    const auto data = dataFromDictionary(dictionary, options);
    if (!data) {
        return std::nullopt;
    }
    return QString::fromUtf8(*data);
}

std::optional<QVariantMap> QVCPAUtil::dictionaryFromData(const QVariant& data, quint64 options) {
    if (!validateData(data)) {
        return std::nullopt;
    }
    // The platform's reader always accepts a top-level scalar; without the option such a
    // reply is refused just the same, as no dictionary.
    Q_UNUSED(options);
    const auto read = platform::Json::parse(data.toByteArray());
    // Arrays and scalars such as [1] or 7 parse well but are refused here, while an empty
    // dictionary passes, since only the type is tested.
    if (!read.ok() || !validateDicitonary(read.value)) {
        return std::nullopt;
    }
    return read.value.toMap();
}

bool QVCPAUtil::validateString(const QVariant& value) {
    // The type is tested first because toString() would also turn a number 5 into "5".
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

bool QVCPAUtil::validateDicitonary(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap;
}

bool QVCPAUtil::validateData(const QVariant& value) {
    return value.typeId() == QMetaType::QByteArray && !value.toByteArray().isEmpty();
}

bool QVCPAUtil::validateSignDictionary(const QVariant& value) {
    if (!validateDicitonary(value)) {
        return false;
    }
    const QVariantMap map = value.toMap();
    // An absent key yields an invalid variant, which fails the type test, so presence needs no
    // check of its own.
    return validateString(map.value(kSign)) && validateString(map.value(kSt)) &&
           validateString(map.value(kSv));
}

void QVCPAUtil::setSafetyObject(QVariantMap& dictionary, const QString& key,
                                const QVariant& value) {
    if (key.isNull()) {
        return;
    }
    // In Qt 6 a variant holding a null QString does not itself report null, hence the third test.
    // Values such as 0 or false are not missing and are stored unchanged.
    const bool missing = !value.isValid() || value.isNull() ||
                         (value.typeId() == QMetaType::QString && value.toString().isNull());
    dictionary.insert(key, missing ? QVariant(QStringLiteral("")) : value);
}

QString QVCPAUtil::utf8Text(const QByteArray& bytes) {
    // Stateless decoding makes a sequence cut off at the end, such as a lone 0xC3, count as an
    // error instead of being kept for a next call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() works lazily, and the conversion to QString is what runs it; with `auto` here,
    // hasError() would be asked too early.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return QString();
    }
    // A null result means malformed bytes, so empty input must come back as empty, non-null text.
    return text.isNull() ? QStringLiteral("") : text;
}
