/*
 * Exercises block encryption and decryption through Cipher, first against fixed vectors, then by
 * round trips, then with keys, IVs, lengths and padding that must be refused. A Cipher is built
 * from an algorithm, a mode and an optional padding; encrypt and decrypt take key, data and IV and
 * return a result that reads as a success flag, the data or a CryptoError. DES needs OpenSSL's
 * legacy provider, which is reached through one context shared by the whole process. The last two
 * tests therefore depend on being the first in their process to touch that context.
 */
#include "platform/crypto/Cipher.h"

#include "platform/crypto/OpenSslContext.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ciphertest {

using platform::Cipher;
using platform::CipherAlgorithm;
using platform::CipherMode;
using platform::CipherPadding;
using platform::CryptoError;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The round-trip test walks this list, so a new algorithm gets no round trip until it is added
// here. The 8-byte block ciphers and the 16-byte AES ones are both present, which is why lengths
// in that test are worked out from the block size.
const CipherAlgorithm kAlgorithms[] = {CipherAlgorithm::Des,    CipherAlgorithm::TripleDes,
                                       CipherAlgorithm::Aes128, CipherAlgorithm::Aes192,
                                       CipherAlgorithm::Aes256, CipherAlgorithm::Blowfish};

} // namespace

// Encrypts each plaintext and compares with the vector, then decrypts the vector itself rather
// than the output just made. A fault that encrypt and decrypt share would cancel out in a round
// trip but not here.
TEST(Cipher, KnownAnswers) {
    // The first row is DES, which is Unsupported without the legacy provider. Stopping here names
    // that cause instead of leaving a puzzling failed row.
    ASSERT_TRUE(platform::OpenSslContext::shared().hasLegacyProvider());
    // Three different 8-byte DES keys in a row. If all three were equal, triple DES would collapse
    // to single DES and a mix-up between the parts would go unnoticed.
    const QByteArray des3Key = hex("0123456789abcdeffedcba987654321089abcdef01234567");
    const QByteArray aesBlock = hex("6bc1bee22e409f96e93d7e117393172a");
    const QByteArray aesIv = hex("000102030405060708090a0b0c0d0e0f");
    // Rows that leave the padding out get PKCS#7: "abc" is 3 bytes and gains 5 to make one 8-byte
    // block, and the 19 bytes of "The quick brown fox" gain 5 to make 24. Rows with
    // CipherPadding::None need input of whole blocks, and their output is as long as the input.
    const struct {
        Cipher cipher;
        QByteArray key;
        QByteArray iv;
        QByteArray plain;
        QByteArray expected;
    } cases[] = {
        {{CipherAlgorithm::Des, CipherMode::Ecb},
         "12345678",
         {},
         "abc",
         QByteArray::fromBase64("wkuY+tXAWA4=")},
        {{CipherAlgorithm::Des, CipherMode::Ecb, CipherPadding::None},
         hex("133457799bbcdff1"),
         {},
         hex("0123456789abcdef"),
         hex("85e813540f0ab405")},
        {{CipherAlgorithm::TripleDes, CipherMode::Ecb},
         des3Key,
         {},
         "The quick brown fox",
         hex("5de3127f7a416b4db4d2e7fe238e09eb93cdfb35e6d721d6")},
        {{CipherAlgorithm::TripleDes, CipherMode::Cbc},
         des3Key,
         hex("1234567890abcdef"),
         "The quick brown fox",
         hex("c64e358b46fa685a2783f59e8981b90a68bc858a85d66864")},
        // NIST SP 800-38A, first block of each example.
        {{CipherAlgorithm::Aes128, CipherMode::Ecb, CipherPadding::None},
         hex("2b7e151628aed2a6abf7158809cf4f3c"),
         {},
         aesBlock,
         hex("3ad77bb40d7a3660a89ecaf32466ef97")},
        {{CipherAlgorithm::Aes192, CipherMode::Ecb, CipherPadding::None},
         hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"),
         {},
         aesBlock,
         hex("bd334f1d6e45f25ff712a214571fa5cc")},
        {{CipherAlgorithm::Aes256, CipherMode::Ecb, CipherPadding::None},
         hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         {},
         aesBlock,
         hex("f3eed1bdb5d2a03c064b5a7e3db181f8")},
        {{CipherAlgorithm::Aes128, CipherMode::Cbc, CipherPadding::None},
         hex("2b7e151628aed2a6abf7158809cf4f3c"),
         aesIv,
         aesBlock,
         hex("7649abac8119b246cee98e9b12e9197d")},
        {{CipherAlgorithm::Aes256, CipherMode::Cbc, CipherPadding::None},
         hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         aesIv,
         aesBlock,
         hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6")},
        // Blowfish: the published zero and all-ones vectors, a 32-byte key, the longest key.
        {{CipherAlgorithm::Blowfish, CipherMode::Ecb, CipherPadding::None},
         hex("0000000000000000"),
         {},
         hex("0000000000000000"),
         hex("4ef997456198dd78")},
        {{CipherAlgorithm::Blowfish, CipherMode::Ecb, CipherPadding::None},
         hex("ffffffffffffffff"),
         {},
         hex("ffffffffffffffff"),
         hex("51866fd5b85ecb8a")},
        {{CipherAlgorithm::Blowfish, CipherMode::Ecb, CipherPadding::None},
         "0123456789abcdeffedcba9876543210",
         {},
         hex("000102030405060708090a0b0c0d0e0f"),
         hex("9eb98bc97672d33c672b31b72ac35dc5")},
        {{CipherAlgorithm::Blowfish, CipherMode::Cbc, CipherPadding::None},
         QByteArray(56, 'k'),
         "12345678",
         "16 bytes exactly",
         hex("18000bac4cd665606e4891ca1c1f719c")},
    };
    for (const auto& c : cases) {
        const auto encrypted = c.cipher.encrypt(c.key, c.plain, c.iv);
        // The rows have no names, so the expected ciphertext in hex is printed to tell which one
        // failed. The assertion ends the test before data() of a failed result is compared.
        ASSERT_TRUE(encrypted) << c.expected.toHex().constData();
        EXPECT_EQ(encrypted.data().toHex(), c.expected.toHex());
        const auto decrypted = c.cipher.decrypt(c.key, c.expected, c.iv);
        ASSERT_TRUE(decrypted) << c.expected.toHex().constData();
        EXPECT_EQ(decrypted.data(), c.plain);
    }
}

// Covers the lengths and combinations that have no fixed vector. Key and IV sizes come from the
// cipher itself, so the same loop body serves every combination.
TEST(Cipher, RoundTripsEveryAlgorithmModeAndPadding) {
    for (const auto algorithm : kAlgorithms) {
        for (const auto mode : {CipherMode::Ecb, CipherMode::Cbc}) {
            for (const auto padding : {CipherPadding::Pkcs7, CipherPadding::None}) {
                const Cipher cipher(algorithm, mode, padding);
                const int block = cipher.blockSize();
                const QByteArray key(cipher.keyLength(), 'k');
                const QByteArray iv(cipher.ivLength(), 'v');
                // The lengths sit on and around block edges. For an 8-byte block they are 0, 1, 7,
                // 8, 9, 24 and 100; for a 16-byte block 0, 1, 15, 16, 17, 48 and 100.
                for (const int length : {0, 1, block - 1, block, block + 1, 3 * block, 100}) {
                    // Without padding a partial block is refused as UnalignedInput, so only 0, one
                    // block and three blocks remain; 100 leaves a remainder of 4 for both block
                    // sizes.
                    if (padding == CipherPadding::None && length % block != 0) {
                        continue;
                    }
                    QByteArray plain;
                    // Because 31 is odd, the low eight bits of i * 31 + 7 do not repeat within 256
                    // steps. No two blocks of the plaintext are alike, so a swapped or repeated
                    // block would show up in the final comparison.
                    for (int i = 0; i < length; ++i) {
                        plain.append(char(i * 31 + 7));
                    }
                    const auto encrypted = cipher.encrypt(key, plain, iv);
                    ASSERT_TRUE(encrypted) << int(algorithm) << int(mode) << length;
                    // PKCS#7 adds at least one byte, so input that already fills its blocks grows
                    // by a whole one. With an 8-byte block, 7 bytes give (7 / 8 + 1) * 8 = 8, 8
                    // bytes give 16 and empty input gives 8.
                    const qsizetype expectedSize =
                        padding == CipherPadding::Pkcs7 ? (length / block + 1) * block : length;
                    EXPECT_EQ(encrypted.data().size(), expectedSize);
                    // With length 0 both sides would be empty and therefore equal, so the
                    // inequality can't be asked for.
                    if (length > 0) {
                        // A single byte could equal its ciphertext by chance, about once in 256.
                        // Key, IV and data are fixed, so the outcome is the same on each run, but
                        // changing any of them could bring up such a match.
                        EXPECT_NE(encrypted.data().left(length), plain);
                    }
                    const auto decrypted = cipher.decrypt(key, encrypted.data(), iv);
                    ASSERT_TRUE(decrypted) << int(algorithm) << int(mode) << length;
                    EXPECT_EQ(decrypted.data(), plain);
                }
            }
        }
    }
}

// Encrypts two identical 16-byte blocks in both modes. ECB treats each block alone, so its two
// halves match; CBC mixes the first ciphertext block into the second, so they differ.
TEST(Cipher, CbcChainsBlocksAndEcbDoesNot) {
    const QByteArray key(16, 'k');
    const QByteArray twoEqualBlocks(32, 'x');
    const auto ecb = Cipher(CipherAlgorithm::Aes128, CipherMode::Ecb, CipherPadding::None)
                         .encrypt(key, twoEqualBlocks);
    const auto cbc = Cipher(CipherAlgorithm::Aes128, CipherMode::Cbc, CipherPadding::None)
                         .encrypt(key, twoEqualBlocks, QByteArray(16, '\0'));
    ASSERT_TRUE(ecb && cbc);
    EXPECT_EQ(ecb.data().left(16), ecb.data().mid(16));
    EXPECT_NE(cbc.data().left(16), cbc.data().mid(16));
    // With a zero IV the first CBC block is the ECB block.
    EXPECT_EQ(cbc.data().left(16), ecb.data().left(16));
}

// In each row a single size is wrong, and encrypt and decrypt must name it with the same error.
// The sizes are near misses: 7 and 9 around DES's 8, 3 and 57 just outside Blowfish's 4 to 56, and
// sizes that fit a different cipher, such as a 32-byte key for AES-128 or a 16-byte IV for triple
// DES.
TEST(Cipher, RefusesWrongKeyAndIvSizes) {
    const struct {
        Cipher cipher;
        int keyLength;
        int ivLength;
        CryptoError error;
    } cases[] = {
        {{CipherAlgorithm::Des, CipherMode::Ecb}, 7, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Des, CipherMode::Ecb}, 9, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Des, CipherMode::Ecb}, 0, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::TripleDes, CipherMode::Ecb}, 16, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Aes128, CipherMode::Cbc}, 32, 16, CryptoError::InvalidKey},
        {{CipherAlgorithm::Aes192, CipherMode::Ecb}, 16, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Aes256, CipherMode::Ecb}, 31, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Blowfish, CipherMode::Ecb}, 3, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Blowfish, CipherMode::Ecb}, 57, 0, CryptoError::InvalidKey},
        {{CipherAlgorithm::Aes128, CipherMode::Cbc}, 16, 0, CryptoError::InvalidIv},
        {{CipherAlgorithm::Aes128, CipherMode::Cbc}, 16, 8, CryptoError::InvalidIv},
        {{CipherAlgorithm::TripleDes, CipherMode::Cbc}, 24, 16, CryptoError::InvalidIv},
        {{CipherAlgorithm::Des, CipherMode::Cbc}, 8, 7, CryptoError::InvalidIv},
    };
    for (const auto& c : cases) {
        const QByteArray key(c.keyLength, 'k');
        const QByteArray iv(c.ivLength, 'v');
        // The four bytes of "data" are padded on encryption, and the 16 bytes given to decrypt are
        // whole blocks for 8-byte and 16-byte ciphers alike. The length can't be what is refused,
        // so the error must come from the key or the IV.
        const auto encrypted = c.cipher.encrypt(key, "data", iv);
        EXPECT_FALSE(encrypted) << c.keyLength << " " << c.ivLength;
        EXPECT_EQ(encrypted.error(), c.error);
        // A refused call must hand back no output that a caller could mistake for ciphertext.
        EXPECT_TRUE(encrypted.data().isEmpty());
        const auto decrypted = c.cipher.decrypt(key, QByteArray(16, 'c'), iv);
        EXPECT_EQ(decrypted.error(), c.error);
    }
    // ECB has no IV and ignores one it is given.
    const Cipher ecb(CipherAlgorithm::Des, CipherMode::Ecb);
    EXPECT_EQ(ecb.encrypt("12345678", "abc", QByteArray(8, '\0')).data(),
              ecb.encrypt("12345678", "abc").data());
}

