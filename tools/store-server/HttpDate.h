#pragma once
// HTTP dates ("Tue, 15 Nov 1994 08:12:31 GMT") for Last-Modified headers.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

namespace storeserver {

class HttpDate {
public:
    static QByteArray format(const QDateTime& time);
};

} // namespace storeserver
