#include "src/stats/attribution/CTsLocalImp.h"
#include "src/stats/attribution/QVCPAFeal8.h"
#include "src/stats/attribution/QVCPARoutines.h"

#include "platform/crypto/Cipher.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace routinestest {

namespace {

// A key as the crypt managers hand it over: 32 hexadecimal characters and a NUL.
const QByteArray kKeyText = QByteArrayLiteral("0123456789abcdeffedcba9876543210");

QByteArray pattern(int length, int seed = 1) {
    QByteArray bytes(length, '\0');
    std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761U;
    for (int i = 0; i < length; ++i) {
        state = state * 1103515245U + 12345U;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

QByteArray run(int routine, const QByteArray& key, int encrypt, QByteArray bytes) {
    QVCPARoutines::run(routine, key.constData(), encrypt,
                       reinterpret_cast<std::uint8_t*>(bytes.data()),
                       static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

std::uint8_t* raw(QByteArray& bytes) {
    return reinterpret_cast<std::uint8_t*>(bytes.data());
}

const std::uint8_t* rawKey() {
    return reinterpret_cast<const std::uint8_t*>(kKeyText.constData());
}

} // namespace

TEST(AttributionRoutines, PublishedVectors) {
    // FEAL-8: key 01 23 45 67 89 AB CD EF enciphers the zero block to CE EF 2C 86 F2 49 07 52.
    const QByteArray fealKey = QByteArray::fromHex("0123456789abcdef");
    QByteArray block(8, '\0');
    QVCPAFeal8::cryptBlocks(reinterpret_cast<const std::uint8_t*>(fealKey.constData()), 1,
                            raw(block), 8);
    EXPECT_EQ(block.toHex(), "ceef2c86f2490752");
    // Routine 2 is that cipher on whole blocks with key bytes 0 to 7.
    QByteArray longFealKey = fealKey + QByteArray(24, '\0');
    EXPECT_EQ(run(2, longFealKey, 1, QByteArray(16, '\0')).toHex(),
              "ceef2c86f2490752ceef2c86f2490752");
    EXPECT_EQ(run(2, longFealKey, 0, QByteArray::fromHex("ceef2c86f2490752")).toHex(),
              "0000000000000000");

    // AES-256 of FIPS 197, appendix C.3.
    const QByteArray aesKey =
        QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray aesPlain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(run(5, aesKey, 1, aesPlain).toHex(), "8ea2b7ca516745bfeafc49904b496089");
    EXPECT_EQ(run(5, aesKey, 0, QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089")), aesPlain);

    // Blowfish: the all-zero key and block of the published set, and routine 4's 32-byte key.
    const platform::Cipher blowfish(platform::CipherAlgorithm::Blowfish, platform::CipherMode::Ecb,
                                    platform::CipherPadding::None);
    EXPECT_EQ(blowfish.encrypt(QByteArray(8, '\0'), QByteArray(8, '\0')).data().toHex(),
              "4ef997456198dd78");
    QByteArray counting(16, '\0');
    for (int i = 0; i < 16; ++i) {
        counting[i] = static_cast<char>(i);
    }
    EXPECT_EQ(run(4, kKeyText, 1, counting).toHex(), "9eb98bc97672d33c672b31b72ac35dc5");

    // A DES pass (FIPS 46 worked example), and routine 1's three passes with the exchanges.
    const platform::Cipher des(platform::CipherAlgorithm::Des, platform::CipherMode::Ecb,
                               platform::CipherPadding::None);
    EXPECT_EQ(des.encrypt(QByteArray::fromHex("133457799bbcdff1"),
                          QByteArray::fromHex("0123456789abcdef"))
                  .data()
                  .toHex(),
              "85e813540f0ab405");
    QByteArray counting24(24, '\0');
    for (int i = 0; i < 24; ++i) {
        counting24[i] = static_cast<char>(i);
    }
    EXPECT_EQ(run(1, kKeyText, 1, counting24).toHex(),
              "57f6b1995eb3f9dd925a00c1ab3569b50cf17cb298f7692e");
}

TEST(AttributionRoutines, EveryRoutineKeepsTheLengthAndRoundTrips) {
    for (int routine = 0; routine < QVCPARoutines::kCount; ++routine) {
        for (int length = 0; length <= 49; ++length) {
            SCOPED_TRACE(testing::Message() << "routine " << routine << ", length " << length);
            const QByteArray plain = pattern(length, routine + 1);
            const QByteArray ciphered = run(routine, kKeyText, 1, plain);
            ASSERT_EQ(ciphered.size(), length);
            if (length >= 8) {
                EXPECT_NE(ciphered, plain);
            }
            EXPECT_EQ(run(routine, kKeyText, 0, ciphered), plain);
        }
    }
}

TEST(AttributionRoutines, OtherKeysGiveOtherCipherTexts) {
    const QByteArray otherKey = QByteArrayLiteral("0123456789abcdeffedcba9876543211");
    const QByteArray plain = pattern(48);
    for (int routine = 0; routine < QVCPARoutines::kCount; ++routine) {
        SCOPED_TRACE(routine);
        // Routines 0, 2 and 9 use the first 8 key bytes, 7 and 8 the first 16, 1 the first 24.
        const bool usesLastByte = QVCPARoutines::keyLength(routine) == 32;
        EXPECT_EQ(run(routine, kKeyText, 1, plain) != run(routine, otherKey, 1, plain),
                  usesLastByte);
    }
}

TEST(AttributionRoutines, ShortBuffersGoToTheirTailAlone) {
    const QByteArray seven = pattern(7);
    // The bit tail for the 8-byte block routines, with their key lengths.
    const struct {
        int routine;
        std::uint32_t keyLength;
    } bitTails[] = {{2, 8}, {3, 32}, {4, 32}, {8, 16}, {9, 8}};
    for (const auto& c : bitTails) {
        SCOPED_TRACE(c.routine);
        for (const int encrypt : {1, 0}) {
            QByteArray expected = seven;
            CTsLocalImp::shared().CryptTailBits(rawKey(), encrypt, 7, c.keyLength, raw(expected));
            EXPECT_EQ(run(c.routine, kKeyText, encrypt, seven), expected);
            EXPECT_NE(expected, seven);
        }
    }
    // The byte-stream tail for the others.
    for (const int routine : {1, 5, 6, 7}) {
        SCOPED_TRACE(routine);
        QByteArray expected = seven;
        CTsLocalImp::shared().CryptTailBytes(rawKey(), 1, raw(expected), 7);
        EXPECT_EQ(run(routine, kKeyText, 1, seven), expected);
        EXPECT_EQ(run(0, kKeyText, 1, seven), expected); // the tail is routine 0 from its start
    }
}

TEST(AttributionRoutines, WholeBlocksAndTailsSplitAsTheirBlockSays) {
    const QByteArray thirty = pattern(30);
    const struct {
        int routine;
        int whole;
    } cases[] = {{1, 24}, {5, 16}, {6, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        const QByteArray ciphered = run(c.routine, kKeyText, 1, thirty);
        // The blocks alone give the same bytes; the tail counts from its own first byte.
        EXPECT_EQ(ciphered.left(c.whole), run(c.routine, kKeyText, 1, thirty.left(c.whole)));
        EXPECT_EQ(ciphered.mid(c.whole), run(0, kKeyText, 1, thirty.mid(c.whole)));
    }
    // The bit tail finds the last (length mod 8) bytes itself.
    const QByteArray twenty = pattern(20);
    const QByteArray ciphered = run(3, kKeyText, 1, twenty);
    EXPECT_EQ(ciphered.left(16), run(3, kKeyText, 1, twenty.left(16)));
    EXPECT_EQ(ciphered.mid(16), run(3, kKeyText, 1, twenty.mid(16)));
}

TEST(AttributionRoutines, KeyedXorTwiceIsTheIdentityOnWholeBlocks) {
    for (const int length : {8, 16, 256, 264, 1024}) {
        SCOPED_TRACE(length);
        const QByteArray plain = pattern(length);
        EXPECT_EQ(run(9, kKeyText, 1, run(9, kKeyText, 1, plain)), plain);
        EXPECT_EQ(run(9, kKeyText, 1, plain), run(9, kKeyText, 0, plain));
    }
}

TEST(AttributionRoutines, TheTailHandlerIsOneStatelessObject) {
    ITsLocal& handler = CTsLocalImp::shared();
    EXPECT_EQ(&handler, &CTsLocalImp::shared());
    EXPECT_EQ(handler.firstField(), nullptr);
    EXPECT_EQ(handler.secondField(), nullptr);
    // A whole length that is a multiple of 8 has no bit tail.
    QByteArray sixteen = pattern(16);
    const QByteArray before = sixteen;
    handler.CryptTailBits(rawKey(), 1, 16, 32, raw(sixteen));
    EXPECT_EQ(sixteen, before);
}

TEST(AttributionRoutines, UnknownRoutineNumbersDoNothing) {
    const QByteArray plain = pattern(24);
    EXPECT_EQ(run(-1, kKeyText, 1, plain), plain);
    EXPECT_EQ(run(10, kKeyText, 1, plain), plain);
}

// Every call builds its own schedule and the tail handler is shared: calls side by side on
// several threads give what one thread gives.
TEST(AttributionRoutines, CallsSideBySideAgree) {
    QList<QByteArray> expected;
    const QByteArray plain = pattern(61);
    for (int routine = 0; routine < QVCPARoutines::kCount; ++routine) {
        expected.append(run(routine, kKeyText, 1, plain));
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                for (int routine = 0; routine < QVCPARoutines::kCount; ++routine) {
                    if (run(routine, kKeyText, 1, plain) != expected[routine]) {
                        ++mismatches;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace routinestest
