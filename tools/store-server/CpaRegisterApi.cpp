// The install registration of the gateway: "cpaToken" hands out a single-use token for the
// device; "cpaPushData" takes the token with the affiliate id, the partner and the device's
// description enciphered in "|"-joined RSA blocks under the registration key
// (CpaRegisterKey), deciphers it and keeps it. Tests read what was kept from
// "/__test/cpa-registrations".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CpaRegisterKey.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"
#include "platform/crypto/SecureRandom.h"

namespace storeserver {

namespace cparegisterapi {

// Written as hex this makes a token of 32 characters, which fits within kMaxToken.
constexpr int kTokenBytes = 16;
constexpr int kMaxToken = 64;
constexpr int kMaxInfo = 64 * 1024;
constexpr int kUnionIdDigits = 6;
constexpr char kPartner[] = "0";
// The list starts with the oldest, so registrations after the first 1000 are not shown until the
// earlier ones are cleared.
constexpr int kMaxRegistrations = 1000;

QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

ApiReply serverError() {
    return ApiReply::failure(key("-1"));
}

// The token is stored with the uuid of the device that asked, and pushData later looks for exactly
// that pair. The client sees a token only if its row was stored, so one that was handed out can be
// found again.
ApiReply handOutToken(const ApiRequest& request, ServerContext& context) {
    const auto random = platform::SecureRandom::bytes(kTokenBytes);
    if (!random) {
        return serverError();
    }
    const QString token = QString::fromLatin1(random->toHex());
    return context.store
                   .run(QStringLiteral("INSERT INTO cpa_tokens (token, device_id, used)"
                                       " VALUES (?, ?, 0)"),
                        {token, request.device.value(key("uuid")).toString()})
                   .has_value()
               ? ApiReply::ok({{key("token"), token}})
               : serverError();
}

// The length has to match exactly: with a count of 6, "12345" fails although it holds digits only.
bool isDigits(const QString& text, int count) {
    return text.size() == count &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

ApiReply pushData(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto token = fields.text(key("token"), kMaxToken);
    const auto unionId = fields.text(key("unionId"), kUnionIdDigits);
    const auto info = fields.text(key("info"), kMaxInfo);
    const auto partner = fields.text(key("partner"), 1);
    // fields.ok() has to come first, because the values are dereferenced right after it.
    if (!fields.ok() || !isDigits(*unionId, kUnionIdDigits) || *partner != key(kPartner)) {
        return ApiReply::parameterError();
    }
    // A token counts once, and only from the device it was given to.
    const qint64 open = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM cpa_tokens WHERE token = ? AND device_id = ? AND"
                       " used = 0"),
        {*token, request.device.value(key("uuid")).toString()});
    // The token is the table's primary key, so the count is 0 or 1. An unknown token, a used one
    // and one given to another device all end here with the same answer.
    if (open != 1) {
        return ApiReply::parameterError();
    }
    // Read from the data folder on each call; the start task has made the key by then.
    const auto privateKey = CpaRegisterKey::loadOrCreate(context.folders.data);
    // Each step runs only if the one before gave something: the key, then the deciphered text,
    // then the object parsed from it.
    const auto text = privateKey ? CpaRegisterKey::decipher(*privateKey, *info) : std::nullopt;
    const auto device = text ? platform::Json::parseObject(text->toUtf8())
                             : platform::JsonResult<QVariantMap>{{}, platform::JsonError{}};
    // Nothing has been written up to here, so after a bad description the token is still open and
    // the device can send again with it.
    if (!privateKey || !device.ok()) {
        return ApiReply::parameterError();
    }
    // The token is marked as used first, and the registration is inserted only if that succeeded,
    // so none is stored while its token is still open. What is kept is the deciphered text itself,
    // not the parsed object.
    const bool kept =
        context.store
            .run(QStringLiteral("UPDATE cpa_tokens SET used = 1 WHERE token = ?"), {*token})
            .has_value() &&
        context.store
            .run(QStringLiteral("INSERT INTO cpa_registrations (token, union_id, partner,"
                                " device_id, info) VALUES (?, ?, ?, ?, ?)"),
                 {*token, *unionId, *partner, request.device.value(key("uuid")).toString(), *text})
            .has_value();
    return kept ? ApiReply::ok() : serverError();
}

// GET /__test/cpa-registrations: "registrations", oldest first, each "token", "unionId",
// "partner", "device" and "info" (the deciphered description, an object), and "tokens" (how
// many were handed out); DELETE forgets both.
ApiReply readRegistrations(const ApiRequest&, ServerContext& context) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM cpa_registrations ORDER BY id LIMIT ?"), {kMaxRegistrations});
    // Only a failed query is an error; an empty table goes on and gives an empty list.
    if (!rows) {
        return serverError();
    }
    QVariantList registrations;
    for (const QVariantMap& row : *rows) {
        // The column names are turned into the names the tests read, and the stored text is parsed
        // again so that "info" arrives as an object and not as a string.
        registrations.append(QVariantMap{
            {key("token"), row.value(key("token"))},
            {key("unionId"), row.value(key("union_id"))},
            {key("partner"), row.value(key("partner"))},
            {key("device"), row.value(key("device_id"))},
            {key("info"),
             platform::Json::parseObject(row.value(key("info")).toString().toUtf8()).value}});
    }
    // Counts every row of the token table, used or not, so it can be larger than the number of
    // registrations.
    return ApiReply::ok({{key("registrations"), registrations},
                         {key("tokens"), context.store.integer(
                                             QStringLiteral("SELECT COUNT(*) FROM cpa_tokens"))}});
}

ApiReply clearRegistrations(const ApiRequest&, ServerContext& context) {
    // Tokens that were handed out but not yet used go as well, so a device holding one has to ask
    // for another before it can register.
    return context.store.exec(
               QStringLiteral("DELETE FROM cpa_registrations; DELETE FROM cpa_tokens"))
               ? ApiReply::ok()
               : serverError();
}

} // namespace cparegisterapi

void registerCpaRegisterApi(ApiRegistry& registry) {
    using namespace cparegisterapi;
    // used is 0 when a token is handed out and 1 once pushData has accepted it.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cpa_tokens ("
                                     " token TEXT PRIMARY KEY, device_id TEXT NOT NULL,"
                                     " used INTEGER NOT NULL)"));
    // The insert names no id, so the database numbers the rows as they come in, and ordering by id
    // lists the oldest first.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cpa_registrations ("
                                     " id INTEGER PRIMARY KEY, token TEXT NOT NULL,"
                                     " union_id TEXT NOT NULL, partner TEXT NOT NULL,"
                                     " device_id TEXT NOT NULL, info TEXT NOT NULL)"));
    // The key pair is made once, before the server announces its public half.
    registry.addStartTask([](ServerContext& context) {
        // Only whether there is a key counts here; the key itself is dropped, and pushData loads
        // it again.
        return CpaRegisterKey::loadOrCreate(context.folders.data).has_value();
    });
    registry.addFunction({}, QStringLiteral("cpaToken"), handOutToken);
    registry.addFunction({}, QStringLiteral("cpaPushData"), pushData);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/cpa-registrations"),
                         readRegistrations);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/cpa-registrations"),
                         clearRegistrations);
}

} // namespace storeserver
