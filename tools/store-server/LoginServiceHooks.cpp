// Test hooks of the login service, under /__test/login/ (README.md lists them): accounts and
// their marks, ticket intervals, whether registration asks for a captcha, queued replies, and
// reading what a user would get elsewhere (SMS codes, captcha answers, the hand-back token of
// the verification page), plus the messaging-platform codes and QR keys the outside would make.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCaptchas.h"
#include "tools/store-server/LoginMessageCodes.h"
#include "tools/store-server/LoginPlatformCodes.h"
#include "tools/store-server/LoginQrCodes.h"
#include "tools/store-server/LoginReplyQueue.h"
#include "tools/store-server/LoginStatus.h"
#include "tools/store-server/LoginTickets.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/Store.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

// Limits the fields read through BodyFields and each value of a queued reply's script.
constexpr int kMaxText = 256;
// Ten years of 365 days come to 315,360,000 seconds, which fits the qint32 that setIntervals casts
// to. A larger limit must stay below 2,147,483,648.
constexpr qint64 kMaxInterval = 10LL * 365 * 24 * 3600;

QString field(const char* name) {
    return QString::fromLatin1(name);
}

// For a store that fails on valid input; input that is itself at fault is answered with
// parameterError().
ApiReply failed() {
    return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
}

// POST /login/accounts: "account", "password", optional "phone".
ApiReply addAccount(const ApiRequest& request, ServerContext& context) {
    // The reads run first and are judged together by ok(). The required values may be dereferenced
    // only after that check, while the optional phone is read with value_or.
    BodyFields fields(request.fields);
    const auto name = fields.text(field("account"), kMaxText);
    const auto password = fields.text(field("password"), kMaxText);
    const auto phone = fields.text(field("phone"), kMaxText, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto account =
        LoginAccounts::add(context.store, *name, *password, phone.value_or(QString()));
    // An account that could not be added is reported as a parameter error, not as a server error.
    if (!account) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{field("pin"), account->pin}});
}

// POST /login/account-marks: "account", "risk" (0 or 128..143), "locked" (0 or 1).
ApiReply markAccount(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(field("account"), kMaxText);
    // The range lets 0 to 143 through, and the check below then refuses the gap: 0 clears the
    // mark, 128 sets one, and 100 is an error.
    const auto risk = fields.integer(field("risk"), 0, loginstatus::kRiskLast, false);
    const auto locked = fields.integer(field("locked"), 0, 1, false);
    // The lookup comes before ok() is asked, so it has to guard against a missing name itself.
    const auto account = name ? LoginAccounts::byName(context.store, *name) : std::nullopt;
    // A mark left out counts as 0, not as "leave it alone": a request with only "locked" set to 1
    // also passes risk 0 to setMarks.
    const int riskStatus = int(risk.value_or(0));
    if (!fields.ok() || !account || (riskStatus != 0 && riskStatus < loginstatus::kRiskFirst)) {
        return ApiReply::parameterError();
    }
    return LoginAccounts::setMarks(context.store, account->id, riskStatus, locked.value_or(0) != 0)
               ? ApiReply::ok()
               : failed();
}

// POST /login/intervals: "refresh" and "expire" in seconds for tickets issued from now on.
ApiReply setIntervals(const ApiRequest& request, ServerContext& context) {
    // Both values are required and may be 0. They are not compared with each other, so a test can
    // set a refresh interval longer than the expiry.
    BodyFields fields(request.fields);
    const auto refresh = fields.integer(field("refresh"), 0, kMaxInterval);
    const auto expire = fields.integer(field("expire"), 0, kMaxInterval);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return LoginTickets::setIntervals(context.store, qint32(*refresh), qint32(*expire))
               ? ApiReply::ok()
               : failed();
}

// POST /login/registration-captcha: "required" (0 or 1).
ApiReply setRegistrationCaptcha(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto required = fields.integer(field("required"), 0, 1);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // Turning the captcha off stores a row with 0 and does not remove the setting. run() gives
    // nothing when the statement fails, which becomes the server error.
    return context.store
                   .run(QStringLiteral("INSERT OR REPLACE INTO login_settings (name, value)"
                                       " VALUES ('registration_captcha', ?)"),
                        {*required})
                   .has_value()
               ? ApiReply::ok()
               : failed();
}

