/*
 * Enciphers and deciphers login messages with TEA over 8-byte blocks that are chained to one
 * another. encipher() frames the message with a head byte, filler and closing zeros and then works
 * block by block; decipher() undoes the chain and accepts the frame only when its lengths and
 * zeros fit. Both carry two values along, the last cipher block and the last TEA input, so blocks
 * must be handled in order.
 */
#include "tools/store-server/LoginCipher.h"

#include "platform/crypto/SecureRandom.h"

#include <QtCore/QtEndian>

#include <array>

namespace storeserver {

namespace {

constexpr int kBlock = 8;
constexpr int kCycles = 16;
constexpr int kSaltLength = 2;
constexpr int kTailLength = 7;
constexpr quint32 kDelta = 0x9E3779B9;
// Where sum stands after 16 additions: the product keeps its low 32 bits, 0xE3779B90. The unsigned
// type makes this wrap-around well defined.
constexpr quint32 kDecipherSum = kDelta * kCycles;

using Block = std::array<quint8, kBlock>;
using Key = std::array<quint32, 4>;

Key keyWords(QByteArrayView key) {
    // Reads 16 bytes without a length check, so the key must hold at least that many; decipher()
    // tests this before it calls.
    Key words{};
    for (int i = 0; i < 4; ++i) {
        words[size_t(i)] = qFromBigEndian<quint32>(key.data() + 4 * i);
    }
    return words;
}

Block blockAt(QByteArrayView data, qsizetype offset) {
    Block block{};
    for (int i = 0; i < kBlock; ++i) {
        block[size_t(i)] = quint8(data.at(offset + i));
    }
    return block;
}

Block exclusiveOr(const Block& a, const Block& b) {
    Block result{};
    for (size_t i = 0; i < result.size(); ++i) {
        result[i] = a[i] ^ b[i];
    }
    return result;
}

Block teaEncipher(const Block& block, const Key& k) {
    quint32 y = qFromBigEndian<quint32>(block.data());
    quint32 z = qFromBigEndian<quint32>(block.data() + 4);
    quint32 sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        sum += kDelta;
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        // Uses the y just computed, so the two lines cannot change places.
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    Block result{};
    qToBigEndian(y, result.data());
    qToBigEndian(z, result.data() + 4);
    return result;
}

Block teaDecipher(const Block& block, const Key& k) {
    quint32 y = qFromBigEndian<quint32>(block.data());
    quint32 z = qFromBigEndian<quint32>(block.data() + 4);
    quint32 sum = kDecipherSum;
    for (int i = 0; i < kCycles; ++i) {
        // Runs the cycles backwards: z was changed last, so it is restored first, and sum goes
        // down only after both halves have used it.
        z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
        y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        sum -= kDelta;
    }
    Block result{};
    qToBigEndian(y, result.data());
    qToBigEndian(z, result.data() + 4);
    return result;
}

bool isKeyCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool LoginCipher::isKey(QByteArrayView key) {
    if (key.size() != kKeyLength) {
        return false;
    }
    for (const char c : key) {
        if (!isKeyCharacter(c)) {
            return false;
        }
    }
    return true;
}

int LoginCipher::paddingLength(qsizetype length) {
    // The frame adds ten bytes. Length 5 makes 15, remainder 7, so one byte of padding; length 6
    // makes 16 and needs none; an empty message gets 6.
    const int remainder = int((length + 1 + kSaltLength + kTailLength) % kBlock);
    return remainder == 0 ? 0 : kBlock - remainder;
}

std::optional<QByteArray> LoginCipher::encipher(QByteArrayView message, QByteArrayView key) {
    const auto filler = platform::SecureRandom::bytes(1 + paddingLength(message.size()) + 2);
    if (!filler) {
        return std::nullopt;
    }
    return encipher(message, key, *filler);
}

QByteArray LoginCipher::encipher(QByteArrayView message, QByteArrayView key,
                                 QByteArrayView filler) {
    const int padding = paddingLength(message.size());
    QByteArray plain;
    plain.reserve(1 + padding + kSaltLength + message.size() + kTailLength);
    // A filler shorter than needed is continued with zero bytes instead of being read past its
    // end.
    const auto fill = [&](qsizetype i) { return i < filler.size() ? filler.at(i) : '\0'; };
    // The low three bits tell decipher() how much padding to skip: a filler byte 0xAB with padding
    // 6 becomes 0xAE.
    plain.append(char((quint8(fill(0)) & 0xF8) | padding));
    for (int i = 0; i < padding + kSaltLength; ++i) {
        plain.append(fill(1 + i));
    }
    plain.append(message);
    plain.append(QByteArray(kTailLength, '\0'));

    const Key words = keyWords(key);
    QByteArray cipher;
    cipher.reserve(plain.size());
    Block previousCipher{};
    Block previousMixed{};
    for (qsizetype offset = 0; offset < plain.size(); offset += kBlock) {
        // The previous cipher block is mixed in before TEA and the previous TEA input after it.
        // Both start as zeros, so the first block is TEA alone.
        const Block mixed = exclusiveOr(blockAt(plain, offset), previousCipher);
        const Block block = exclusiveOr(teaEncipher(mixed, words), previousMixed);
        cipher.append(reinterpret_cast<const char*>(block.data()), kBlock);
        previousCipher = block;
        previousMixed = mixed;
    }
    return cipher;
}

std::optional<QByteArray> LoginCipher::decipher(QByteArrayView cipher, QByteArrayView key) {
    if (cipher.size() < 2 * kBlock || cipher.size() % kBlock != 0 || key.size() != kKeyLength) {
        return std::nullopt;
    }
    const Key words = keyWords(key);
    QByteArray plain;
    plain.reserve(cipher.size());
    Block previousCipher{};
    Block previousMixed{};
    for (qsizetype offset = 0; offset < cipher.size(); offset += kBlock) {
        const Block block = blockAt(cipher, offset);
        // The same two mixings in reverse order: the previous TEA input comes off first, then,
        // after TEA, the previous cipher block.
        const Block mixed = teaDecipher(exclusiveOr(block, previousMixed), words);
        const Block text = exclusiveOr(mixed, previousCipher);
        plain.append(reinterpret_cast<const char*>(text.data()), kBlock);
        previousCipher = block;
        previousMixed = mixed;
    }
    const int padding = quint8(plain.at(0)) & 0x07;
    const qsizetype start = 1 + padding + kSaltLength;
    // Sixteen bytes with padding 7 give 16 - 10 - 7 = -1 and are refused; padding 6 gives 0, a
    // valid empty message.
    const qsizetype length = plain.size() - start - kTailLength;
    if (length < 0) {
        return std::nullopt;
    }
    // A wrong key would have to produce seven zero bytes by chance to get past this loop.
    for (qsizetype i = start + length; i < plain.size(); ++i) {
        if (plain.at(i) != '\0') {
            return std::nullopt;
        }
    }
    return plain.sliced(start, length);
}

} // namespace storeserver