// Without padding both directions need whole blocks. With padding encrypt fills the last block
// itself, so only decrypt can meet a wrong length.
TEST(Cipher, RefusesInputThatIsNotWholeBlocks) {
    const Cipher desRaw(CipherAlgorithm::Des, CipherMode::Ecb, CipherPadding::None);
    const Cipher aesPadded(CipherAlgorithm::Aes128, CipherMode::Cbc);
    const QByteArray aesKey(16, 'k');
    const QByteArray aesIv(16, 'v');
    EXPECT_EQ(desRaw.encrypt("12345678", "abc").error(), CryptoError::UnalignedInput);
    EXPECT_EQ(desRaw.decrypt("12345678", "123456789").error(), CryptoError::UnalignedInput);
    // Lengths of 15 and 17 fall just short of and just past one AES block.
    EXPECT_EQ(aesPadded.decrypt(aesKey, QByteArray(15, 'c'), aesIv).error(),
              CryptoError::UnalignedInput);
    EXPECT_EQ(aesPadded.decrypt(aesKey, QByteArray(17, 'c'), aesIv).error(),
              CryptoError::UnalignedInput);
    // Empty input is a multiple of the block size, so it is not unaligned. PKCS#7 ciphertext holds
    // at least one block, though, so there is no padding to remove and decryption fails.
    EXPECT_EQ(aesPadded.decrypt(aesKey, QByteArray(), aesIv).error(), CryptoError::DecryptFailed);
}

