#pragma once
// Decodes application/x-www-form-urlencoded text (a query or a form body) exactly once: "+" is
// a blank, percent escapes become bytes, and the bytes must be UTF-8.

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class FormFields {
public:
    // Key to text; nothing for a broken escape, text that is not UTF-8, an empty key, or a key
    // given twice (two values for one name would let one of them pass unchecked). With
    // `equalRepeats` a key given again with the same value is taken once.
    static std::optional<QVariantMap> decode(QByteArrayView text, bool equalRepeats = false);
    // Adds `more` to `into`; false when a key is in both (with `equalRepeats`: with another
    // value).
    static bool merge(QVariantMap& into, const QVariantMap& more, bool equalRepeats = false);
    // Percent escapes made bytes, read as UTF-8 ("+" stays "+" unless `plusIsBlank`); nothing
    // for a broken escape or bytes that are not UTF-8.
    static std::optional<QString> percentDecoded(QByteArrayView text, bool plusIsBlank = false);
};

} // namespace storeserver
