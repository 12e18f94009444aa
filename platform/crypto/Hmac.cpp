/*
 * Computes an HMAC in one pass through OpenSSL's EVP_MAC calls. The order is fixed: fetch, make a
 * context, set digest and key, feed the data, read the tag. A step that fails returns an empty
 * array, which a computed tag never is.
 */
#include "platform/crypto/Hmac.h"

#include "platform/crypto/OpenSslContext.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace platform {

QByteArray Hmac::compute(DigestAlgorithm algorithm, QByteArrayView key, QByteArrayView data) {
    const OpenSslPtr<EVP_MAC, EVP_MAC_free> mac(
        EVP_MAC_fetch(OpenSslContext::shared().get(), "HMAC", nullptr));
    if (!mac) {
        return {};
    }
    const OpenSslPtr<EVP_MAC_CTX, EVP_MAC_CTX_free> context(EVP_MAC_CTX_new(mac.get()));
    if (!context) {
        return {};
    }
    // The digest goes in as a parameter because "HMAC" alone names no hash; length 0 makes OpenSSL
    // measure the name itself.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST,
                                         const_cast<char*>(Digest::name(algorithm)), 0),
        OSSL_PARAM_construct_end(),
    };
    // OpenSSL refuses a null key pointer even with length 0, and an empty key is valid HMAC.
    static const unsigned char noKey = 0;
    const auto* keyBytes =
        key.isEmpty() ? &noKey : reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_MAC_init(context.get(), keyBytes, static_cast<size_t>(key.size()), params) != 1) {
        return {};
    }
    if (!data.isEmpty() &&
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<size_t>(data.size())) != 1) {
        return {};
    }
    // Room for the longest digest OpenSSL has; `size` gets the real length, 32 for SHA-256.
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t size = 0;
    if (EVP_MAC_final(context.get(), out, &size, sizeof out) != 1) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
}

} // namespace platform
