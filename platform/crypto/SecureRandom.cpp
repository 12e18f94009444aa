/*
 * Fills a byte array of the asked length from OpenSSL's generator, using the shared library
 * context.
 */
#include "platform/crypto/SecureRandom.h"

#include "platform/crypto/OpenSslContext.h"

#include <openssl/rand.h>

namespace platform {

std::optional<QByteArray> SecureRandom::bytes(qsizetype count) {
    if (count < 0) {
        return std::nullopt;
    }
    QByteArray out(count, Qt::Uninitialized);
    // A count of 0 gives an empty array without asking the generator.
    if (count > 0 &&
        RAND_bytes_ex(OpenSslContext::shared().get(), reinterpret_cast<unsigned char*>(out.data()),
                      static_cast<size_t>(count), 0) != 1) {
        return std::nullopt;
    }
    return out;
}

} // namespace platform
