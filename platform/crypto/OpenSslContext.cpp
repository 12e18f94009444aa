#include "platform/crypto/OpenSslContext.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

namespace platform {

void OpenSslContext::ContextFree::operator()(OSSL_LIB_CTX* context) const {
    OSSL_LIB_CTX_free(context);
}

void OpenSslContext::ProviderUnload::operator()(OSSL_PROVIDER* provider) const {
    OSSL_PROVIDER_unload(provider);
}

const OpenSslContext& OpenSslContext::shared() {
    static const OpenSslContext context;
    return context;
}

// A context of our own rather than the default one: loading the legacy provider there would
// change what every other OpenSSL user in the process (Qt's TLS among them) can fetch, and
// our context reads no system configuration that could switch algorithms off.
OpenSslContext::OpenSslContext()
    : context_(OSSL_LIB_CTX_new()) {
    if (!context_) {
        return;
    }
    // Loading any provider explicitly stops the default one from loading implicitly.
    default_.reset(OSSL_PROVIDER_load(context_.get(), "default"));
    legacy_.reset(OSSL_PROVIDER_load(context_.get(), "legacy"));
}

} // namespace platform
