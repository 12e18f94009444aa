/*
 * Enciphers or deciphers a whole message in one call through OpenSSL's EVP interface. encrypt()
 * and decrypt() differ only in the direction they pass to run(), which checks key, IV and input
 * length first, then fetches the cipher, sets up a context, feeds the input and finishes the last
 * block. The object holds just its three settings; each call makes and frees its own context, so
 * no chaining state carries over from one message to the next.
 */
#include "platform/crypto/Cipher.h"

#include "platform/crypto/OpenSslContext.h"

#include <openssl/evp.h>

#include <algorithm>

namespace platform {

namespace {

const char* openSslName(CipherAlgorithm algorithm, CipherMode mode) {
    const bool cbc = mode == CipherMode::Cbc;
    switch (algorithm) {
    case CipherAlgorithm::Des:
        return cbc ? "DES-CBC" : "DES-ECB";
    case CipherAlgorithm::TripleDes:
        return cbc ? "DES-EDE3-CBC" : "DES-EDE3-ECB";
    case CipherAlgorithm::Aes128:
        return cbc ? "AES-128-CBC" : "AES-128-ECB";
    case CipherAlgorithm::Aes192:
        return cbc ? "AES-192-CBC" : "AES-192-ECB";
    case CipherAlgorithm::Aes256:
        return cbc ? "AES-256-CBC" : "AES-256-ECB";
    case CipherAlgorithm::Blowfish:
        return cbc ? "BF-CBC" : "BF-ECB";
    }
    return "";
}

const unsigned char* bytes(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}

} // namespace

int Cipher::keyLength() const {
    switch (algorithm_) {
    case CipherAlgorithm::Des:
        return 8;
    case CipherAlgorithm::TripleDes:
        return 24;
    case CipherAlgorithm::Aes128:
        return 16;
    case CipherAlgorithm::Aes192:
        return 24;
    case CipherAlgorithm::Aes256:
        return 32;
    case CipherAlgorithm::Blowfish:
        return 56;
    }
    return 0;
}

int Cipher::blockSize() const {
    return algorithm_ == CipherAlgorithm::Des || algorithm_ == CipherAlgorithm::TripleDes ||
                   algorithm_ == CipherAlgorithm::Blowfish
               ? 8
               : 16;
}

int Cipher::ivLength() const {
    return mode_ == CipherMode::Cbc ? blockSize() : 0;
}

CryptoResult Cipher::encrypt(QByteArrayView key, QByteArrayView plain, QByteArrayView iv) const {
    return run(true, key, plain, iv);
}

CryptoResult Cipher::decrypt(QByteArrayView key, QByteArrayView cipher, QByteArrayView iv) const {
    return run(false, key, cipher, iv);
}

CryptoResult Cipher::run(bool encrypting, QByteArrayView key, QByteArrayView input,
                         QByteArrayView iv) const {
    const bool padded = padding_ == CipherPadding::Pkcs7;
    const bool variableKey = algorithm_ == CipherAlgorithm::Blowfish;
    // OpenSSL takes the key as a bare pointer, so a short one would be read past its end. The
    // conditional binds more loosely than ||, which makes the whole 4 to 56 range test the
    // Blowfish branch.
    if (variableKey ? key.size() < 4 || key.size() > keyLength() : key.size() != keyLength()) {
        return CryptoResult::failure(CryptoError::InvalidKey);
    }
    // The IV also goes in as a bare pointer, so CBC must have exactly one block of it. The mode
    // test lets ECB through with an IV of any size.
    if (iv.size() != ivLength() && mode_ == CipherMode::Cbc) {
        return CryptoResult::failure(CryptoError::InvalidIv);
    }
    const bool aligned = input.size() % blockSize() == 0;
    // Only padded encryption can fill up a partial block: 20 bytes under AES are accepted there,
    // but refused when decrypting or without padding.
    if (!aligned && (!encrypting || !padded)) {
        return CryptoResult::failure(CryptoError::UnalignedInput);
    }
    // Even an empty message enciphers to one full block when padded, so an empty cipher text
    // cannot be genuine. Without padding, empty input passes and gives empty output.
    if (!encrypting && padded && input.isEmpty()) {
        return CryptoResult::failure(CryptoError::DecryptFailed); // no block to carry padding
    }

    const OpenSslPtr<EVP_CIPHER, EVP_CIPHER_free> cipher(
        EVP_CIPHER_fetch(OpenSslContext::shared().get(), openSslName(algorithm_, mode_), nullptr));
    if (!cipher) {
        return CryptoResult::failure(CryptoError::Unsupported);
    }
    // The steps are chained with ||, so none runs on a context that an earlier one failed to set
    // up.
    const OpenSslPtr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> context(EVP_CIPHER_CTX_new());
    // A key of its own length is set in two steps: the cipher first, then length and key.
    if (!context ||
        EVP_CipherInit_ex2(context.get(), cipher.get(), nullptr, nullptr, encrypting ? 1 : 0,
                           nullptr) != 1 ||
        (variableKey &&
         EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) != 1) ||
        EVP_CipherInit_ex2(context.get(), nullptr, bytes(key),
                           mode_ == CipherMode::Cbc ? bytes(iv) : nullptr, encrypting ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), padded ? 1 : 0) != 1) {
        return CryptoResult::failure(CryptoError::Internal);
    }

    // Padding adds at most one block on the way in.
    QByteArray out(input.size() + blockSize(), Qt::Uninitialized);
    auto* const outBytes = reinterpret_cast<unsigned char*>(out.data());
    // OpenSSL counts in int; feed very large inputs in pieces that fit.
    constexpr qsizetype kMaxPiece = 1 << 30;
    qsizetype written = 0;
    for (qsizetype done = 0; done < input.size();) {
        const int piece = static_cast<int>(std::min(input.size() - done, kMaxPiece));
        int produced = 0;
        if (EVP_CipherUpdate(context.get(), outBytes + written, &produced, bytes(input) + done,
                             piece) != 1) {
            return CryptoResult::failure(CryptoError::Internal);
        }
        // The two counts advance separately because OpenSSL may hold bytes back: with padding,
        // decryption keeps the last full block until the final call.
        written += produced;
        done += piece;
    }
    int last = 0;
    // Encryption writes the padding block here and decryption checks and strips it. The input
    // length was checked above, so a decryption failure at this point is reported as bad padding.
    if (EVP_CipherFinal_ex(context.get(), outBytes + written, &last) != 1) {
        return CryptoResult::failure(encrypting ? CryptoError::Internal
                                                : CryptoError::DecryptFailed);
    }
    // Drops the unused tail of the buffer. For 20 padded bytes under AES the buffer has 36, the
    // update writes 16, the final call 16 more, and 32 remain.
    out.truncate(written + last);
    return CryptoResult::success(std::move(out));
}

} // namespace platform
