/*
 * Turns bytes that claim to be UTF-8 into text. A strict decode runs first, and its result is
 * returned as it stands when it reports no error. Otherwise the bytes are walked once into a
 * repaired copy, where ASCII and well-formed sequences pass unchanged and each broken one becomes
 * U+FFFD, and that copy is decoded.
 */
#include "epub/layout/NSStringMalformedUTF8Additions.h"

#include <QtCore/QStringDecoder>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Continuation bytes a lead byte announces: its one-bits after the first one-bit.
int announcedCount(unsigned char lead) {
    // 0xE2 is 11100010, so two one-bits follow the first and the count is 2. A stray continuation
    // byte has 0x40 clear and gives 0.
    int count = 0;
    for (unsigned char bit = 0x40; bit != 0 && (lead & bit) != 0; bit >>= 1) {
        ++count;
    }
    return count;
}

bool isWellFormed(const QByteArray& bytes, qsizetype at, int announced) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    // The lead bounds leave 1 to 3 announced bytes, and the size test keeps every read below
    // inside the buffer.
    if (lead < 0xC2 || lead > 0xF4 || at + announced >= bytes.size()) {
        return false;
    }
    // The mask keeps only the lead's payload bits: E2 82 AC starts with 0x2, grows to 0x82 and
    // ends as U+20AC.
    char32_t value = lead & (0x3F >> announced);
    for (int i = 1; i <= announced; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!isContinuation(byte)) {
            return false;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    // These second bytes would encode a value too long, a surrogate, or one beyond U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return false;
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    const bool nonCharacter = (value >= 0xFDD0 && value <= 0xFDEF) || (value & 0xFFFE) == 0xFFFE;
    return !surrogate && !nonCharacter;
}

} // namespace

QString
NSStringMalformedUTF8Additions::initWithPotentiallyMalformedUTF8Data(const QByteArray& data) {
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = strict(data);
    if (!strict.hasError()) {
        return decoded;
    }
    QByteArray repaired;
    repaired.reserve(data.size() + 16);
    qsizetype at = 0;
    while (at < data.size()) {
        const auto lead = static_cast<unsigned char>(data[at]);
        if (lead < 0x80) {
            repaired.append(char(lead));
            ++at;
            continue;
        }
        const int announced = announcedCount(lead);
        if (isWellFormed(data, at, announced)) {
            repaired.append(data.mid(at, 1 + announced));
            at += 1 + announced;
            continue;
        }
        qsizetype end = at + 1;
        // Skips no more continuation bytes than announced and stops at the first other byte, so E2
        // 82 41 gives one U+FFFD and keeps the "A".
        while (end < data.size() && end - at - 1 < announced &&
               isContinuation(static_cast<unsigned char>(data[end]))) {
            ++end;
        }
        repaired.append(kReplacement, 3);
        at = end;
    }
    return QString::fromUtf8(repaired);
}
