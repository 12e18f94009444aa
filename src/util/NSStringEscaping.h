#pragma once
// Percent-escaping of texts that go into URLs whole, path separators included (the text
// extension Escaping).

#include <QtCore/QString>

class NSStringEscaping {
public:
    // The UTF-8 bytes of `text` percent-escaped, keeping only ASCII letters, digits and
    // "-._~": every character a URL cannot hold is escaped, and so are U+FFFC, = , ! $ & ' ( )
    // * + ; @ ? newline " < > # tab blank : and /.
    static QString stringWithPercentEscape(const QString& text);
};
