#pragma once
// The OpenSSL library context every crypto call of the app runs in: our own context with the
// default provider and, for single DES, the legacy provider, loaded once on first use.

#include <openssl/types.h>

#include <memory>

namespace platform {

class OpenSslContext {
public:
    // The process-wide context, made on first use (thread-safe).
    static const OpenSslContext& shared();

    // Null only when OpenSSL could not make a context; calls then use OpenSSL's default one.
    OSSL_LIB_CTX* get() const { return context_.get(); }
    // False when OpenSSL's legacy module could not be loaded: single DES is then unavailable.
    bool hasLegacyProvider() const { return legacy_ != nullptr; }

    OpenSslContext(const OpenSslContext&) = delete;
    OpenSslContext& operator=(const OpenSslContext&) = delete;
    ~OpenSslContext() = default;

private:
    OpenSslContext();

    struct ContextFree {
        void operator()(OSSL_LIB_CTX* context) const;
    };
    struct ProviderUnload {
        void operator()(OSSL_PROVIDER* provider) const;
    };
    // Declared in this order so the providers go before the context they live in.
    std::unique_ptr<OSSL_LIB_CTX, ContextFree> context_;
    std::unique_ptr<OSSL_PROVIDER, ProviderUnload> default_;
    std::unique_ptr<OSSL_PROVIDER, ProviderUnload> legacy_;
};

// unique_ptr deleters for OpenSSL objects, e.g. OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free>.
template <typename T, void (*Free)(T*)>
struct OpenSslFree {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using OpenSslPtr = std::unique_ptr<T, OpenSslFree<T, Free>>;

} // namespace platform
