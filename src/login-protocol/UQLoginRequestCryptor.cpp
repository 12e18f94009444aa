/*
 * Builds and opens the enciphered bodies of the login protocol. A random key and random filler
 * come from a RandomSource; encipher frames the message, chains it block by block through
 * teaEncipher and returns raw cipher text, and decipher undoes this and checks the frame.
 * encryptMsg, encryptData and decryptMsg add only the Base64 layer on top. No state is kept
 * between calls, so the caller must hold on to the key to read the reply. Bad input and a failing
 * source both come back as nullopt.
 */
#include "src/login-protocol/UQLoginRequestCryptor.h"

#include "src/login-protocol/UQLoginBase64.h"

#include "platform/crypto/SecureRandom.h"

#include <algorithm>
#include <array>

namespace {

using Key = std::array<quint32, 4>;

// The sums are meant to wrap modulo 2^32, which unsigned arithmetic guarantees; sixteen steps of
// this value end at 0xE3779B90.
constexpr quint32 kDelta = 0x9E3779B9U;
constexpr int kCycles = 16;
// The sum after the 16 cycles, where deciphering starts.
constexpr quint32 kDecipherSum = kDelta * kCycles;
// Head byte, salt and tail around the message; padding makes the whole a multiple of 8.
constexpr qsizetype kSaltLength = 2;
// 1 + 2 + 7 = 10 bytes, so even an empty message needs two blocks once padded.
constexpr qsizetype kFrameLength = 1 + kSaltLength + UQLoginRequestCryptor::kTailLength;
constexpr quint8 kPadLenMask = 0x07;
// Random bytes at or above this are drawn again, so that every key character is equally likely.
constexpr quint8 kKeyByteLimit = 248; // 4 * 62
// Bounds the redraws, so a source that keeps giving unusable or no bytes ends in nullopt instead
// of an endless loop.
constexpr int kKeyDrawRounds = 64;

// Reads a big-endian word. The cast to quint8 matters where char is signed: a byte 0xFF would
// otherwise widen to 0xFFFFFFFF and spoil the higher bytes.
quint32 wordAt(const char* bytes) {
    const auto* b = reinterpret_cast<const quint8*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

void putWord(char* bytes, quint32 word) {
    bytes[0] = static_cast<char>(word >> 24);
    bytes[1] = static_cast<char>(word >> 16);
    bytes[2] = static_cast<char>(word >> 8);
    bytes[3] = static_cast<char>(word);
}

// The key's 16 ASCII bytes as four big-endian words; nothing for any other key.
std::optional<Key> keyWords(const QString& key) {
    if (key.size() != UQLoginRequestCryptor::kKeyLength) {
        return std::nullopt;
    }
    // Checked before the conversion, so that toLatin1 yields exactly one byte per character and
    // the four reads below stay inside 16 bytes.
    for (const QChar c : key) {
        if (c.unicode() == 0 || c.unicode() >= 128) {
            return std::nullopt;
        }
    }
    const QByteArray bytes = key.toLatin1();
    return Key{wordAt(bytes.constData()), wordAt(bytes.constData() + 4),
               wordAt(bytes.constData() + 8), wordAt(bytes.constData() + 12)};
}

// Enciphers one 8-byte block in place. Within a cycle z is updated from the new y, so the two
// lines cannot be swapped.
void teaEncipher(char* block, const Key& k) {
    quint32 y = wordAt(block);
    quint32 z = wordAt(block + 4);
    quint32 sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        sum += kDelta;
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    putWord(block, y);
    putWord(block + 4, z);
}

// Runs the cycles of teaEncipher backwards: z is restored before y, and the sum is lowered only
// after both have used it.
void teaDecipher(char* block, const Key& k) {
    quint32 y = wordAt(block);
    quint32 z = wordAt(block + 4);
    quint32 sum = kDecipherSum;
    for (int i = 0; i < kCycles; ++i) {
        z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
        y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        sum -= kDelta;
    }
    putWord(block, y);
    putWord(block + 4, z);
}

void xorInto(char* target, const char* other) {
    for (qsizetype i = 0; i < UQLoginRequestCryptor::kBlockLength; ++i) {
        target[i] = static_cast<char>(target[i] ^ other[i]);
    }
}

} // namespace

UQLoginRequestCryptor::RandomSource UQLoginRequestCryptor::secureRandomSource() {
    return [](qsizetype count) { return platform::SecureRandom::bytes(count); };
}

// Maps each accepted byte to value % 62. 247 gives 61, the last character, while 248 would start a
// fifth, incomplete run at 0 and favour the first characters. Each round asks only for what is
// still missing: if 3 of the first 16 bytes are refused, the next round draws 3.
std::optional<QString> UQLoginRequestCryptor::getRandomKey(const RandomSource& random) {
    constexpr qsizetype alphabetSize = sizeof(kKeyAlphabet) - 1;
    QString key;
    for (int round = 0; round < kKeyDrawRounds && key.size() < kKeyLength; ++round) {
        const auto bytes = random ? random(kKeyLength - key.size()) : std::nullopt;
        if (!bytes) {
            return std::nullopt;
        }
        for (const char byte : *bytes) {
            const auto value = static_cast<quint8>(byte);
            // The size test also ignores surplus bytes from a source that returns more than asked.
            if (value < kKeyByteLimit && key.size() < kKeyLength) {
                key.append(QLatin1Char(kKeyAlphabet[value % alphabetSize]));
            }
        }
    }
    return key.size() == kKeyLength ? std::optional<QString>(key) : std::nullopt;
}

std::optional<QByteArray> UQLoginRequestCryptor::encipher(const QByteArray& message,
                                                          const QString& key,
                                                          const RandomSource& random) {
    const auto k = keyWords(key);
    if (!k || !random) {
        return std::nullopt;
    }
    // 1. The padded plain text: head, padding, salt, message, zero tail.
    const qsizetype remainder = (message.size() + kFrameLength) % kBlockLength;
    // Example: a 5-byte message makes 15 bytes with the frame, remainder 7, so 1 padding byte
    // brings it to 16. An empty message gives 10, remainder 2 and 6 padding bytes.
    const qsizetype padLen = remainder == 0 ? 0 : kBlockLength - remainder;
    const auto noise = random(1 + padLen + kSaltLength);
    // The exact size is required because these bytes become the front of the frame; a different
    // count would shift the message away from where decipher looks for it.
    if (!noise || noise->size() != 1 + padLen + kSaltLength) {
        return std::nullopt;
    }
    QByteArray plain = *noise;
    // The low three bits carry the padding length and the upper five stay random: a head of 0xAD
    // with padLen 1 becomes 0xA9.
    plain[0] = static_cast<char>((static_cast<quint8>(plain[0]) & ~kPadLenMask) | padLen);
    plain.append(message);
    plain.append(kTailLength, '\0');

    // 2-4. Chain the blocks: X(i) = P(i) ^ C(i-1); C(i) = TEA(X(i)) ^ X(i-1).
    QByteArray cipher(plain.size(), '\0');
    // Both start as zeros, so the first block is enciphered with no chaining applied.
    std::array<char, kBlockLength> previousCipher{};
    std::array<char, kBlockLength> previousInput{};
    for (qsizetype at = 0; at < plain.size(); at += kBlockLength) {
        std::array<char, kBlockLength> input;
        std::copy_n(plain.constData() + at, kBlockLength, input.begin());
        xorInto(input.data(), previousCipher.data());
        // TEA works in place, so a copy is enciphered and the input is kept for the next block's
        // chaining.
        std::array<char, kBlockLength> block = input;
        teaEncipher(block.data(), *k);
        xorInto(block.data(), previousInput.data());
        std::copy(block.begin(), block.end(), cipher.data() + at);
        previousCipher = block;
        previousInput = input;
    }
    return cipher;
}

std::optional<QByteArray> UQLoginRequestCryptor::decipher(const QByteArray& cipher,
                                                          const QString& key) {
    const auto k = keyWords(key);
    // 2. Whole blocks, two at least.
    if (!k || cipher.size() % kBlockLength != 0 || cipher.size() < 2 * kBlockLength) {
        return std::nullopt;
    }
    // 3. X(i) = TEA^-1(C(i) ^ X(i-1)); P(i) = X(i) ^ C(i-1).
    QByteArray plain(cipher.size(), '\0');
    std::array<char, kBlockLength> previousCipher{};
    std::array<char, kBlockLength> previousInput{};
    for (qsizetype at = 0; at < cipher.size(); at += kBlockLength) {
        std::array<char, kBlockLength> block;
        std::copy_n(cipher.constData() + at, kBlockLength, block.begin());
        std::array<char, kBlockLength> input = block;
        // This XOR was the last step of encipher, so it has to be undone before TEA is reversed.
        xorInto(input.data(), previousInput.data());
        teaDecipher(input.data(), *k);
        std::array<char, kBlockLength> out = input;
        xorInto(out.data(), previousCipher.data());
        std::copy(out.begin(), out.end(), plain.data() + at);
        // The chain continues with the cipher block as received and the TEA input, not with the
        // recovered plain text.
        previousCipher = block;
        previousInput = input;
    }
    // 4-5. The message sits after head, padding and salt and before seven zero bytes.
    const qsizetype padLen = static_cast<quint8>(plain.at(0)) & kPadLenMask;
    const qsizetype length = plain.size() - kFrameLength - padLen;
    // The padding length comes from deciphered data and may not fit: 16 bytes with padLen 7 would
    // give -1, whereas padLen 6 gives 0, a valid empty message.
    if (length < 0) {
        return std::nullopt;
    }
    const qsizetype start = 1 + padLen + kSaltLength;
    // start + length is always the size minus 7, so this walks the zero tail. It is the one check
    // on content here, and a wrong key will almost surely fail it.
    for (qsizetype i = start + length; i < plain.size(); ++i) {
        if (plain.at(i) != '\0') {
            return std::nullopt;
        }
    }
    return plain.mid(start, length);
}

std::optional<QString> UQLoginRequestCryptor::encryptMsg(const QByteArray& message,
                                                         const QString& key,
                                                         const RandomSource& random) {
    const auto cipher = encipher(message, key, random);
    if (!cipher) {
        return std::nullopt;
    }
    // encipher has already accepted the key, so toLatin1 gives exactly 16 bytes and the cipher
    // text starts at offset 16.
    return UQLoginBase64::base64StringFromData(key.toLatin1() + *cipher,
                                               UQLoginBase64::kStandardFlags);
}

std::optional<QByteArray> UQLoginRequestCryptor::decryptMsg(const QString& body,
                                                            const QString& key) {
    // Expects no key in front, so it reads the output of encryptData, not that of encryptMsg.
    return decipher(UQLoginBase64::dataFromBase64String(body, UQLoginBase64::kStandardFlags), key);
}

std::optional<QString> UQLoginRequestCryptor::encryptData(const QByteArray& data,
                                                          const QString& key,
                                                          const RandomSource& random) {
    const auto cipher = encipher(data, key, random);
    if (!cipher) {
        return std::nullopt;
    }
    return UQLoginBase64::base64StringFromData(*cipher, UQLoginBase64::kStandardFlags);
}
