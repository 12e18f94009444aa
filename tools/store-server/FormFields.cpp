/*
 * Splits form text into pairs and decodes each half on its own, giving up on the first thing it
 * can't accept. decode cuts at "&" and "=", sends both halves through percentDecoded and lets
 * admits decide on repeated keys. merge applies that same rule when two decoded maps are joined.
 */
#include "tools/store-server/FormFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>

namespace storeserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<QString> FormFields::percentDecoded(QByteArrayView part, bool plusIsBlank) {
    QByteArray bytes;
    bytes.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+' && plusIsBlank) {
            bytes.append(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%41" passes with size 3, "%4" with size 2 is
            // refused.
            if (i + 2 >= part.size()) {
                return std::nullopt;
            }
            const int high = hexValue(part[i + 1]);
            const int low = hexValue(part[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // For example "%E4" gives 14 * 16 + 4 = 228, one byte of a longer UTF-8 character, so
            // text is decoded only after the loop.
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    // Stateless makes a character cut off at the end an error instead of input awaiting more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

namespace {

std::optional<QString> decodeComponent(QByteArrayView part) {
    return FormFields::percentDecoded(part, true);
}

// Whether `key` may be set to `value` in `fields`.
bool admits(const QVariantMap& fields, const QString& key, const QVariant& value,
            bool equalRepeats) {
    const auto it = fields.find(key);
    return it == fields.end() || (equalRepeats && *it == value);
}

} // namespace

std::optional<QVariantMap> FormFields::decode(QByteArrayView text, bool equalRepeats) {
    QVariantMap fields;
    qsizetype start = 0;
    // With end at text.size(), start becomes size + 1 and the loop ends; a trailing "&" gives one
    // last empty pair, which is skipped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('&', start);
        if (end < 0) {
            end = text.size();
        }
        const QByteArrayView pair = text.sliced(start, end - start);
        start = end + 1;
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        // Cutting comes before decoding, so "%26" and "%3D" stay data. Only the first "="
        // separates: "a=b=c" gives "b=c", and "a" alone gives an empty value.
        const auto key = decodeComponent(equals < 0 ? pair : pair.first(equals));
        const auto value = decodeComponent(equals < 0 ? QByteArrayView() : pair.sliced(equals + 1));
        if (!key || !value || key->isEmpty() || !admits(fields, *key, *value, equalRepeats)) {
            return std::nullopt;
        }
        fields.insert(*key, *value);
    }
    return fields;
}

bool FormFields::merge(QVariantMap& into, const QVariantMap& more, bool equalRepeats) {
    for (auto it = more.begin(); it != more.end(); ++it) {
        if (!admits(into, it.key(), it.value(), equalRepeats)) {
            // Keys added before the clash stay in `into`, so a caller must not use it after false.
            return false;
        }
        into.insert(it.key(), it.value());
    }
    return true;
}

} // namespace storeserver
