// The advertising-channel report ("mobileAdChannel"): keeps the device's hashed advertising id
// ("idfa", 32 lower-case hex digits) with the time it came.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr char kMobileAdChannel[] = "mobileAdChannel";
constexpr char kIdfaField[] = "idfa";

// The id is taken from the body when the body holds the key at all, otherwise from the fields. A
// body value that is empty or malformed is therefore refused, with no second look in the fields.
ApiReply reportChannel(const ApiRequest& request, ServerContext& context) {
    const QString key = QString::fromLatin1(kIdfaField);
    const QString idfa =
        (request.body.contains(key) ? request.body.value(key) : request.fields.value(key))
            .toString();
    // Built on the first call and reused by later ones. Upper-case digits or an id with hyphens do
    // not match.
    static const QRegularExpression lowerHex(QStringLiteral("^[0-9a-f]{32}$"));
    if (!lowerHex.match(idfa).hasMatch()) {
        return ApiReply::parameterError();
    }
    // The time is stored in milliseconds. A failed insert gets the same reply as a malformed id.
    const bool stored =
        context.store
            .run(QStringLiteral("INSERT INTO ad_channels (idfa, received_at) VALUES (?, ?)"),
                 {idfa, QDateTime::currentMSecsSinceEpoch()})
            .has_value();
    return stored ? ApiReply::ok() : ApiReply::parameterError();
}

} // namespace

void registerMobileAdChannelApi(ApiRegistry& registry) {
    // No column is unique, so an id reported twice leaves two rows, each with its own time.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS ad_channels ("
                                     " idfa TEXT NOT NULL, received_at INTEGER NOT NULL)"));
    registry.addFunction({}, QString::fromLatin1(kMobileAdChannel), reportChannel);
}

} // namespace storeserver
