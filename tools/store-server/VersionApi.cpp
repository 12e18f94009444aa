// The app's version check ("version", no parameters): "isLatest" compares the request's
// "clientVersion" with the latest version the server is configured with; an older client also
// gets "result" with the update's "strategy" and "info". Tests configure the latest version
// through /__test/version.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include <QtCore/QVersionNumber>

namespace storeserver {

namespace {

constexpr char kVersionFunction[] = "version";
// The app's own version, so that the app run against this server is the latest one.
constexpr char kSeedVersion[] = "0.1.0";
constexpr char kSeedStrategy[] = "1";
constexpr char kSeedInfo[] = "新版本修复了已知问题，提升了阅读体验。";
constexpr int kMaxVersion = 32;
constexpr int kMaxInfo = 500;

// "version": {"isLatest"} and, for an older or unreadable client version, {"result":
// {"strategy", "info"}}.
ApiReply version(const ApiRequest& request, ServerContext& context) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT version, strategy, info FROM app_versions WHERE id = 1"));
    if (!rows || rows->empty()) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    const QVariantMap& latest = rows->front();
    const QVersionNumber newest =
        QVersionNumber::fromString(latest.value(QStringLiteral("version")).toString());
    qsizetype end = 0;
    const QString sent = request.device.value(QStringLiteral("clientVersion")).toString();
    const QVersionNumber client = QVersionNumber::fromString(sent, &end);
    const bool isLatest = !client.isNull() && end == sent.size() && client >= newest;
    QVariantMap fields{{QStringLiteral("isLatest"), isLatest}};
    if (!isLatest) {
        fields.insert(
            QStringLiteral("result"),
            QVariantMap{{QStringLiteral("strategy"), latest.value(QStringLiteral("strategy"))},
                        {QStringLiteral("info"), latest.value(QStringLiteral("info"))}});
    }
    return ApiReply::ok(fields);
}

// POST /__test/version with "version" (digits and dots), "strategy" and "info".
ApiReply configureVersion(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto number = fields.text(QStringLiteral("version"), kMaxVersion);
    const auto strategy = fields.textOrEmpty(QStringLiteral("strategy"), kMaxVersion);
    const auto info = fields.textOrEmpty(QStringLiteral("info"), kMaxInfo);
    qsizetype end = 0;
    if (!fields.ok() || QVersionNumber::fromString(*number, &end).isNull() ||
        end != number->size()) {
        return ApiReply::parameterError();
    }
    return context.store
                   .run(QStringLiteral("UPDATE app_versions SET version = ?, strategy = ?,"
                                       " info = ? WHERE id = 1"),
                        {*number, *strategy, *info})
                   .has_value()
               ? ApiReply::ok()
               : ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

} // namespace

void registerVersionApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS app_versions ("
                                     " id INTEGER PRIMARY KEY CHECK (id = 1),"
                                     " version TEXT NOT NULL, strategy TEXT NOT NULL,"
                                     " info TEXT NOT NULL)"));
    // Every start, so a data folder made before the check has a version too.
    registry.addStartTask([](ServerContext& context) {
        return context.store
            .run(QStringLiteral("INSERT OR IGNORE INTO app_versions VALUES (1, ?, ?, ?)"),
                 {QString::fromLatin1(kSeedVersion), QString::fromLatin1(kSeedStrategy),
                  QString::fromUtf8(kSeedInfo)})
            .has_value();
    });
    registry.addFunction({}, QString::fromLatin1(kVersionFunction), version);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/version"), configureVersion);
}

} // namespace storeserver
