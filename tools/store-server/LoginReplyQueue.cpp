/*
 * Holds scripted replies in a store table until a matching login request takes them. Scripts are
 * queued by add as JSON text; take removes the oldest one that fits the request's command, and
 * build turns its keys into a LoginReply. Since build runs only at that point, tickets and
 * captchas are issued when the request is answered, not when the script is queued. A script may
 * also name a shape, which is handed back next to the reply.
 */
#include "tools/store-server/LoginReplyQueue.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCall.h"
#include "tools/store-server/LoginCaptchas.h"
#include "tools/store-server/LoginTickets.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

namespace storeserver {

namespace {

QString text(const QVariantMap& script, const char* key) {
    return script.value(QString::fromLatin1(key)).toString();
}

// Tests presence only, so a key with an empty or false value still counts as given.
bool has(const QVariantMap& script, const char* key) {
    return script.contains(QString::fromLatin1(key));
}

// Going through a string accepts both 12 and "12"; a missing key or text that is not a whole
// number gives 0.
qint32 number(const QVariantMap& script, const char* key) {
    return script.value(QString::fromLatin1(key)).toString().toInt();
}

// The reply a script with a status describes, its fields in the order the hook lists them.
LoginReply build(const QVariantMap& script, const LoginCall& call) {
    // Narrowed to eight bits: a scripted 300 becomes 44.
    const auto status = quint8(number(script, "status"));
    LoginReply reply(status);
    // Either key is enough for an error field. With status 5 and a message but no error_code, the
    // code sent is 5; the internal text is left out in every case.
    if (has(script, "message") || has(script, "error_code")) {
        reply.addError(qint16(has(script, "error_code") ? number(script, "error_code") : status),
                       {}, text(script, "message"));
    }
    // The value is an account name. An unknown account or a ticket that can't be issued adds none
    // of the three fields, and the rest of the script still applies.
    if (has(script, "ticket_for")) {
        const auto account = LoginAccounts::byName(call.context.store, text(script, "ticket_for"));
        const auto ticket =
            account ? LoginTickets::issue(call.context.store, account->id) : std::nullopt;
        if (ticket) {
            reply.addPin(account->pin);
            reply.addTicket(ticket->a2);
            reply.addIntervals(ticket->refreshInterval, ticket->expiredInterval);
        }
    }
    // The key's value is not read; its presence asks for a newly issued captcha.
    if (has(script, "captcha")) {
        if (const auto captcha = LoginCaptchas::issue(call.context.store)) {
            reply.addCaptcha(captcha->key, captcha->picture);
        }
    }
    if (has(script, "limit_time")) {
        reply.addLimitTime(number(script, "limit_time"));
    }
    if (has(script, "token")) {
        reply.addToken(text(script, "token").toUtf8());
    }
    if (has(script, "url")) {
        reply.addUrl(text(script, "url"));
    }
    if (has(script, "welcome_url")) {
        reply.addWelcomeUrl(text(script, "welcome_url"));
    }
    if (has(script, "expire_time")) {
        reply.addMessageExpiry(number(script, "expire_time"));
    }
    // Only access_token triggers this field; the other parts fall back to empty text or 0 when
    // absent. union_type also serves user_info below, so a script with both gives them the same
    // kind.
    if (has(script, "access_token")) {
        reply.addTokenSet({text(script, "access_token"), number(script, "token_expire_time"),
                           text(script, "refresh_token"), text(script, "open_id"),
                           text(script, "scope"), qint8(number(script, "union_type"))});
    }
    if (has(script, "user_info")) {
        reply.addUserInfo(text(script, "user_info"), qint8(number(script, "union_type")));
    }
    if (has(script, "qr_type")) {
        reply.addQrCodeUse(quint8(number(script, "qr_type")), 0);
    }
    if (has(script, "tips")) {
        reply.addTips(text(script, "tips"));
    }
    if (has(script, "button_tips")) {
        reply.addButtonTips(text(script, "button_tips"));
    }
    return reply;
}

} // namespace

void LoginReplyQueue::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_reply_queue ("
                                     " id INTEGER PRIMARY KEY,"
                                     " command TEXT NOT NULL,"
                                     " script TEXT NOT NULL)"));
}

// Normal has no name here, so a caller can tell an unknown name (nullopt) from a listed one.
// Matching is exact, including case.
std::optional<LoginReplyShape> LoginReplyQueue::shapeNamed(const QString& name) {
    static const QList<QPair<QString, LoginReplyShape>> names{
        {QStringLiteral("seq"), LoginReplyShape::OtherSeq},
        {QStringLiteral("field8"), LoginReplyShape::RequestField},
        {QStringLiteral("type22"), LoginReplyShape::Type22},
        {QStringLiteral("past-end"), LoginReplyShape::PastEnd},
        {QStringLiteral("empty"), LoginReplyShape::Empty},
        {QStringLiteral("http500"), LoginReplyShape::Http500},
    };
    for (const auto& [shapeName, shape] : names) {
        if (shapeName == name) {
            return shape;
        }
    }
    return std::nullopt;
}

// Returns false without touching the table if the script can't be serialised, and also if the
// insert fails.
bool LoginReplyQueue::add(Store& store, const QString& command, const QVariantMap& script) {
    const auto json = platform::Json::serialize(script);
    return json.ok() && store
                            .run(QStringLiteral("INSERT INTO login_reply_queue (command, script)"
                                                " VALUES (?, ?)"),
                                 {command, QString::fromUtf8(json.value)})
                            .has_value();
}

// Drops the queued scripts for all commands, not just one.
void LoginReplyQueue::clear(Store& store) {
    store.run(QStringLiteral("DELETE FROM login_reply_queue"));
}

// Returns nullopt when nothing is queued for this request or the query fails. Taking a script uses
// it up, so answering the same command twice needs two queued rows.
std::optional<QueuedLoginReply> LoginReplyQueue::take(const LoginCall& call) {
    const LoginHeader& header = call.request.header;
    // For mainCmd 7 and subCmd 3 this gives "7/3", the form a queued command must have to match.
    const QString command = QStringLiteral("%1/%2").arg(header.mainCmd).arg(header.subCmd);
    // Rows that name this command and rows the OR admits for any command compete by id alone: the
    // oldest goes first, and an exact match gets no preference. Deleting with RETURNING picks,
    // removes and reads the row in one statement.
    const auto rows = call.context.store.query(
        QStringLiteral("DELETE FROM login_reply_queue WHERE id = (SELECT id FROM"
                       " login_reply_queue WHERE command = ? OR command = '' ORDER BY id LIMIT 1)"
                       " RETURNING script"),
        {command});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const auto script =
        platform::Json::parseObject(rows->front().value(QStringLiteral("script")).toByteArray());
    QueuedLoginReply queued;
    // A script without a status leaves the reply unset, so its other field keys are ignored and
    // only its shape is passed on.
    if (script.value.contains(QStringLiteral("status"))) {
        queued.reply = build(script.value, call);
    }
    // A missing or unknown shape name falls back to Normal.
    queued.shape = shapeNamed(text(script.value, "shape")).value_or(LoginReplyShape::Normal);
    return queued;
}

} // namespace storeserver
