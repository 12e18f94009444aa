/*
 * Formats a time as header text, converted to UTC, with the C locale keeping day and month names
 * English.
 */
#include "tools/store-server/HttpDate.h"

#include <QtCore/QLocale>

namespace storeserver {

QByteArray HttpDate::format(const QDateTime& time) {
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace storeserver
