#pragma once
// The bytes of a generated content file: every byte follows from the file's seed and its
// offset alone, so any range is made on the spot without the file ever existing, and a test
// makes the same bytes to compare a download with.

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace storeserver {

class ContentBytes {
public:
    // Fills `out` with `length` bytes of the file `seed` from `offset` on.
    static void fill(quint64 seed, qint64 offset, char* out, qint64 length) {
        qint64 position = offset;
        const qint64 end = offset + length;
        while (position < end) {
            const quint64 word = mix(seed + quint64(position >> 3) * kGolden);
            for (int shift = int(position & 7); shift < 8 && position < end; ++shift) {
                *out++ = char(quint8(word >> (8 * shift)));
                ++position;
            }
        }
    }

    static QByteArray bytes(quint64 seed, qint64 offset, qint64 length) {
        QByteArray out(qsizetype(length), Qt::Uninitialized);
        fill(seed, offset, out.data(), length);
        return out;
    }

    // The seed of a file replaced by one of the same size with other bytes.
    static quint64 replacementSeed(quint64 seed) { return mix(seed ^ kReplacement); }

private:
    static constexpr quint64 kGolden = 0x9E3779B97F4A7C15ULL;
    static constexpr quint64 kReplacement = 0xD1B54A32D192ED03ULL;

    static quint64 mix(quint64 value) {
        value += kGolden;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
        return value ^ (value >> 31);
    }
};

} // namespace storeserver