// POST /login/queue: optional "command" ("2/6"), and "status" with the fields of the reply,
// and/or "shape".
ApiReply queueReply(const ApiRequest& request, ServerContext& context) {
    // Checks the form only: "2/6" and "04/10" pass, "2/123" does not, and a command that no rule
    // lists is still accepted.
    static const QRegularExpression commandPattern(QStringLiteral("^[0-9]{1,2}/[0-9]{1,2}$"));
    // Every field the hook accepts. A name outside the list is refused below, so a misspelt field
    // fails the test's setup at once; a new script field has to be added here as well.
    static const QStringList known{field("command"),       field("status"),
                                   field("shape"),         field("error_code"),
                                   field("message"),       field("ticket_for"),
                                   field("captcha"),       field("limit_time"),
                                   field("token"),         field("url"),
                                   field("welcome_url"),   field("expire_time"),
                                   field("access_token"),  field("token_expire_time"),
                                   field("refresh_token"), field("open_id"),
                                   field("scope"),         field("union_type"),
                                   field("user_info"),     field("qr_type"),
                                   field("tips"),          field("button_tips")};
    BodyFields fields(request.fields);
    const auto command = fields.text(field("command"), kMaxText, false);
    const auto status = fields.integer(field("status"), 0, 255, false);
    const auto shape = fields.text(field("shape"), kMaxText, false);
    // A status or a shape is needed, as a command alone would say nothing about the reply. The
    // shape's name is checked here, so an unknown one is refused as bad input and never reaches
    // the queue.
    if (!fields.ok() || (!status && !shape) ||
        (command && !commandPattern.match(*command).hasMatch()) ||
        (shape && !LoginReplyQueue::shapeNamed(*shape))) {
        return ApiReply::parameterError();
    }
    // The script takes the request's fields as strings, including "status" and "shape", which were
    // read above only to check them.
    QVariantMap script;
    for (auto it = request.fields.begin(); it != request.fields.end(); ++it) {
        // Here the limit counts UTF-16 units, since it is taken from QString::size(). One bad
        // field refuses the whole request before anything is queued.
        if (!known.contains(it.key()) || it->toString().size() > kMaxText) {
            return ApiReply::parameterError();
        }
        // The command travels as an argument of its own, so it is kept out of the script.
        if (it.key() != field("command")) {
            script.insert(it.key(), it->toString());
        }
    }
    return LoginReplyQueue::add(context.store, command.value_or(QString()), script) ? ApiReply::ok()
                                                                                    : failed();
}

// DELETE /login/queue.
ApiReply clearQueue(const ApiRequest&, ServerContext& context) {
    // clear() reports no result, so this hook answers ok whether or not anything was queued.
    LoginReplyQueue::clear(context.store);
    return ApiReply::ok();
}

// GET /login/sms?phone=: the number's live SMS code and the seconds it has left.
ApiReply readMessageCode(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto phone = fields.text(field("phone"), kMaxText);
    // A missing phone and a number without a live code get the same parameter error, so a test
    // cannot tell them apart by the reply.
    const auto code = phone ? LoginMessageCodes::latest(context.store, *phone) : std::nullopt;
    if (!fields.ok() || !code) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{field("smsCode"), code->code}, {field("expireTime"), code->expiresIn}});
}

// GET /login/captcha?key=: the answer of a live captcha.
ApiReply readCaptcha(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto key = fields.text(field("key"), kMaxText);
    // The key is looked up only if it was read. An unknown key and a missing one are both
    // parameter errors.
    const auto answer = key ? LoginCaptchas::answer(context.store, *key) : std::nullopt;
    if (!fields.ok() || !answer) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{field("answer"), *answer}});
}

