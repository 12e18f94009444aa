/*
 * Computes message digests with OpenSSL, either in one call or piece by piece. The constructor
 * fetches the algorithm and start() readies the context; update() then feeds data until finish()
 * returns the digest and calls start() again, so one object can serve many messages in turn. An
 * OpenSSL failure is remembered in the state and shows up as an empty result from finish().
 */
#include "platform/crypto/Digest.h"

#include "platform/crypto/OpenSslContext.h"

#include <openssl/evp.h>

namespace platform {

// Defined here so that the header needs no OpenSSL types.
struct Digest::State {
    OpenSslPtr<EVP_MD, EVP_MD_free> md;
    OpenSslPtr<EVP_MD_CTX, EVP_MD_CTX_free> context;
    bool failed = false;
};

const char* Digest::name(DigestAlgorithm algorithm) {
    switch (algorithm) {
    case DigestAlgorithm::Md5:
        return "MD5";
    case DigestAlgorithm::Sha1:
        return "SHA1";
    case DigestAlgorithm::Sha224:
        return "SHA224";
    case DigestAlgorithm::Sha256:
        return "SHA256";
    case DigestAlgorithm::Sha384:
        return "SHA384";
    case DigestAlgorithm::Sha512:
        return "SHA512";
    }
    return "";
}

int Digest::length(DigestAlgorithm algorithm) {
    switch (algorithm) {
    case DigestAlgorithm::Md5:
        return 16;
    case DigestAlgorithm::Sha1:
        return 20;
    case DigestAlgorithm::Sha224:
        return 28;
    case DigestAlgorithm::Sha256:
        return 32;
    case DigestAlgorithm::Sha384:
        return 48;
    case DigestAlgorithm::Sha512:
        return 64;
    }
    return 0;
}

Digest::Digest(DigestAlgorithm algorithm)
    : algorithm_(algorithm)
    , state_(std::make_unique<State>()) {
    state_->md.reset(EVP_MD_fetch(OpenSslContext::shared().get(), name(algorithm), nullptr));
    state_->context.reset(EVP_MD_CTX_new());
    start();
}

// Defaulted here because the unique_ptr needs the complete State to destroy it. A moved-from
// Digest has no state and may only be assigned to or destroyed.
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

// The null tests come first so that the init call never sees a missing algorithm or context.
void Digest::start() {
    state_->failed = !state_->md || !state_->context ||
                     EVP_DigestInit_ex2(state_->context.get(), state_->md.get(), nullptr) != 1;
}

void Digest::update(QByteArrayView data) {
    if (state_->failed || data.isEmpty()) {
        return;
    }
    state_->failed = EVP_DigestUpdate(state_->context.get(), data.data(), data.size()) != 1;
}

QByteArray Digest::finish() {
    QByteArray result;
    if (!state_->failed) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(state_->context.get(), out, &size) == 1) {
            result = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
        }
    }
    // A finalised context takes no more data until it is initialised again. This runs after a
    // failure too, so a failed message does not spoil the next one.
    start();
    return result;
}

QByteArray Digest::hash(DigestAlgorithm algorithm, QByteArrayView data) {
    Digest digest(algorithm);
    digest.update(data);
    return digest.finish();
}

QString Digest::hex(DigestAlgorithm algorithm, QByteArrayView data) {
    return QString::fromLatin1(hash(algorithm, data).toHex());
}

QString Digest::hexUpper(DigestAlgorithm algorithm, QByteArrayView data) {
    return QString::fromLatin1(hash(algorithm, data).toHex().toUpper());
}

} // namespace platform
