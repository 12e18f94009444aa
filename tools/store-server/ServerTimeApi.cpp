// The server's time ("now").

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr char kNow[] = "now";

ApiReply now(const ApiRequest&, ServerContext&) {
    // One clock reading feeds both fields, so the text and the millisecond count name the same
    // instant. The text is in UTC but carries no zone mark.
    const QDateTime time = QDateTime::currentDateTimeUtc();
    return ApiReply::ok({
        {QStringLiteral("serverTime"), time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))},
        {QStringLiteral("timestamp"), time.toMSecsSinceEpoch()},
    });
}

} // namespace

void registerServerTimeApi(ApiRegistry& registry) {
    registry.addFunction({}, QString::fromLatin1(kNow), now);
}

} // namespace storeserver
