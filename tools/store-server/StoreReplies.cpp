/*
 * Stores canned replies as JSON text and turns them back into ApiReply values when asked. Texts
 * are kept as given and are parsed and expanded on each lookup, so the origin in a reply follows
 * the request being answered.
 */
#include "tools/store-server/StoreReplies.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreFrame.h"

#include "platform/core/Json.h"

namespace storeserver {

void StoreReplies::registerTable(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS store_replies ("
                                     " kind TEXT NOT NULL, id INTEGER NOT NULL,"
                                     " reply TEXT NOT NULL, PRIMARY KEY (kind, id))"));
}

// Nothing comes back both when no reply is set and when the query fails; a stored text that does
// not parse gives a server error instead.
std::optional<ApiReply> StoreReplies::replaced(const ApiRequest& request, Store& store,
                                               const QString& kind, qint64 id) {
    const auto rows = store.query(
        QStringLiteral("SELECT reply FROM store_replies WHERE kind = ? AND id = ?"), {kind, id});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const auto object =
        platform::Json::parseObject(rows->front().value(QStringLiteral("reply")).toByteArray());
    if (!object.ok()) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    // Code and message are taken out of the map, so what remains is the body:
    // {"code":"5","total":3} gives code 5 and the single field total. Without a code the one from
    // ok() stands; without a message it is empty.
    QVariantMap fields = StoreFrame::expand(object.value, request.origin()).toMap();
    ApiReply reply = ApiReply::ok();
    if (fields.contains(QStringLiteral("code"))) {
        reply.code = fields.take(QStringLiteral("code")).toString();
    }
    reply.message = fields.take(QStringLiteral("message")).toString();
    reply.fields = fields;
    return reply;
}

bool StoreReplies::isObject(const QString& reply) {
    return platform::Json::parseObject(reply.toUtf8()).ok();
}

// Does not check the text itself; isObject is the test to make beforehand. A second reply for the
// same kind and id replaces the first.
bool StoreReplies::set(Store& store, const QString& kind, qint64 id, const QString& reply) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO store_replies (kind, id, reply)"
                            " VALUES (?, ?, ?)"),
             {kind, id, reply})
        .has_value();
}

// Deleting where nothing was set still counts as success.
bool StoreReplies::clear(Store& store, const QString& kind, std::optional<qint64> id) {
    if (id) {
        return store
            .run(QStringLiteral("DELETE FROM store_replies WHERE kind = ? AND id = ?"), {kind, *id})
            .has_value();
    }
    return store.run(QStringLiteral("DELETE FROM store_replies WHERE kind = ?"), {kind})
        .has_value();
}

} // namespace storeserver
