/*
 * Checks Hmac::compute for SHA-1 and SHA-256 against published vectors, then ties the sha1 and
 * sha256 shorthands to the same input. Results are raw bytes and are turned into hex for
 * comparison.
 */
#include "platform/crypto/Hmac.h"

#include <gtest/gtest.h>

namespace hmactest {

using platform::DigestAlgorithm;
using platform::Hmac;

// Vectors of RFC 2202 (HMAC-SHA1) and RFC 4231 (HMAC-SHA256).
TEST(Hmac, RfcVectors) {
    const QByteArray key20x0b(20, '\x0b');
    const QByteArray key20xaa(20, '\xaa');
    const QByteArray data50xdd(50, '\xdd');
    // This text goes with keys of 80 and 131 bytes. Both hashes work on 64-byte blocks, so such
    // keys are hashed first, while the shorter keys in the table are filled up with zero bytes;
    // the two paths need separate rows.
    const QByteArray largeKeyText("Test Using Larger Than Block-Size Key - Hash Key First");
    const struct {
        DigestAlgorithm algorithm;
        QByteArray key;
        QByteArray data;
        const char* hex;
    } cases[] = {
        {DigestAlgorithm::Sha1, key20x0b, "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {DigestAlgorithm::Sha1, "Jefe", "what do ya want for nothing?",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {DigestAlgorithm::Sha1, key20xaa, data50xdd, "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {DigestAlgorithm::Sha1, QByteArray(80, '\xaa'), largeKeyText,
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {DigestAlgorithm::Sha256, key20x0b, "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {DigestAlgorithm::Sha256, "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {DigestAlgorithm::Sha256, QByteArray(131, '\xaa'), largeKeyText,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        // An empty key and empty data are valid input, not an error.
        {DigestAlgorithm::Sha1, "", "", "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
        {DigestAlgorithm::Sha256, "", "",
         "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases) {
        // QByteArray(c.hex) keeps the hex digits as text, matching what toHex() returns; nothing
        // is decoded here.
        EXPECT_EQ(Hmac::compute(c.algorithm, c.key, c.data).toHex(), QByteArray(c.hex))
            << c.data.constData();
    }
    EXPECT_EQ(Hmac::sha1("Jefe", "what do ya want for nothing?").toHex(),
              QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    // The size is 32 raw bytes, not the 64 digits of the hex form.
    EXPECT_EQ(Hmac::sha256("Jefe", "what do ya want for nothing?").size(), 32);
}

} // namespace hmactest
