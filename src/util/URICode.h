#pragma once
// Percent-escaping of URI components (UTF-8, upper-case hex) and its inverse.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

class URICode {
public:
    // Escapes every byte except the unreserved ASCII letters, digits, '-', '.', '_' and '~',
    // so each of !*'();:@&=+$,/?%#[] is escaped too. A null text gives a null text.
    static QString escapeURIComponent(const QString& text);
    // Replaces every escape by the byte it names; nothing when an escape is not '%' with two
    // hex digits or the bytes are not UTF-8.
    static std::optional<QString> unescapeURIComponent(const QString& text);
    // Escapes the UTF-8 bytes of `text` except ASCII letters, digits and the bytes in `keep`.
    static QString percentEscape(const QString& text, const QByteArray& keep);
};
