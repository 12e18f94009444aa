#pragma once
// Block ciphers (DES, 3DES, AES-128/192/256, Blowfish) in ECB or CBC mode, with PKCS#7 padding or
// none: one object names the algorithm, mode and padding, and enciphers or deciphers whole
// messages.

#include "platform/crypto/CryptoResult.h"

#include <QtCore/QByteArrayView>

namespace platform {

enum class CipherAlgorithm {
    Des,       // 8-byte key; needs OpenSSL's legacy provider
    TripleDes, // 24-byte key (three DES keys, encrypt-decrypt-encrypt)
    Aes128,    // 16-byte key
    Aes192,    // 24-byte key
    Aes256,    // 32-byte key
    Blowfish,  // 4- to 56-byte key (keyLength() is the longest); needs the legacy provider
};
enum class CipherMode { Ecb, Cbc };
enum class CipherPadding { Pkcs7, None };

class Cipher {
public:
    constexpr Cipher(CipherAlgorithm algorithm, CipherMode mode,
                     CipherPadding padding = CipherPadding::Pkcs7)
        : algorithm_(algorithm)
        , mode_(mode)
        , padding_(padding) {}

    // CBC needs an IV of exactly blockSize() bytes; ECB ignores whatever it is given. Fails
    // on a key of the wrong length (InvalidKey), a missing or wrong-sized IV (InvalidIv),
    // input that is not a whole number of blocks without padding (UnalignedInput), and when
    // the algorithm is not available (Unsupported).
    CryptoResult encrypt(QByteArrayView key, QByteArrayView plain, QByteArrayView iv = {}) const;
    // As encrypt(); with padding, a cipher text that is not a whole number of blocks fails
    // with UnalignedInput and one whose padding does not check out with DecryptFailed.
    // Without padding the padding bytes of the sender stay in the output.
    CryptoResult decrypt(QByteArrayView key, QByteArrayView cipher, QByteArrayView iv = {}) const;

    CipherAlgorithm algorithm() const { return algorithm_; }
    CipherMode mode() const { return mode_; }
    CipherPadding padding() const { return padding_; }
    // The key length the algorithm takes; Blowfish takes any length from 4 to this one.
    int keyLength() const;
    int blockSize() const; // 8 for DES, 3DES and Blowfish, 16 for AES
    int ivLength() const;  // the block size in CBC, 0 in ECB

private:
    CryptoResult run(bool encrypting, QByteArrayView key, QByteArrayView input,
                     QByteArrayView iv) const;

    CipherAlgorithm algorithm_;
    CipherMode mode_;
    CipherPadding padding_;
};

} // namespace platform