TEST(Cipher, ReportsBadPadding) {
    // Final blocks built by hand, enciphered without padding, then deciphered with it.
    const Cipher raw(CipherAlgorithm::Des, CipherMode::Ecb, CipherPadding::None);
    // Same algorithm, mode and key as the raw cipher, so deciphering gives back exactly the block
    // that was built and only the padding check can tell the rows apart.
    const Cipher padded(CipherAlgorithm::Des, CipherMode::Ecb, CipherPadding::Pkcs7);
    // The last byte gives the pad length, and that many bytes at the end must hold the same value.
    // The valid rows use lengths 1, 2 and 8; the last of these strips the whole block and leaves
    // an empty message.
    const struct {
        QByteArray lastBlock;
        bool valid;
    } cases[] = {
        {hex("4142434445464701"), true},  {hex("4142434445460202"), true},
        {hex("0808080808080808"), true},  {hex("4142434445464700"), false}, // zero pad length
        {hex("4142434445464709"), false},                                   // longer than the block
        {hex("4142434445460302"), false},                                   // pad bytes disagree
        {hex("4141070707070707"), false}, // pad length 7 but only 6 sevens
    };
    for (const auto& c : cases) {
        const auto enciphered = raw.encrypt("12345678", c.lastBlock);
        // If the raw step failed, the padded cipher would get empty input and return
        // DecryptFailed, and the invalid rows would pass for the wrong reason.
        ASSERT_TRUE(enciphered);
        const auto result = padded.decrypt("12345678", enciphered.data());
        EXPECT_EQ(result.ok(), c.valid) << c.lastBlock.toHex().constData();
        if (!c.valid) {
            EXPECT_EQ(result.error(), CryptoError::DecryptFailed);
        }
    }
}

