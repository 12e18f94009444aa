#pragma once
// The attribution kit's small utilities: the signed fields of a request, JSON conversion of
// dictionaries, the validation of values, and storing a field safely (never a missing key).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

class QVCPAUtil {
public:
    // Writing option: indented output instead of compact JSON.
    static constexpr quint64 kPrettyPrinted = 1;
    // Reading option: a top-level value that is no object or array is read (then refused as
    // no dictionary).
    static constexpr quint64 kAllowFragments = 4;

    // "sign", "st" and "sv" over functionId, body, openudid, client and clientVersion, in this
    // order; a null argument counts as "". Nothing when the signature lacks one of the three.
    static std::optional<QVariantMap> rsaDictionaryFromFunctionId(const QString& functionId,
                                                                  const QString& body,
                                                                  const QString& client,
                                                                  const QString& clientVersion,
                                                                  const QString& openudid);
    // The same over functionId, body and openudid.
    static std::optional<QVariantMap> rsaDictionaryFromFunctionId(const QString& functionId,
                                                                  const QString& body,
                                                                  const QString& openudid);

    static std::optional<QString> jsonFromDictionary(const QVariant& dictionary,
                                                     quint64 options = 0);
    static std::optional<QByteArray> dataFromDictionary(const QVariant& dictionary,
                                                        quint64 options = 0);
    static std::optional<QVariantMap> dictionaryFromData(const QVariant& data,
                                                         quint64 options = kAllowFragments);

    // A text of non-zero length.
    static bool validateString(const QVariant& value);
    // Any dictionary, an empty one included.
    static bool validateDicitonary(const QVariant& value);
    // Bytes of non-zero length.
    static bool validateData(const QVariant& value);
    // A dictionary whose "sign", "st" and "sv" are all non-empty texts.
    static bool validateSignDictionary(const QVariant& value);

    // Stores `value` under `key`, "" in place of a missing value; nothing for a null key.
    static void setSafetyObject(QVariantMap& dictionary, const QString& key, const QVariant& value);

    // The bytes as UTF-8 text, or a null text when they are not valid UTF-8.
    static QString utf8Text(const QByteArray& bytes);
};
