#pragma once
// Base64 text for binary data: the standard alphabet with padding (one line, or wrapped at 64
// columns), the URL-safe alphabet without padding, and decoders that refuse what is not Base64.

#include <QtCore/QAnyStringView>
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>

namespace platform {

class Base64 {
public:
    // Standard alphabet, "=" padding, one line.
    static QString encode(QByteArrayView data);
    // Standard alphabet, "=" padding, a CR LF after every 64 characters except at the end.
    static QString encodeWrapped(QByteArrayView data);
    // "-" and "_" for 62 and 63, no padding, one line.
    static QString encodeUrlSafe(QByteArrayView data);

    // Decoders skip whitespace (line breaks included) anywhere and accept text with or without
    // the trailing "=". They answer nothing for a character outside their alphabet, "=" other
    // than at the very end or more of it than the length calls for, and a dangling single
    // character in the last group.
    static std::optional<QByteArray> decode(QAnyStringView text);
    static std::optional<QByteArray> decodeUrlSafe(QAnyStringView text);
};

} // namespace platform
