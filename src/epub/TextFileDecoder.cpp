/*
 * Turns a file's bytes into a QString, choosing the encoding from at most the first four bytes.
 * decode asks detect for the encoding and the length of a byte-order mark, cuts the mark off
 * UTF-16 input and has decodedUtf16 join the byte pairs. Everything else goes to Qt's UTF-8
 * decoder.
 */
#include "src/epub/TextFileDecoder.h"

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

bool isAsciiMarkup(char byte) {
    return byte == '<' || byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// The units of UTF-16 bytes in one byte order, each lone surrogate (and an odd last byte)
// replaced, so that the text never carries half a character.
QString decodedUtf16(QByteArrayView bytes, bool littleEndian) {
    const qsizetype count = bytes.size() / 2;
    // One unit per byte pair and one more for an odd last byte: 5 bytes give a count of 2 and a
    // length of 3. The buffer starts uninitialized, so each unit must be written below.
    QString text(count + bytes.size() % 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto unitAt = [&bytes, littleEndian](qsizetype i) {
        const auto first = char16_t(quint8(bytes[2 * i]));
        const auto second = char16_t(quint8(bytes[2 * i + 1]));
        return littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    };
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(unitAt(i + 1))) {
            out[i] = unit;
            out[i + 1] = unitAt(i + 1);
            // The low half was written together with the high one; visited by itself it would be
            // taken for a lone surrogate and replaced.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out[i] = kReplacementCharacter;
        } else {
            out[i] = unit;
        }
    }
    if (bytes.size() % 2 != 0) {
        out[count] = kReplacementCharacter;
    }
    return text;
}

} // namespace

TextFileDecoder::Encoding TextFileDecoder::detect(const QByteArray& bytes, qsizetype* markLength) {
    qsizetype mark = 0;
    Encoding encoding = Encoding::Utf8;
    if (bytes.startsWith("\xFF\xFE")) {
        mark = 2;
        encoding = Encoding::Utf16LittleEndian;
    } else if (bytes.startsWith("\xFE\xFF")) {
        mark = 2;
        // The size is tested first because bytes up to index 3 are read.
        encoding = Encoding::Utf16BigEndian;
    } else if (bytes.size() >= 4 && bytes[1] == 0 && bytes[3] == 0 && isAsciiMarkup(bytes[0])) {
        // "<?xml" or "<html" (or blanks before them) as UTF-16 in little-endian order.
        encoding = Encoding::Utf16LittleEndian;
    } else if (bytes.size() >= 4 && bytes[0] == 0 && bytes[2] == 0 && isAsciiMarkup(bytes[1])) {
        encoding = Encoding::Utf16BigEndian;
    }
    if (markLength) {
        *markLength = mark;
    }
    return encoding;
}

QString TextFileDecoder::decode(const QByteArray& bytes) {
    qsizetype mark = 0;
    switch (detect(bytes, &mark)) {
    case Encoding::Utf16LittleEndian:
        return decodedUtf16(QByteArrayView(bytes).sliced(mark), true);
    case Encoding::Utf16BigEndian:
        return decodedUtf16(QByteArrayView(bytes).sliced(mark), false);
    case Encoding::Utf8:
        break;
    }
    return QString::fromUtf8(bytes);
}
