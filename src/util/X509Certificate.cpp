/*
 * Decodes a certificate with OpenSSL, re-encodes its public key and then tries to chain the
 * certificate to the system's default trust store. A failure while decoding or extracting the key
 * yields nothing, while a failure in the trust steps only leaves the flag false, so the key of an
 * untrusted certificate still reaches the caller.
 */
#include "src/util/X509Certificate.h"

#include "platform/crypto/OpenSslContext.h"

#include <openssl/crypto.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace {
using X509Ptr = platform::OpenSslPtr<X509, X509_free>;
using EvpKeyPtr = platform::OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using StorePtr = platform::OpenSslPtr<X509_STORE, X509_STORE_free>;
using StoreContextPtr = platform::OpenSslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;
} // namespace

std::optional<X509Certificate::Info> X509Certificate::read(const QByteArray& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    const X509Ptr certificate(d2i_X509(nullptr, &bytes, long(der.size())));
    if (!certificate) {
        return std::nullopt;
    }
    const EvpKeyPtr key(X509_get_pubkey(certificate.get()));
    if (!key) {
        return std::nullopt;
    }
    // Starting from null makes i2d_PUBKEY allocate the buffer, which is freed below once
    // QByteArray has copied it.
    unsigned char* spki = nullptr;
    const int length = i2d_PUBKEY(key.get(), &spki);
    if (length <= 0) {
        return std::nullopt;
    }
    Info info;
    info.subjectPublicKeyInfo = QByteArray(reinterpret_cast<const char*>(spki), length);
    OPENSSL_free(spki);
    const StorePtr store(X509_STORE_new());
    const StoreContextPtr context(X509_STORE_CTX_new());
    if (store && context && X509_STORE_set_default_paths(store.get()) == 1 &&
        X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), nullptr) == 1) {
        // Failure can be 0 or negative, so only exactly 1 counts.
        info.trusted = X509_verify_cert(context.get()) == 1;
    }
    return info;
}
