/*
 * Builds the microblog client's settings entry by entry, each from its user default or else from a
 * value compiled in or derived from the root address, and joins hosts with paths.
 */
#include "platform/sdk/microblog/MicroblogSettings.h"

#include "platform/core/UserDefaults.h"

namespace platform {

namespace microblogsettings {

QString setting(const char* key, const QString& fallback) {
    const QString value = UserDefaults::standard().stringForKey(QString::fromUtf8(key));
    // A default stored as empty text counts as unset, so an entry cannot be blanked through the
    // user defaults.
    return value.isEmpty() ? fallback : value;
}

QUrl host(const char* key, const QString& root) {
    QString value = setting(key, root);
    while (value.endsWith(u'/')) {
        value.chop(1);
    }
    return QUrl(value);
}

} // namespace microblogsettings

MicroblogSettings MicroblogSettings::fromDefaults(const QString& root) {
    MicroblogSettings settings;
    settings.appKey =
        microblogsettings::setting(kAppKeyDefaultsKey, QString::fromUtf8(kDefaultAppKey));
    settings.appSecret =
        microblogsettings::setting(kAppSecretDefaultsKey, QString::fromUtf8(kDefaultAppSecret));
    // Not passed through host(), so the redirect address keeps its closing "/".
    settings.redirectURI = QUrl(microblogsettings::setting(
        kRedirectDefaultsKey, root + QString::fromUtf8(kDefaultRedirectPath)));
    settings.authorizeHost = microblogsettings::host(kAuthorizeHostDefaultsKey, root);
    settings.apiHost = microblogsettings::host(kApiHostDefaultsKey, root);
    settings.uploadHost = microblogsettings::host(kUploadHostDefaultsKey, root);
    return settings;
}

QUrl MicroblogSettings::join(const QUrl& host, const QString& path) {
    QUrl url = host;
    QString base = url.path();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    // Only the path changes, so scheme, port and query survive. "/api/" with "/x" gives "/api/x";
    // a path without its leading "/" would run on as "/apix".
    url.setPath(base + path);
    return url;
}

} // namespace platform
