#pragma once
// The text of a book's file (a chapter, the package document, the navigation file): UTF-8
// unless the file shows itself to be UTF-16, by a byte-order mark or by the zero bytes of an
// XML declaration or markup written in UTF-16 without one.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TextFileDecoder {
public:
    // Bad bytes of UTF-8, a lone surrogate of UTF-16 and an odd last byte each become U+FFFD.
    // A byte-order mark of UTF-16 is not part of the text.
    static QString decode(const QByteArray& bytes);

    enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };
    // The encoding the first bytes show, and how many of them are a byte-order mark.
    static Encoding detect(const QByteArray& bytes, qsizetype* markLength = nullptr);
};
