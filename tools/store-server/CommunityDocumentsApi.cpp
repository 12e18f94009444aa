// Server ids of imported documents ("/documents.json"): a signed-in reader names a document by
// its content digest and gets the id the server keeps for it. The same reader and digest give
// the same id again, so re-importing a file keeps its progress and notes on the server.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

constexpr int kMaxSignLength = 64;
constexpr int kMaxNameLength = 255;
constexpr int kMaxEntityTypeLength = 16;

const QString kFindSql = QStringLiteral("SELECT id FROM documents WHERE user_id = ? AND sign = ?");

ApiReply createDocument(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const std::optional<QString> sign = fields.text(QStringLiteral("sign"), kMaxSignLength);
    const std::optional<QString> name = fields.text(QStringLiteral("name"), kMaxNameLength);
    const std::optional<QString> type =
        fields.text(QStringLiteral("entity_type"), kMaxEntityTypeLength, false);
    const std::optional<qint64> bind = fields.integer(QStringLiteral("need_bind"), 0, 1, false);
    if (!fields.ok() || !sign || !name) {
        return ApiReply::parameterError();
    }
    const qint64 userId = request.user->id;
    if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO documents (user_id, sign, name, "
                                          "entity_type, need_bind) VALUES (?, ?, ?, ?, ?)"),
                           {userId, *sign, *name, type.value_or(QString()), bind.value_or(0)})) {
        return ApiReply::failure(QStringLiteral("-1"));
    }
    return ApiReply::ok(
        {{QStringLiteral("document_id"), context.store.integer(kFindSql, {userId, *sign})}});
}

} // namespace

void registerCommunityDocumentsApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS documents ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " sign TEXT NOT NULL,"
                                     " name TEXT NOT NULL,"
                                     " entity_type TEXT NOT NULL DEFAULT '',"
                                     " need_bind INTEGER NOT NULL DEFAULT 0,"
                                     " UNIQUE (user_id, sign))"));
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/documents.json"), createDocument);
}

} // namespace storeserver
