// The gateway's account functions: the account-and-password login ("unionLoginNew",
// enciphered), completing a login-service login from its "wskey" cookie ("SyncLoginInfo"),
// the account's flags ("userBasicInfo"), the codes that prove a risky login ("sendSmsMsg",
// "getValidateImgCode"), whether a number has an account ("checkPhoneNumber") and the
// logged-in form of a web address ("loginBridge").

#include "tools/store-server/AccountChecks.h"
#include "tools/store-server/AccountClock.h"
#include "tools/store-server/AccountCodes.h"
#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginCaptchas.h"
#include "tools/store-server/LoginMessageCodes.h"
#include "tools/store-server/LoginTickets.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreCampaigns.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr int kMaxName = 64;
constexpr int kMaxPassword = 128;
constexpr int kMaxCode = 16;
constexpr int kMaxPhone = 32;

constexpr char kWrongPasswordCode[] = "52";
constexpr char kWrongPassword[] = "账号或密码不正确";
constexpr char kLockedCode[] = "30";
constexpr char kLocked[] = "账号已被锁定，请找回密码";
constexpr char kRiskSms[] = "您的账号存在风险，请用短信验证码验证登录";
constexpr char kRiskPicture[] = "您的账号存在风险，请用图片验证码验证登录";
constexpr char kWrongCodeCode[] = "42";
constexpr char kWrongCode[] = "验证码不正确";
constexpr char kExpiredCodeCode[] = "43";
constexpr char kExpiredCode[] = "验证码已失效";
constexpr char kSentTooSoonCode[] = "41";
constexpr char kSentTooSoon[] = "手机验证码已经发送过，请耐心等待";
constexpr char kNotSentCode[] = "2";
constexpr char kNotSent[] = "手机验证码获取失败";
constexpr char kSent[] = "验证码已发送";

