#pragma once
// Where the microblog client goes and under which registration: the app key, the app secret,
// the redirect address the authorisation answers to, and the hosts of the authorisation, of the
// API and of uploads. Each is a user default of its own name; without one, the values of the
// local store server's microblog service on `root` (the servers' root address). The secret is
// a setting like the others but is never logged.

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {

struct MicroblogSettings {
    static constexpr char kAppKeyDefaultsKey[] = "MicroblogAppKey";
    static constexpr char kAppSecretDefaultsKey[] = "MicroblogAppSecret";
    static constexpr char kRedirectDefaultsKey[] = "MicroblogRedirectURI";
    static constexpr char kAuthorizeHostDefaultsKey[] = "MicroblogAuthorizeHost";
    static constexpr char kApiHostDefaultsKey[] = "MicroblogApiHost";
    static constexpr char kUploadHostDefaultsKey[] = "MicroblogUploadHost";

    // The registration the store server's microblog service knows.
    static constexpr char kDefaultAppKey[] = "3187465920";
    static constexpr char kDefaultAppSecret[] = "5f0c2b9e7a4d4e1f8c3b6a2d9e0f1a7c";
    // The store server's microblog home page, below the root.
    static constexpr char kDefaultRedirectPath[] = "/microblog/";

    // Paths below the authorisation host.
    static constexpr char kAuthorizePath[] = "/oauth2/authorize";
    static constexpr char kAccessTokenPath[] = "/oauth2/access_token";

    QString appKey;
    QString appSecret;
    QUrl redirectURI;
    // Hosts without a trailing "/"; paths are appended.
    QUrl authorizeHost;
    QUrl apiHost;
    QUrl uploadHost;

    // The settings from the user defaults, else the store server's on `root` (no trailing "/").
    static MicroblogSettings fromDefaults(const QString& root);

    // `host` with `path` appended to its path.
    static QUrl join(const QUrl& host, const QString& path);
};

} // namespace platform
