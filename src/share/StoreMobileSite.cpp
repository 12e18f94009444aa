/*
 * Builds page addresses from a host and a fixed path. The host is looked up on every call, so a
 * changed setting shows in the next address.
 */
#include "src/share/StoreMobileSite.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/UserDefaults.h"

namespace {

constexpr char kDefaultPath[] = "/m";

// The setting without a trailing "/", else the server root followed by `fallbackPath`.
QString webHost(const char* key, const char* fallbackPath) {
    QString own = platform::UserDefaults::standard().stringForKey(QLatin1String(key));
    // The path formats begin with "/", so the host must not end in one: "H//" becomes "H". A
    // setting of only slashes ends up empty and counts as unset.
    while (own.endsWith(u'/')) {
        own.chop(1);
    }
    if (!own.isEmpty()) {
        return own;
    }
    const QString root = ServerAddresses::root();
    // Without a root the result is empty, not a bare "/m".
    return root.isEmpty() ? QString() : root + QLatin1String(fallbackPath);
}

// The mobile site's host: the setting, else the server root followed by "/m".
QString host(const char* key) {
    return webHost(key, kDefaultPath);
}

} // namespace

QString StoreMobileSite::home() {
    return host(kHomeKey);
}

QString StoreMobileSite::ebookPage(qint64 bookID) {
    // arg() runs on the path before the host is put in front, so a percent sequence in the host is
    // left alone. Host "H" and book 42 give "H/ebook/42.html".
    return host(kEbookHostKey) + QString::fromLatin1(kEbookPathFormat).arg(bookID);
}

QString StoreMobileSite::productPage(qint64 bookID) {
    return host(kProductHostKey) + QString::fromLatin1(kProductPathFormat).arg(bookID);
}

QString StoreMobileSite::handOffPage(qint64 bookID, bool isEBook) {
    const QString site =
        isEBook ? webHost(kWebEbookHostKey, "/ebook") : webHost(kWebProductHostKey, "/product");
    return site + QString::fromLatin1(kWebPathFormat).arg(bookID);
}

QString StoreMobileSite::notePage(qint64 noteServerID) {
    return host(kHomeKey) + QString::fromLatin1(kNotePathFormat).arg(noteServerID);
}
