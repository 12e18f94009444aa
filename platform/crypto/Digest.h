#pragma once
// Message digests (MD5, SHA-1, SHA-224, SHA-256, SHA-384, SHA-512): one-shot over bytes, as raw
// bytes or hex text, or fed piece by piece for data read in chunks.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <memory>

namespace platform {

enum class DigestAlgorithm { Md5, Sha1, Sha224, Sha256, Sha384, Sha512 };

class Digest {
public:
    explicit Digest(DigestAlgorithm algorithm);
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;
    ~Digest();

    void update(QByteArrayView data);
    // The digest of everything fed so far; the object starts over afterwards. Empty only
    // when OpenSSL failed.
    QByteArray finish();

    // Raw digest bytes; empty only when OpenSSL failed.
    static QByteArray hash(DigestAlgorithm algorithm, QByteArrayView data);
    static QString hex(DigestAlgorithm algorithm, QByteArrayView data);      // lower case
    static QString hexUpper(DigestAlgorithm algorithm, QByteArrayView data); // upper case
    // Digest size in bytes: 16, 20, 28, 32, 48 or 64.
    static int length(DigestAlgorithm algorithm);

    static QByteArray md5(QByteArrayView data) { return hash(DigestAlgorithm::Md5, data); }
    static QByteArray sha1(QByteArrayView data) { return hash(DigestAlgorithm::Sha1, data); }
    static QByteArray sha256(QByteArrayView data) { return hash(DigestAlgorithm::Sha256, data); }

    // The OpenSSL name of the algorithm ("MD5", "SHA1", "SHA224", "SHA256", ...).
    static const char* name(DigestAlgorithm algorithm);

private:
    void start();

    struct State;
    DigestAlgorithm algorithm_;
    std::unique_ptr<State> state_;
};

} // namespace platform