// POST /login/platform-code: "platform" (wechat, qq), "code" (WeChat) or "access_token" (QQ),
// "open_id", and optionally "account" to bind to that open id.
ApiReply addPlatformCode(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto platformName = fields.text(field("platform"), kMaxText);
    const auto openID = fields.text(field("open_id"), kMaxText);
    const auto name = fields.text(field("account"), kMaxText, false);
    // An optional without a value equals no string, so a missing platform makes this false and is
    // then caught by ok() below.
    const bool weChat = platformName == QStringLiteral("wechat");
    if (!fields.ok() || (!weChat && platformName != QStringLiteral("qq"))) {
        return ApiReply::parameterError();
    }
    // Which field holds the credential depends on the platform, so it can be read only after the
    // platform is known; ok() is then asked a second time to cover this read.
    const auto credential = fields.text(field(weChat ? "code" : "access_token"), kMaxText);
    const auto account = name ? LoginAccounts::byName(context.store, *name) : std::nullopt;
    // A given account must exist, and this is settled before anything is written, so a wrong name
    // leaves neither a binding nor a code behind.
    if (!fields.ok() || (name && !account)) {
        return ApiReply::parameterError();
    }
    // The binding is written first: if it fails the hook stops here and no code is added. Without
    // "account" the code is added for an open id that this request binds to nobody.
    if (account && !LoginAccounts::setOpenID(context.store, account->id, *openID)) {
        return failed();
    }
    return LoginPlatformCodes::add(context.store,
                                   weChat ? LoginPlatform::WeChat : LoginPlatform::Qq, *credential,
                                   *openID)
               ? ApiReply::ok()
               : failed();
}

// POST /login/qr-key: "key" as the QR login page would show it.
ApiReply addQrKey(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto key = fields.text(field("key"), kMaxText);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // Unlike addAccount, a key that could not be added is answered as a server error, since the
    // text itself has already passed.
    return LoginQrCodes::add(context.store, *key) ? ApiReply::ok() : failed();
}

// GET /login/qr-key?key=: "state" (new, scanned, confirmed, cancelled).
ApiReply readQrKey(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto key = fields.text(field("key"), kMaxText);
    // Nothing comes back for a key that is not known, which is answered like a missing one.
    const auto state = key ? LoginQrCodes::state(context.store, *key) : std::nullopt;
    if (!fields.ok() || !state) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{field("state"), LoginQrCodes::stateName(*state)}});
}

// POST /login/hand-back-token: "account", or "risk_token" (what a risky login answered), as
// the verification page would after its check: a token for 2/12 and 5/4.
ApiReply handBackToken(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(field("account"), kMaxText, false);
    const auto riskToken = fields.text(field("risk_token"), kMaxText, false);
    // Equal means both fields or neither were sent, so exactly one must be present: "account"
    // alone gives true against false and passes.
    if (!fields.ok() || name.has_value() == riskToken.has_value()) {
        return ApiReply::parameterError();
    }
    // Stays empty for an unknown account name and for a risk token that take() does not accept; no
    // token is issued then.
    std::optional<qint64> accountId;
    if (name) {
        if (const auto account = LoginAccounts::byName(context.store, *name)) {
            accountId = account->id;
        }
    } else {
        // The risk token stands in for the account name: what take() returns is the id of the
        // account it belongs to.
        accountId = LoginTokens::take(context.store, LoginTokenKind::Risk, *riskToken);
    }
    const auto token = accountId
                           ? LoginTokens::issue(context.store, LoginTokenKind::HandBack, *accountId)
                           : std::nullopt;
    // Reached with nothing both when no account was found and when issuing failed, so the two give
    // the same parameter error.
    if (!token) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{field("token"), *token}});
}

} // namespace

// The paths are written without the /__test prefix. /login/queue and /login/qr-key are each
// registered twice, under different methods, so the method decides which hook runs.
void registerLoginServiceHooks(ApiRegistry& registry) {
    const QString post = QStringLiteral("POST");
    const QString get = QStringLiteral("GET");
    registry.addTestHook(post, QStringLiteral("/login/accounts"), addAccount);
    registry.addTestHook(post, QStringLiteral("/login/account-marks"), markAccount);
    registry.addTestHook(post, QStringLiteral("/login/intervals"), setIntervals);
    registry.addTestHook(post, QStringLiteral("/login/registration-captcha"),
                         setRegistrationCaptcha);
    registry.addTestHook(post, QStringLiteral("/login/queue"), queueReply);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/login/queue"), clearQueue);
    registry.addTestHook(get, QStringLiteral("/login/sms"), readMessageCode);
    registry.addTestHook(get, QStringLiteral("/login/captcha"), readCaptcha);
    registry.addTestHook(post, QStringLiteral("/login/platform-code"), addPlatformCode);
    registry.addTestHook(post, QStringLiteral("/login/qr-key"), addQrKey);
    registry.addTestHook(get, QStringLiteral("/login/qr-key"), readQrKey);
    registry.addTestHook(post, QStringLiteral("/login/hand-back-token"), handBackToken);
}

} // namespace storeserver
