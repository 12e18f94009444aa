#pragma once
// Which server certificates the web view takes although its engine does not trust them: only a
// chain that verifies up to one of the extra authorities named by ZOZURU_CA_CERT (the local
// store server's test authority, which the HTTP client trusts as well), for the host asked for.
// The system's roots play no part here; the engine has checked those itself.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>

namespace platform {

class WebViewTrust {
public:
    // `chain` leaf first, as the server sent it; `host` a name or an IP address.
    static bool chainEndsInExtraAuthority(const QList<QSslCertificate>& chain, const QString& host);
};

} // namespace platform