TEST(Cipher, DetectsTamperedCbcPadding) {
    const Cipher cipher(CipherAlgorithm::Aes256, CipherMode::Cbc);
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'i');
    // Sixteen bytes of message get a whole block of padding, sixteen bytes of 0x10. Flipping a
    // bit of the block before it flips the same bit of the deciphered padding.
    const auto encrypted = cipher.encrypt(key, "sixteen bytes!!!", iv);
    ASSERT_TRUE(encrypted);
    // Sixteen message bytes plus sixteen of padding. The index used below relies on this layout:
    // byte 15 ends the first ciphertext block and lines up with byte 31 of the plaintext, the last
    // padding byte.
    ASSERT_EQ(encrypted.data().size(), 32);
    // The pad byte 0x10 turns into 0x00, 0x11 and 0x30, that is 0, 17 and 48, all outside the 1 to
    // 16 that a 16-byte block allows. A flip of 0x11 would give 0x01, which is valid padding, so
    // new values must be chosen with care.
    for (const char flip : {'\x10', '\x01', '\x20'}) {
        QByteArray tampered = encrypted.data();
        tampered[15] = char(tampered[15] ^ flip);
        EXPECT_EQ(cipher.decrypt(key, tampered, iv).error(), CryptoError::DecryptFailed)
            << int(flip);
    }
    // The raw decryption without padding shows the damaged padding byte.
    const auto raw = Cipher(CipherAlgorithm::Aes256, CipherMode::Cbc, CipherPadding::None)
                         .decrypt(key, encrypted.data(), iv);
    ASSERT_TRUE(raw);
    // Confirms the starting point of the flips: the untouched ciphertext deciphers to a second
    // block made up of 0x10 bytes.
    EXPECT_EQ(raw.data().mid(16), QByteArray(16, '\x10'));
}

