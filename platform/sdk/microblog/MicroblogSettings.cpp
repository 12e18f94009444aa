#include "platform/sdk/microblog/MicroblogSettings.h"

#include "platform/core/UserDefaults.h"

namespace platform {

namespace {

QString setting(const char* key, const QString& fallback) {
    const QString value = UserDefaults::standard().stringForKey(QString::fromUtf8(key));
    return value.isEmpty() ? fallback : value;
}

QUrl host(const char* key, const QString& root) {
    QString value = setting(key, root);
    while (value.endsWith(u'/')) {
        value.chop(1);
    }
    return QUrl(value);
}

} // namespace

MicroblogSettings MicroblogSettings::fromDefaults(const QString& root) {
    MicroblogSettings settings;
    settings.appKey = setting(kAppKeyDefaultsKey, QString::fromUtf8(kDefaultAppKey));
    settings.appSecret = setting(kAppSecretDefaultsKey, QString::fromUtf8(kDefaultAppSecret));
    settings.redirectURI =
        QUrl(setting(kRedirectDefaultsKey, root + QString::fromUtf8(kDefaultRedirectPath)));
    settings.authorizeHost = host(kAuthorizeHostDefaultsKey, root);
    settings.apiHost = host(kApiHostDefaultsKey, root);
    settings.uploadHost = host(kUploadHostDefaultsKey, root);
    return settings;
}

QUrl MicroblogSettings::join(const QUrl& host, const QString& path) {
    QUrl url = host;
    QString base = url.path();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    url.setPath(base + path);
    return url;
}

} // namespace platform
