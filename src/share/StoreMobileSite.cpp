#include "src/share/StoreMobileSite.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/UserDefaults.h"

namespace {

constexpr char kDefaultPath[] = "/m";

// The setting without a trailing "/", else the server root followed by "/m"; "" without either.
QString host(const char* key) {
    QString own = platform::UserDefaults::standard().stringForKey(QLatin1String(key));
    while (own.endsWith(u'/')) {
        own.chop(1);
    }
    if (!own.isEmpty()) {
        return own;
    }
    const QString root = ServerAddresses::root();
    return root.isEmpty() ? QString() : root + QLatin1String(kDefaultPath);
}

} // namespace

QString StoreMobileSite::home() {
    return host(kHomeKey);
}

QString StoreMobileSite::ebookPage(qint64 bookID) {
    return host(kEbookHostKey) + QString::fromLatin1(kEbookPathFormat).arg(bookID);
}

QString StoreMobileSite::productPage(qint64 bookID) {
    return host(kProductHostKey) + QString::fromLatin1(kProductPathFormat).arg(bookID);
}