constexpr char kLoginTicketCookie[] = "wskey";
constexpr char kPngType[] = "image/png";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply failure(const char* code, const char* message) {
    return ApiReply::failure(key(code), QString::fromUtf8(message));
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

bool isSecure(const ApiRequest& request) {
    return request.scheme == QLatin1String("https");
}

// A success that signs the account's user in: the "_applogin_" session cookie, which has no
// expiry, and the pin.
ApiReply signInReply(const ApiRequest& request, ServerContext& context,
                     const LoginAccount& account) {
    const auto user = Sessions::findOrAddUser(context.store, account.pin);
    const auto cookie = user ? Sessions::startSession(context.store, *user,
                                                      Sessions::kLoginCookieName, isSecure(request))
                             : std::nullopt;
    if (!cookie) {
        return serverError();
    }
    ApiReply reply = ApiReply::ok({{key("pin"), account.pin}, {key("userName"), account.name}});
    reply.headers.append({"Set-Cookie", *cookie});
    return reply;
}

// The risk step of a login with the right password: nothing for an account without a check
// or on a trusted device, else the refusal (31/32 with the phone, 42, 43).
std::optional<ApiReply> riskRefusal(const ApiRequest& request, ServerContext& context,
                                    const LoginAccount& account,
                                    const std::optional<QString>& validateCode) {
    const int check = AccountChecks::checkOf(context.store, account.id);
    const QString uuid = request.device.value(key("uuid")).toString();
    if (check == AccountChecks::kNone ||
        AccountChecks::isTrusted(context.store, account.id, uuid)) {
        return std::nullopt;
    }
    if (!validateCode) {
        ApiReply reply = failure(check == AccountChecks::kSmsCode ? "31" : "32",
                                 check == AccountChecks::kSmsCode ? kRiskSms : kRiskPicture);
        if (!account.phone.isEmpty()) {
            reply.fields.insert(key("phone"), account.phone);
        }
        return reply;
    }
    const bool bySms = check == AccountChecks::kSmsCode;
    const auto outcome = AccountCodes::check(
        context.store, bySms ? AccountCodeKind::Sms : AccountCodeKind::Picture,
        bySms ? account.phone : AccountCodes::pictureTarget(uuid, account.name), *validateCode);
    switch (outcome) {
    case AccountCodes::Check::Wrong:
        return failure(kWrongCodeCode, kWrongCode);
    case AccountCodes::Check::Expired:
        return failure(kExpiredCodeCode, kExpiredCode);
    case AccountCodes::Check::Right:
        break;
    }
    AccountChecks::trust(context.store, account.id, uuid);
    return std::nullopt;
}

// "unionLoginNew" (enciphered): "loginname", "loginpwd" (MD5 hex of the password),
// "giftCardInfo", optional "validateCode".
ApiReply unionLoginNew(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto name = body.text(key("loginname"), kMaxName);
    const auto password = body.text(key("loginpwd"), kMaxPassword);
    body.text(key("giftCardInfo"), kMaxName, false);
    const auto validateCode = body.text(key("validateCode"), kMaxCode, false);
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    const auto account = LoginAccounts::byName(context.store, *name);
    if (!account || !LoginAccounts::checkPassword(context.store, account->id, *password)) {
        return failure(kWrongPasswordCode, kWrongPassword);
    }
    if (account->locked) {
        return failure(kLockedCode, kLocked);
    }
    if (auto refusal = riskRefusal(request, context, *account, validateCode)) {
        return *refusal;
    }
    return signInReply(request, context, *account);
}

// "SyncLoginInfo": signs in the holder of the live login-service ticket that the "wskey"
// cookie carries (URL-safe Base64 of the ticket).
ApiReply syncLoginInfo(const ApiRequest& request, ServerContext& context) {
    const auto cookie = Sessions::cookieValue(request.cookieHeader, kLoginTicketCookie);
    const auto a2 =
        cookie
            ? QByteArray::fromBase64Encoding(*cookie, QByteArray::Base64UrlEncoding |
                                                          QByteArray::AbortOnBase64DecodingErrors)
            : QByteArray::FromBase64Result{};
    const auto ticket = a2 ? LoginTickets::findAny(context.store, *a2) : std::nullopt;
    const auto account =
        ticket ? LoginAccounts::byId(context.store, ticket->accountId) : std::nullopt;
    if (!account) {
        return ApiReply::needLogin();
    }
    return signInReply(request, context, *account);
}

// "userBasicInfo" with "listPin": whether the account has the school consumer-credit product.
ApiReply userBasicInfo(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto profile = AccountProfiles::byUserId(context.store, request.user->id);
    return ApiReply::ok({{key("isSchoolKreLineUser"), profile ? profile->schoolCredit : false}});
}

// "sendSmsMsg" with "phoneNum": an SMS code to a number that belongs to an account, at most
// one a minute.
ApiReply sendSmsMsg(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto phone = body.text(key("phoneNum"), kMaxPhone);
    if (!body.ok() || !LoginMessageCodes::isPhoneNumber(*phone)) {
        return ApiReply::parameterError();
    }
    if (!LoginAccounts::byPhone(context.store, *phone)) {
        return failure(kNotSentCode, kNotSent);
    }
    AccountCodes::Sent outcome = AccountCodes::Sent::Failed;
    const auto code = AccountCodes::send(context.store, AccountCodeKind::Sms, *phone, outcome);
    if (outcome == AccountCodes::Sent::TooSoon) {
        return failure(kSentTooSoonCode, kSentTooSoon);
    }
    if (!code) {
        return serverError();
    }
    ApiReply reply = ApiReply::ok({{key("expireTime"), code->expiresIn}});
    reply.message = QString::fromUtf8(kSent);
    return reply;
}

// "getValidateImgCode" with "loginName": a picture code for this device and name, as PNG.
ApiReply getValidateImgCode(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto name = body.text(key("loginName"), kMaxName);
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    AccountCodes::Sent outcome = AccountCodes::Sent::Failed;
    const auto code = AccountCodes::send(
        context.store, AccountCodeKind::Picture,
        AccountCodes::pictureTarget(request.device.value(key("uuid")).toString(), *name), outcome);
    const QByteArray picture = code ? LoginCaptchas::draw(code->code) : QByteArray();
    if (picture.isEmpty()) {
        return serverError();
    }
    return ApiReply::raw(picture, kPngType);
}

// "checkPhoneNumber" with "phoneNumber": "isExist" 1 when an account has the number.
ApiReply checkPhoneNumber(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto phone = body.text(key("phoneNumber"), kMaxPhone);
    if (!body.ok() || !LoginMessageCodes::isPhoneNumber(*phone)) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok(
        {{key("isExist"), LoginAccounts::byPhone(context.store, *phone).has_value() ? 1 : 0}});
}

// "loginBridge" with "urlKey" (the kind of page): for a signed-in user a one-time "tokenKey"
// that the jump page turns into a web login; a visitor gets nothing to bridge. The one-click
// buy campaign ("oneClickBuy") also answers its page's "url" and "title", through the jump
// page with that token for a user.
ApiReply loginBridge(const ApiRequest& request, ServerContext& context) {
    static const QRegularExpression kinds(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    BodyFields body(request.body);
    const auto kind = body.text(key("urlKey"), kMaxName);
    if (!body.ok() || !kinds.match(*kind).hasMatch()) {
        return ApiReply::parameterError();
    }
    std::optional<QString> token;
    if (request.user) {
        token = LoginTokens::issue(context.store, LoginTokenKind::Bridge, request.user->id,
                                   request.user->pin);
        if (!token) {
            return serverError();
        }
    }
    QVariantMap fields;
    if (*kind == QLatin1String(StoreCampaigns::kOneClickBuy)) {
        fields = StoreCampaigns::reply(request, *kind, token);
    }
    if (token) {
        fields.insert(key("tokenKey"), *token);
    }
    return ApiReply::ok(fields);
}

} // namespace

void registerAccountApi(ApiRegistry& registry) {
    AccountClock::registerTables(registry);
    AccountCodes::registerTables(registry);
    AccountChecks::registerTables(registry);
    AccountProfiles::registerTables(registry);
    registry.addSecureFunction({}, QStringLiteral("unionLoginNew"), unionLoginNew);
    registry.addFunction({}, QStringLiteral("SyncLoginInfo"), syncLoginInfo);
    registry.addFunction({}, QStringLiteral("userBasicInfo"), userBasicInfo);
    registry.addFunction({}, QStringLiteral("sendSmsMsg"), sendSmsMsg);
    registry.addFunction({}, QStringLiteral("getValidateImgCode"), getValidateImgCode);
    registry.addFunction({}, QStringLiteral("checkPhoneNumber"), checkPhoneNumber);
    registry.addFunction({}, QStringLiteral("loginBridge"), loginBridge);
}

} // namespace storeserver
