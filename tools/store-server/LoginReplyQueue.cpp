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

QString text(const QVariantMap& spec, const char* key) {
    return spec.value(QString::fromLatin1(key)).toString();
}

bool has(const QVariantMap& spec, const char* key) {
    return spec.contains(QString::fromLatin1(key));
}

qint32 number(const QVariantMap& spec, const char* key) {
    return spec.value(QString::fromLatin1(key)).toString().toInt();
}

// The reply a spec with a status describes, its fields in the order the hook lists them.
LoginReply build(const QVariantMap& spec, const LoginCall& call) {
    const auto status = quint8(number(spec, "status"));
    LoginReply reply(status);
    if (has(spec, "message") || has(spec, "error_code")) {
        reply.addError(qint16(has(spec, "error_code") ? number(spec, "error_code") : status), {},
                       text(spec, "message"));
    }
    if (has(spec, "ticket_for")) {
        const auto account = LoginAccounts::byName(call.context.store, text(spec, "ticket_for"));
        const auto ticket =
            account ? LoginTickets::issue(call.context.store, account->id) : std::nullopt;
        if (ticket) {
            reply.addPin(account->pin);
            reply.addTicket(ticket->a2);
            reply.addIntervals(ticket->refreshInterval, ticket->expiredInterval);
        }
    }
    if (has(spec, "captcha")) {
        if (const auto captcha = LoginCaptchas::issue(call.context.store)) {
            reply.addCaptcha(captcha->key, captcha->picture);
        }
    }
    if (has(spec, "limit_time")) {
        reply.addLimitTime(number(spec, "limit_time"));
    }
    if (has(spec, "token")) {
        reply.addToken(text(spec, "token").toUtf8());
    }
    if (has(spec, "url")) {
        reply.addUrl(text(spec, "url"));
    }
    if (has(spec, "welcome_url")) {
        reply.addWelcomeUrl(text(spec, "welcome_url"));
    }
    if (has(spec, "expire_time")) {
        reply.addMessageExpiry(number(spec, "expire_time"));
    }
    if (has(spec, "access_token")) {
        reply.addTokenSet({text(spec, "access_token"), number(spec, "token_expire_time"),
                           text(spec, "refresh_token"), text(spec, "open_id"), text(spec, "scope"),
                           qint8(number(spec, "union_type"))});
    }
    if (has(spec, "user_info")) {
        reply.addUserInfo(text(spec, "user_info"), qint8(number(spec, "union_type")));
    }
    if (has(spec, "qr_type")) {
        reply.addQrCodeUse(quint8(number(spec, "qr_type")), 0);
    }
    if (has(spec, "tips")) {
        reply.addTips(text(spec, "tips"));
    }
    if (has(spec, "button_tips")) {
        reply.addButtonTips(text(spec, "button_tips"));
    }
    return reply;
}

} // namespace

void LoginReplyQueue::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_reply_queue ("
                                     " id INTEGER PRIMARY KEY,"
                                     " command TEXT NOT NULL,"
                                     " spec TEXT NOT NULL)"));
}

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

bool LoginReplyQueue::add(Store& store, const QString& command, const QVariantMap& spec) {
    const auto json = platform::Json::serialize(spec);
    return json.ok() && store
                            .run(QStringLiteral("INSERT INTO login_reply_queue (command, spec)"
                                                " VALUES (?, ?)"),
                                 {command, QString::fromUtf8(json.value)})
                            .has_value();
}

void LoginReplyQueue::clear(Store& store) {
    store.run(QStringLiteral("DELETE FROM login_reply_queue"));
}

std::optional<QueuedLoginReply> LoginReplyQueue::take(const LoginCall& call) {
    const LoginHeader& header = call.request.header;
    const QString command = QStringLiteral("%1/%2").arg(header.mainCmd).arg(header.subCmd);
    const auto rows = call.context.store.query(
        QStringLiteral("DELETE FROM login_reply_queue WHERE id = (SELECT id FROM"
                       " login_reply_queue WHERE command = ? OR command = '' ORDER BY id LIMIT 1)"
                       " RETURNING spec"),
        {command});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const auto spec =
        platform::Json::parseObject(rows->front().value(QStringLiteral("spec")).toByteArray());
    QueuedLoginReply queued;
    if (spec.value.contains(QStringLiteral("status"))) {
        queued.reply = build(spec.value, call);
    }
    queued.shape = shapeNamed(text(spec.value, "shape")).value_or(LoginReplyShape::Normal);
    return queued;
}

} // namespace storeserver
