// Usage logs of the gateway: taps on the send-book button ("sendButtonClickAnalysis") and the
// reader settings a reader reads with ("userSettingStatistics": eleven coded values, keys "1"
// to "11", "1" and "2" as {"val", "desc"}). Both are kept with the reader or the device; tests
// read them from "/__test/usage-logs".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

namespace storeserver {

namespace usagelogapi {

// Stores two kinds of usage report as rows of one table and hands them back to tests. Both gateway
// handlers take the sender from userOf and deviceOf, and logged turns the result of the insert
// into the reply. Settings are checked for shape first and kept as JSON text in the content
// column, while a tap stores empty content. readLogs relies on that difference to decide which
// entries carry settings.
constexpr int kSettingsKeys = 11;
constexpr int kMaxSettingText = 256;
constexpr int kMaxLogs = 1000;

QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QString userOf(const ApiRequest& request) {
    return request.user ? request.user->pin : QString();
}

QString deviceOf(const ApiRequest& request) {
    return request.device.value(key("uuid")).toString();
}

// The type is tested first because toString would also convert a number, letting 5 pass as "5".
// Empty text passes here; callers that need more check it themselves.
bool isShortText(const QVariant& value) {
    return value.typeId() == QMetaType::QString && value.toString().size() <= kMaxSettingText;
}

// Exactly the keys "1" to "11"; "1" and "2" objects of two texts, the others texts.
bool wellFormedSettings(const QVariantMap& body) {
    // The count together with the loop rules out unknown keys: when the map has eleven entries and
    // "1" to "11" are all present, there is no room for another.
    if (body.size() != kSettingsKeys) {
        return false;
    }
    for (int i = 1; i <= kSettingsKeys; ++i) {
        // A missing key gives an invalid QVariant, which fails the type checks below.
        const QVariant value = body.value(QString::number(i));
        if (i <= 2) {
            const QVariantMap pair = value.toMap();
            // The size of 2 bars extra keys beside "val" and "desc". Either of these may be empty,
            // unlike the plain texts "3" to "11".
            if (value.typeId() != QMetaType::QVariantMap || pair.size() != 2 ||
                !isShortText(pair.value(key("val"))) || !isShortText(pair.value(key("desc")))) {
                return false;
            }
        } else if (!isShortText(value) || value.toString().isEmpty()) {
            return false;
        }
    }
    return true;
}

// An empty optional means the insert failed; the id itself is not sent back.
ApiReply logged(const std::optional<qint64>& id) {
    return id ? ApiReply::ok() : ApiReply::failure(key("-1"));
}

ApiReply sendButtonClick(const ApiRequest& request, ServerContext& context) {
    return logged(context.store.run(
        QStringLiteral("INSERT INTO usage_logs (kind, user_pin, device_id, content)"
                       " VALUES ('sendButtonClick', ?, ?, '')"),
        {userOf(request), deviceOf(request)}));
}

ApiReply userSettings(const ApiRequest& request, ServerContext& context) {
    // The check comes before the insert, so a malformed body leaves no row behind.
    if (!wellFormedSettings(request.body)) {
        return ApiReply::parameterError();
    }
    return logged(context.store.run(
        QStringLiteral("INSERT INTO usage_logs (kind, user_pin, device_id, content)"
                       " VALUES ('userSettings', ?, ?, ?)"),
        {userOf(request), deviceOf(request),
         QString::fromUtf8(platform::Json::serialize(request.body).value)}));
}

// GET /__test/usage-logs: "logs", oldest first, each "kind" ("sendButtonClick",
// "userSettings"), "user", "device" and, for settings, "settings" (the object sent); DELETE
// forgets them.
ApiReply readLogs(const ApiRequest&, ServerContext& context) {
    // The limit counts from the oldest row: with 1001 rows the newest one is left out, so a test
    // that logs much should clear first.
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM usage_logs ORDER BY id LIMIT ?"), {kMaxLogs});
    if (!rows) {
        return ApiReply::failure(key("-1"));
    }
    QVariantList logs;
    for (const QVariantMap& row : *rows) {
        QVariantMap log{{key("kind"), row.value(key("kind"))},
                        {key("user"), row.value(key("user_pin"))},
                        {key("device"), row.value(key("device_id"))}};
        // The stored text is parsed again so that the reply nests an object instead of a string
        // holding JSON.
        if (const QString content = row.value(key("content")).toString(); !content.isEmpty()) {
            log.insert(key("settings"), platform::Json::parseObject(content.toUtf8()).value);
        }
        logs.append(log);
    }
    return ApiReply::ok({{key("logs"), logs}});
}

ApiReply clearLogs(const ApiRequest&, ServerContext& context) {
    return context.store.exec(QStringLiteral("DELETE FROM usage_logs"))
               ? ApiReply::ok()
               : ApiReply::failure(key("-1"));
}

} // namespace usagelogapi

void registerUsageLogApi(ApiRegistry& registry) {
    using namespace usagelogapi;
    // SQLite gives a new row the highest id plus one, so ordering by id is the order of arrival.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS usage_logs ("
                                     " id INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
                                     " user_pin TEXT NOT NULL, device_id TEXT NOT NULL,"
                                     " content TEXT NOT NULL)"));
    registry.addFunction({}, QStringLiteral("sendButtonClickAnalysis"), sendButtonClick);
    registry.addFunction({}, QStringLiteral("userSettingStatistics"), userSettings);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/usage-logs"), readLogs);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/usage-logs"), clearLogs);
}

} // namespace storeserver
