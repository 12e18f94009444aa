/*
 * Deletes from the shared store the cookies it returns for the community server's address, and
 * leaves the store untouched while that address is empty.
 */
#include "src/net/RXCookie.h"

#include "src/net/ServerAddresses.h"

#include "platform/net/CookieStore.h"

#include <QtNetwork/QNetworkCookie>

void RXCookie::clearZOzuruCookie() {
    platform::CookieStore& store = platform::CookieStore::shared();
    const QString base = ServerAddresses::community();
    if (base.isEmpty()) {
        return;
    }
    for (const QNetworkCookie& cookie : store.cookies(QUrl(base))) {
        store.deleteCookie(cookie);
    }
}
