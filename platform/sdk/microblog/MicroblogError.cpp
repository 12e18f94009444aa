/*
 * Gives a failure a readable text, with the code as fallback, and recognises the service's token
 * errors.
 */
#include "platform/sdk/microblog/MicroblogError.h"

namespace platform {

QString MicroblogError::localizedDescription() const {
    if (!message.isEmpty()) {
        return message;
    }
    return QStringLiteral("microblog error %1").arg(code);
}

// The domain must match too: a transport or HTTP code is a different numbering.
bool MicroblogError::isTokenError() const {
    return domain == Domain::Service && (code == kInvalidAccessToken || code == kExpiredToken ||
                                         code == kTokenRevoked || code == kTokenUsed);
}

} // namespace platform