TEST(Cipher, DesFailsCleanlyWithoutTheLegacyProvider) {
    // Point OpenSSL at an empty module folder before our context first loads its providers.
    qputenv("OPENSSL_MODULES", "/nonexistent-openssl-modules");
    // Provider loading happens once per process, so a context made by an earlier test already has
    // the legacy provider and the variable set above comes too late. The test is then skipped,
    // since it could prove nothing.
    if (platform::OpenSslContext::shared().hasLegacyProvider()) {
        GTEST_SKIP() << "the crypto context was made earlier in this process";
    }
    const Cipher des(CipherAlgorithm::Des, CipherMode::Ecb);
    const auto result = des.encrypt("12345678", "abc");
    EXPECT_FALSE(result);
    // Key and input are valid for DES, so the error must say that the algorithm is unavailable
    // rather than blame the caller's data.
    EXPECT_EQ(result.error(), CryptoError::Unsupported);
    EXPECT_EQ(des.decrypt("12345678", QByteArray(8, 'c')).error(), CryptoError::Unsupported);
    // Everything outside the legacy provider still works.
    EXPECT_TRUE(
        Cipher(CipherAlgorithm::TripleDes, CipherMode::Ecb).encrypt(QByteArray(24, 'k'), "abc"));
    // Triple DES and AES come from OpenSSL's default provider, so a missing legacy module must not
    // take them down as well.
    EXPECT_TRUE(
        Cipher(CipherAlgorithm::Aes128, CipherMode::Ecb).encrypt(QByteArray(16, 'k'), "abc"));
}

TEST(Cipher, ManyThreadsShareTheContextFromItsFirstUse) {
    // Each case runs in a fresh process, so these threads race to make the context.
    constexpr int kThreads = 8;
    // Sized before the threads start, so the vector never reallocates while they run. Each thread
    // writes its own element, which is why no lock is needed.
    std::vector<QByteArray> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop variable moves on while the thread is
        // still running.
        threads.emplace_back([&results, i] {
            results[size_t(i)] =
                Cipher(CipherAlgorithm::Des, CipherMode::Ecb).encrypt("12345678", "abc").data();
        });
    }
    // Joining comes before any read of the results, as it makes the threads' writes visible here.
    for (auto& thread : threads) {
        thread.join();
    }
    for (const QByteArray& result : results) {
        // The same answer as the DES row in KnownAnswers. A thread that met a half-made context
        // would show up as empty or different data.
        EXPECT_EQ(result.toBase64(), QByteArray("wkuY+tXAWA4="));
    }
}

} // namespace ciphertest
