/*
 * Builds server addresses from user defaults and one root. Most getters go through base(), which
 * prefers an address set under the getter's own key and otherwise joins the root and a path. The
 * profile hosts bypass the root and fall back to public sites. Settings are read on every call, so
 * a changed user default applies to the next address built.
 */
#include "src/net/ServerAddresses.h"

#include "platform/core/UserDefaults.h"

namespace {

constexpr char kGatewayPath[] = "/client.action?functionId=";
constexpr char kServicePathFormat[] = "/%1/client.action?functionId=";
constexpr char kCommunityPath[] = "/community";
constexpr char kQRCodeLoginPath[] = "/p?k=";
constexpr char kLuckyDrawPath[] = "/activity/luckyDraw";
constexpr char kStoreProviderPath[] = "/storekit";

// The name fills the path's placeholder: "notes" gives "/notes/client.action?functionId=".
QString service(const char* key, const char* name) {
    return ServerAddresses::base(key,
                                 QString::fromLatin1(kServicePathFormat).arg(QLatin1String(name)));
}

} // namespace

QString ServerAddresses::base(const char* key, const QString& path) {
    const QString own = platform::UserDefaults::standard().stringForKey(QLatin1String(key));
    if (!own.isEmpty()) {
        // Returned exactly as set, without `path`: an own gateway address has to include
        // "/client.action?functionId=" itself.
        return own;
    }
    const QString root = ServerAddresses::root();
    // Without a root the path alone would look like an address, so the result is empty instead.
    return root.isEmpty() ? QString() : root + path;
}

QString ServerAddresses::root() {
    QString root = qEnvironmentVariable(kRootVariable);
    // An environment variable that is set but empty counts as unset.
    if (root.isEmpty()) {
        root = platform::UserDefaults::standard().stringForKey(QLatin1String(kRootDefaultsKey));
    }
    // Paths begin with "/", so trailing ones are cut to avoid doubling: "host//" becomes "host",
    // and a root of just "/" becomes empty.
    while (root.endsWith(u'/')) {
        root.chop(1);
    }
    return root;
}

QString ServerAddresses::gateway() {
    return base("ServerGateway", QString::fromLatin1(kGatewayPath));
}

QString ServerAddresses::orderService() {
    return service("ServerOrder", "order");
}

QString ServerAddresses::notesService() {
    return service("ServerNotes", "notes");
}

QString ServerAddresses::rightsService() {
    return service("ServerRights", "rights");
}

QString ServerAddresses::cardService() {
    return service("ServerCard", "card");
}

QString ServerAddresses::enterpriseService() {
    return service("ServerEnterprise", "enterprise");
}

QString ServerAddresses::community() {
    return base("ServerCommunity", QString::fromLatin1(kCommunityPath));
}

QString ServerAddresses::login() {
    // The empty path makes the root itself the login address.
    return base("ServerLogin", QString());
}

QString ServerAddresses::reports() {
    return base("ServerReports", QString());
}

QString ServerAddresses::developmentHost() {
    return base("ServerDevelopment", QString());
}

QString ServerAddresses::webDomain() {
    return base("ServerWebDomain", QString());
}

QString ServerAddresses::qrCodeLoginPrefix() {
    const QString host = base("ServerQRLogin", QString());
    // The suffix is added to an address set under "ServerQRLogin" too, so that key holds just the
    // host, unlike the gateway keys.
    return host.isEmpty() ? QString() : host + QLatin1String(kQRCodeLoginPath);
}

QString ServerAddresses::fontStorage() {
    return base("ServerFontStorage", QStringLiteral("/fontstore"));
}

QString ServerAddresses::storeProvider() {
    return base("ServerStoreProvider", QString::fromLatin1(kStoreProviderPath));
}

namespace {

// The root plays no part here, so these hosts are available even when no server is configured.
QString ownOrPublicHost(const char* key, const char* publicHost) {
    QString host = platform::UserDefaults::standard().stringForKey(QString::fromLatin1(key));
    if (host.isEmpty()) {
        host = QString::fromLatin1(publicHost);
    }
    while (host.endsWith(u'/')) {
        host.chop(1);
    }
    return host;
}

} // namespace

QString ServerAddresses::microblogProfiles() {
    return ownOrPublicHost("ServerMicroblogProfiles", "https://weibo.com");
}

QString ServerAddresses::bookCommunityProfiles() {
    return ownOrPublicHost("ServerBookCommunityProfiles", "https://www.douban.com");
}

QString ServerAddresses::luckyDrawPrefix() {
    // An own address is taken whole, while the fallback extends the web domain.
    const QString own =
        platform::UserDefaults::standard().stringForKey(QStringLiteral("ServerLuckyDraw"));
    if (!own.isEmpty()) {
        return own;
    }
    QString web = webDomain();
    // base() leaves an own web domain as it was set, possibly ending in "/", so it is trimmed here
    // before the path is joined.
    while (web.endsWith(u'/')) {
        web.chop(1);
    }
    return web.isEmpty() ? QString() : web + QLatin1String(kLuckyDrawPath);
}
