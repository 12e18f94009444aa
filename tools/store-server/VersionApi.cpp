// The app's version check ("version", no parameters): "isLatest" compares the request's
// "clientVersion" with the latest version the server is configured with; an older client
// also gets "result" with the update's "strategy" and "info". Tests configure the latest
// version through /__test/version, and how "isLatest" is written (a JSON boolean, the number
// 1 or 0, the text "1" or "0", the text "true" or "false", or left out).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include <QtCore/QVersionNumber>

#include <algorithm>
#include <iterator>
#include <optional>

namespace storeserver {

namespace {

constexpr char kAppVersionFunction[] = "version";
// The app's own version, so that the app run against this server is the latest one.
constexpr char kAppVersionSeed[] = "0.1.0";
constexpr char kAppVersionSeedStrategy[] = "1";
constexpr char kAppVersionSeedInfo[] = "新版本修复了已知问题，提升了阅读体验。";
constexpr int kAppVersionMaxLength = 32;
constexpr int kAppVersionMaxInfo = 500;
// How "isLatest" is written: "bool" (the default), "number", "digit", "word" or "absent".
constexpr char kLatestFormKey[] = "isLatestForm";
const char* const kLatestForms[] = {"bool", "number", "digit", "word", "absent"};
constexpr int kMaxFormLength = 8;

// The configured way of writing "isLatest"; "bool" when none is set.
QString latestForm(ServerContext& context) {
    const auto rows =
        context.store.query(QStringLiteral("SELECT form FROM app_version_form WHERE id = 1"));
    return rows && !rows->empty() ? rows->front().value(QStringLiteral("form")).toString()
                                  : QString::fromLatin1(kLatestForms[0]);
}

// `isLatest` written the configured way; nothing for "absent".
std::optional<QVariant> writtenLatest(const QString& form, bool isLatest) {
    if (form == QLatin1String("number")) {
        return QVariant(isLatest ? 1 : 0);
    }
    if (form == QLatin1String("digit")) {
        return QVariant(isLatest ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (form == QLatin1String("word")) {
        return QVariant(isLatest ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (form == QLatin1String("absent")) {
        return std::nullopt;
    }
    return QVariant(isLatest);
}

// "version": {"isLatest"} and, for an older or unreadable client version, {"result":
// {"strategy", "info"}}.
ApiReply appVersionReply(const ApiRequest& request, ServerContext& context) {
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
    QVariantMap fields;
    if (const auto written = writtenLatest(latestForm(context), isLatest)) {
        fields.insert(QStringLiteral("isLatest"), *written);
    }
    if (!isLatest) {
        fields.insert(
            QStringLiteral("result"),
            QVariantMap{{QStringLiteral("strategy"), latest.value(QStringLiteral("strategy"))},
                        {QStringLiteral("info"), latest.value(QStringLiteral("info"))}});
    }
    return ApiReply::ok(fields);
}

// POST /__test/version with "version" (digits and dots), "strategy" and "info", and
// optionally "isLatestForm" (one of kLatestForms; kept until changed).
ApiReply configureAppVersion(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto number = fields.text(QStringLiteral("version"), kAppVersionMaxLength);
    const auto strategy = fields.textOrEmpty(QStringLiteral("strategy"), kAppVersionMaxLength);
    const auto info = fields.textOrEmpty(QStringLiteral("info"), kAppVersionMaxInfo);
    const auto form = fields.text(QString::fromLatin1(kLatestFormKey), kMaxFormLength, false);
    qsizetype end = 0;
    if (!fields.ok() || QVersionNumber::fromString(*number, &end).isNull() ||
        end != number->size()) {
        return ApiReply::parameterError();
    }
    if (form && std::none_of(std::begin(kLatestForms), std::end(kLatestForms),
                             [&](const char* known) { return *form == QLatin1String(known); })) {
        return ApiReply::parameterError();
    }
    const bool stored =
        context.store
            .run(QStringLiteral("UPDATE app_versions SET version = ?, strategy = ?,"
                                " info = ? WHERE id = 1"),
                 {*number, *strategy, *info})
            .has_value() &&
        (!form ||
         context.store
             .run(QStringLiteral("INSERT OR REPLACE INTO app_version_form VALUES (1, ?)"), {*form})
             .has_value());
    return stored ? ApiReply::ok()
                  : ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

} // namespace

void registerVersionApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS app_versions ("
                                     " id INTEGER PRIMARY KEY CHECK (id = 1),"
                                     " version TEXT NOT NULL, strategy TEXT NOT NULL,"
                                     " info TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS app_version_form ("
                                     " id INTEGER PRIMARY KEY CHECK (id = 1),"
                                     " form TEXT NOT NULL)"));
    // Every start, so a data folder made before the check has a version too.
    registry.addStartTask([](ServerContext& context) {
        return context.store
            .run(QStringLiteral("INSERT OR IGNORE INTO app_versions VALUES (1, ?, ?, ?)"),
                 {QString::fromLatin1(kAppVersionSeed),
                  QString::fromLatin1(kAppVersionSeedStrategy),
                  QString::fromUtf8(kAppVersionSeedInfo)})
            .has_value();
    });
    registry.addFunction({}, QString::fromLatin1(kAppVersionFunction), appVersionReply);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/version"), configureAppVersion);
}

} // namespace storeserver
