/*
 * Answers whether a server's chain verifies up to an extra authority by running OpenSSL's own
 * verification on it. The Qt certificates are turned into DER and parsed again as X509 objects:
 * the authorities fill the trust store, the first of the chain is the leaf, and the rest help to
 * build a path but carry no trust themselves. Purpose and host are set before the single verify
 * call, which judges them together with the signatures and dates.
 */
#include "platform/components/WebViewTrust.h"

#include "platform/net/TrustedCertificates.h"

#include <QtNetwork/QHostAddress>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace platform {

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
// Frees the certificates in the stack along with the stack, so a certificate pushed onto it must
// have no other owner.
struct StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

std::unique_ptr<X509, X509Free> toX509(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &bytes, der.size()));
}

} // namespace

bool WebViewTrust::chainEndsInExtraAuthority(const QList<QSslCertificate>& chain,
                                             const QString& host) {
    const QList<QSslCertificate> authorities = TrustedCertificates::extraCaCertificates();
    // An empty host has to stop here: OpenSSL takes an empty name as no name to check, and a chain
    // for another host would then pass.
    if (authorities.isEmpty() || chain.isEmpty() || host.isEmpty()) {
        return false;
    }
    const std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    for (const QSslCertificate& authority : authorities) {
        const auto certificate = toX509(authority);
        // The store takes its own reference, so the local handle may go at the end of the turn.
        if (certificate == nullptr || X509_STORE_add_cert(store.get(), certificate.get()) != 1) {
            return false;
        }
    }
    const auto leaf = toX509(chain.front());
    const std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
    if (leaf == nullptr || intermediates == nullptr) {
        return false;
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        auto certificate = toX509(chain.at(i));
        if (certificate == nullptr || sk_X509_push(intermediates.get(), certificate.get()) == 0) {
            return false;
        }
        certificate.release(); // the stack owns it now
    }
    const std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (context == nullptr ||
        X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1) {
        return false;
    }
    X509_VERIFY_PARAM* const parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    const QByteArray hostText = host.toUtf8();
    const bool named = QHostAddress(host).isNull()
                           ? X509_VERIFY_PARAM_set1_host(parameters, hostText.constData(),
                                                         size_t(hostText.size())) == 1
                           : X509_VERIFY_PARAM_set1_ip_asc(parameters, hostText.constData()) == 1;
    return named && X509_verify_cert(context.get()) == 1;
}

} // namespace platform
