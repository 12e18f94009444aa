// Feedback to the service ("feedback", enciphered): the settings' form, the store's
// missing-book form and the wallet's failure reports send it with their own "qtype". Each
// message is kept with the reader or the device; a test hook reads them back.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

// Message types: 0 to 5 the settings' form's kinds, 6 the missing-book form.
constexpr qint64 kLastType = 6;
constexpr int kMaxPartner = 16;
// The settings' form takes 5 to 1000 characters.
constexpr int kMaxMemo = 1000;
// A phone number of the forms' kinds ("^[0-9\-()（）]{7,18}$"), a QQ number of up to 15 digits.
constexpr int kMaxMobile = 18;
constexpr int kMaxQq = 15;
constexpr qint64 kMaxKept = 10'000;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// "feedback" ("partner", "qtype" 0–6 as text or number, "memo", and "mobile" and "qq", each
// may be empty or left out): nothing but the code; a field out of its bounds keeps nothing.
ApiReply feedback(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto partner = fields.text(key("partner"), kMaxPartner);
    const auto type = fields.integer(key("qtype"), 0, kLastType);
    const auto memo = fields.text(key("memo"), kMaxMemo);
    const auto mobile = fields.textOrEmpty(key("mobile"), kMaxMobile, false);
    const auto qq = fields.textOrEmpty(key("qq"), kMaxQq, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const bool kept =
        context.store
            .run(QStringLiteral("INSERT INTO feedback (partner, qtype, memo, mobile, qq,"
                                " user_pin, device_id, received_at)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {*partner, *type, *memo, mobile.value_or(QString()), qq.value_or(QString()),
                  request.user ? request.user->pin : QString(),
                  request.device.value(QStringLiteral("uuid")).toString(),
                  QDateTime::currentMSecsSinceEpoch()})
            .has_value();
    return kept ? ApiReply::ok() : serverError();
}

// GET /__test/feedback: "feedback", oldest first, each "partner", "qtype" (decimal text),
// "memo", "mobile", "qq", "user" and "device"; DELETE forgets them.
ApiReply readFeedback(const ApiRequest&, ServerContext& context) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM feedback ORDER BY id LIMIT ?"), {kMaxKept});
    if (!rows) {
        return serverError();
    }
    QVariantList messages;
    for (const QVariantMap& row : *rows) {
        messages.append(QVariantMap{
            {key("partner"), row.value(QStringLiteral("partner"))},
            {key("qtype"), QString::number(row.value(QStringLiteral("qtype")).toLongLong())},
            {key("memo"), row.value(QStringLiteral("memo"))},
            {key("mobile"), row.value(QStringLiteral("mobile"))},
            {key("qq"), row.value(QStringLiteral("qq"))},
            {key("user"), row.value(QStringLiteral("user_pin"))},
            {key("device"), row.value(QStringLiteral("device_id"))}});
    }
    return ApiReply::ok({{key("feedback"), messages}});
}

ApiReply clearFeedback(const ApiRequest&, ServerContext& context) {
    return context.store.exec(QStringLiteral("DELETE FROM feedback")) ? ApiReply::ok()
                                                                      : serverError();
}

} // namespace

void registerFeedbackApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS feedback ("
                                     " id INTEGER PRIMARY KEY, partner TEXT NOT NULL,"
                                     " qtype INTEGER NOT NULL, memo TEXT NOT NULL,"
                                     " mobile TEXT NOT NULL, qq TEXT NOT NULL,"
                                     " user_pin TEXT NOT NULL, device_id TEXT NOT NULL,"
                                     " received_at INTEGER NOT NULL)"));
    registry.addSecureFunction({}, QStringLiteral("feedback"), feedback);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/feedback"), readFeedback);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/feedback"), clearFeedback);
}

} // namespace storeserver
