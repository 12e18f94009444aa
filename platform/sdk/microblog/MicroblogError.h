#pragma once
// A failure of the microblog client: the microblog's own error (its "error_code" and "error"
// texts), an HTTP status without one, a transport failure, or a refused or broken login.

#include <QtCore/QString>

namespace platform {

struct MicroblogError {
    enum class Domain {
        // The microblog answered with an error object (`code` is its "error_code").
        Service,
        // An HTTP failure without an error object (`code` is the status).
        Http,
        // No answer arrived (`code` is the transport's).
        Transport,
        // The login was refused, or its answer could not be used.
        Authorization,
        // An answer that is no JSON object.
        Reply,
    };

    // The microblog's codes of a token that is not (or no longer) good.
    static constexpr int kInvalidAccessToken = 21332;
    static constexpr int kExpiredToken = 21327;
    static constexpr int kTokenRevoked = 21315;
    static constexpr int kTokenUsed = 21314;

    Domain domain = Domain::Reply;
    int code = 0;
    QString message;

    // Text a person may read.
    QString localizedDescription() const;
    // Whether the error says the access token can no longer be used.
    bool isTokenError() const;
};

} // namespace platform
