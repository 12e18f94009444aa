// The login service's web pages, on the origin the client reached:
// - /login/verify (risk check) and /login/bind (binding a messaging-platform account): a form
//   for an SMS code that ends in a redirect to the app's callback address with "status=true"
//   and "token" (risk, for 5/4) or "safe_token" (binding, for 2/12); "status=false" with
//   "error_msg" when the user gives up;
// - /login/jump: takes a jump token ("uqmpkey") or a bridge token ("tokenKey"), sets the login
//   cookies and goes on to "to" when that is an address of this server;
// - /login/findback and /findloginpassword/fillAccountName.action: password recovery by an
//   SMS code to the account's phone;
// - /login/register and /register_protocol.htm.
// Every text a user gave is escaped; tokens go only to the app's own callback address.

#include "tools/store-server/AccountCodes.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginBytes.h"
#include "tools/store-server/LoginTickets.h"
#include "tools/store-server/LoginTokens.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace storeserver {

namespace {

// callbackOf() compares scheme and host with what QUrl returns, which is in lower case, so both
// constants must be in lower case too.
constexpr char kCallbackScheme[] = "http";
constexpr char kCallbackHost[] = "vazeviv_izadidov";
constexpr char kVerifyPath[] = "/login/verify";
constexpr char kBindPath[] = "/login/bind";
constexpr char kFindPasswordPath[] = "/findloginpassword/fillAccountName.action";
constexpr int kMaxText = 2048;

// These texts are UTF-8 and go through text(). key() reads Latin-1 and would garble them, so it is
// kept for ASCII names.
constexpr char kVerifyTitle[] = "风险用户认证";
constexpr char kBindTitle[] = "用户绑定";
constexpr char kJumpTitle[] = "登录";
constexpr char kFindTitle[] = "找回密码";
constexpr char kRegisterTitle[] = "手机快速注册";
constexpr char kProtocolTitle[] = "Quiva阅读用户协议";
constexpr char kLinkExpired[] = "链接已失效，请返回App重新登录";
constexpr char kBadCallback[] = "回调地址不可用";
constexpr char kCodeSent[] = "验证码已发送";
constexpr char kSentTooSoon[] = "验证码已经发送过，请稍后再试";
constexpr char kWrongCode[] = "验证码不正确";
constexpr char kExpiredCode[] = "验证码已失效，请重新获取";
constexpr char kNoPhone[] = "账号未绑定手机，无法验证";
constexpr char kUnknownPhone[] = "该手机号未注册";
constexpr char kCancelled[] = "用户取消了验证";
constexpr char kNoAccount[] = "账号不存在或未绑定手机";
constexpr char kPasswordRule[] =
    "密码由6-20位字符组成，包含至少两种以上字母、数字、或者半角字符，区分大小写。";
constexpr char kPasswordReset[] = "密码已重置，请返回App登录";
constexpr char kSignedIn[] = "已登录";
constexpr char kForeignTarget[] = "目标地址不在本站，未跳转：";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString field(const ApiRequest& request, const char* name) {
    const QString value = request.fields.value(key(name)).toString();
    // An overlong value counts as missing: 2048 characters are kept, 2049 give an empty string. A
    // token or callback address of that length is then refused like an absent one.
    return value.size() > kMaxText ? QString() : value;
}

bool isSecure(const ApiRequest& request) {
    // Says whether cookies get the Secure mark. On plain http a browser would not send such a
    // cookie back, so the mark has to follow the scheme.
    return request.scheme == QLatin1String("https");
}

QString paragraph(const QString& escapedHtml, const char* cssClass = "note") {
    // The text goes in as it is, so callers escape it first. One arg() call fills both places in a
    // single pass; with chained calls a place marker inside a value already filled in would be
    // replaced too.
    return QStringLiteral("<p class=\"%1\">%2</p>").arg(QString::fromLatin1(cssClass), escapedHtml);
}

// The app's callback address the page may hand tokens to; nothing for any other address.
std::optional<QUrl> callbackOf(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // Scheme and host must both match, and an address with user info is refused, because a login
    // token is later added to this address.
    if (!url.isValid() || url.scheme() != QLatin1String(kCallbackScheme) ||
        url.host() != QLatin1String(kCallbackHost) || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

// "138****5678": the middle four digits hidden.
QString maskedPhone(const QString& phone) {
    // Fewer than seven characters are hidden completely. Seven give the first three and the stars;
    // characters from the eighth on follow the stars.
    return phone.size() < 7 ? QStringLiteral("****")
                            : phone.left(3) + QStringLiteral("****") + phone.mid(7);
}

// --- Risk check and binding -------------------------------------------------------------

// What the two check pages differ in.
struct CheckPage {
    // Also the form's action, so what GET showed is posted back to the same handler.
    const char* path;
    const char* title;
    // Passed to each token lookup of the page, so the two pages ask for different kinds of token.
    LoginTokenKind tokenKind;
    const char* callbackKey; // "returnurl" or "succcb"
    const char* handBackKey; // "token" or "safe_token"
    bool asksForPhone;       // binding: the user names the account by its phone
};

constexpr CheckPage kVerifyPage{kVerifyPath, kVerifyTitle, LoginTokenKind::Risk,
                                "returnurl", "token",      false};
constexpr CheckPage kBindPage{kBindPath, kBindTitle,   LoginTokenKind::Bind,
                              "succcb",  "safe_token", true};

QString checkForm(const CheckPage& page, const ApiRequest& request, const QString& phone,
                  const QString& note, const char* noteClass) {
    // The form is built from the page description and the current request. The note arrives as
    // plain text and is escaped here, so callers must not escape it themselves.
    QString html;
    if (!page.asksForPhone) {
        html += phone.isEmpty() ? paragraph(HtmlPage::escape(text(kNoPhone)), "error")
                                : paragraph(HtmlPage::escape(
                                      QStringLiteral("为了账号安全，请输入手机") +
                                      maskedPhone(phone) + QStringLiteral("收到的验证码。")));
    } else {
        html += paragraph(
            HtmlPage::escape(QStringLiteral("请输入Quiva账号绑定的手机号及收到的验证码。")));
    }
    if (!note.isEmpty()) {
        html += paragraph(HtmlPage::escape(note), noteClass);
    }
    html +=
        QStringLiteral("<form method=\"post\" action=\"%1\">").arg(QString::fromLatin1(page.path));
    // The handlers keep nothing about a form between requests, so token, callback address and
    // appid travel along as hidden fields. Without the first two, checkPage() would refuse the
    // next POST.
    html += HtmlPage::hidden(QStringLiteral("token"), field(request, "token"));
    html += HtmlPage::hidden(key(page.callbackKey), field(request, page.callbackKey));
    html += HtmlPage::hidden(QStringLiteral("appid"), field(request, "appid"));
    if (page.asksForPhone) {
        html += QStringLiteral("<p><input name=\"phone\" inputmode=\"numeric\" maxlength=\"11\""
                               " placeholder=\"手机号\" value=\"%1\"></p>")
                    .arg(HtmlPage::escape(phone));
    }
    // An account without a phone cannot receive a code, so the risk page then offers just the
    // cancel button.
    if (page.asksForPhone || !phone.isEmpty()) {
        html += QStringLiteral("<p><button name=\"action\" value=\"send\">发送验证码</button></p>"
                               "<p><input name=\"code\" maxlength=\"10\" placeholder=\"验证码\">"
                               "</p><p><button name=\"action\" value=\"check\">验证</button></p>");
    }
    html += QStringLiteral("<p><button name=\"action\" value=\"cancel\">取消</button></p></form>");
    return html;
}

ApiReply showCheckPage(const CheckPage& page, const ApiRequest& request, const QString& phone,
                       const QString& note = {}, const char* noteClass = "note") {
    return HtmlPage::page(text(page.title), checkForm(page, request, phone, note, noteClass));
}

// The phone the SMS code goes to: the risky account's own, or the one the binding user gave.
QString phoneFor(const CheckPage& page, const ApiRequest& request, ServerContext& context,
                 const TakenLoginToken& token) {
    // The binding page takes the number from the request. The risk page never does: there it comes
    // from the account named by the token, so the user cannot choose where the code goes.
    if (page.asksForPhone) {
        return field(request, "phone").trimmed();
    }
    const auto account = LoginAccounts::byId(context.store, token.accountId);
    // An empty string stands for no phone, which checkForm() and checkPage() both test for.
    return account ? account->phone : QString();
}

// Ends the check: the token is used up; the right code hands a login token to the callback.
ApiReply finishCheck(const CheckPage& page, ServerContext& context, const QUrl& callback,
                     const QString& token, const LoginAccount& account) {
    // checkPage() has only peeked at the token. It is taken before anything is changed, so a
    // request whose token was used in the meantime stops here.
    const auto taken = LoginTokens::takeWithSubject(context.store, page.tokenKind, token);
    if (!taken) {
        return HtmlPage::message(text(page.title), text(kLinkExpired), 400);
    }
    // For binding, the token's subject is stored as the open ID of the account found by phone. The
    // risk page skips this step.
    if (page.asksForPhone && !LoginAccounts::setOpenID(context.store, account.id, taken->subject)) {
        return HtmlPage::message(text(page.title), text(kLinkExpired), 400);
    }
    // Made last, so a hand-back token is issued only when the steps above have succeeded.
    const auto handBack = LoginTokens::issue(context.store, LoginTokenKind::HandBack, account.id);
    if (!handBack) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return HtmlPage::redirect(
        HtmlPage::withQuery(callback, {{QStringLiteral("status"), QStringLiteral("true")},
                                       {key(page.handBackKey), *handBack}}));
}

ApiReply checkPage(const CheckPage& page, const ApiRequest& request, ServerContext& context) {
    // Comes first because each redirect further on goes to this address. With a bad one the user
    // gets a message and stays on this server.
    const auto callback = callbackOf(field(request, page.callbackKey));
    if (!callback) {
        return HtmlPage::message(text(page.title), text(kBadCallback), 400);
    }
    const QString token = field(request, "token");
    // Looks without using the token up, since one visit takes several requests: show the form,
    // send a code, perhaps mistype it, check it.
    const auto live = LoginTokens::peek(context.store, page.tokenKind, token);
    if (!live) {
        return HtmlPage::message(text(page.title), text(kLinkExpired), 400);
    }
    const QString phone = phoneFor(page, request, context, *live);
    // GET ends here, so merely opening the link sends no SMS and spends no token.
    if (request.method == QLatin1String("GET")) {
        return showCheckPage(page, request, phone);
    }
    const QString action = field(request, "action");
    // Handled before the account lookup, so a user without a known phone can still leave and the
    // app still gets its answer. Giving up spends the token.
    if (action == QLatin1String("cancel")) {
        LoginTokens::take(context.store, page.tokenKind, token);
        return HtmlPage::redirect(
            HtmlPage::withQuery(*callback, {{QStringLiteral("status"), QStringLiteral("false")},
                                            {QStringLiteral("error_msg"), text(kCancelled)}}));
    }
    // An empty phone is not looked up: accounts can have an empty phone, as findPasswordPage()
    // allows for, and one of them might match.
    const auto account =
        phone.isEmpty() ? std::nullopt : LoginAccounts::byPhone(context.store, phone);
    if (!account) {
        return showCheckPage(page, request, phone,
                             text(page.asksForPhone ? kUnknownPhone : kNoPhone), "error");
    }
    if (action == QLatin1String("send")) {
        // Starts as Failed, so the page reports a sent code only when send() has set Sent.
        AccountCodes::Sent outcome = AccountCodes::Sent::Failed;
        AccountCodes::send(context.store, AccountCodeKind::Sms, phone, outcome);
        return showCheckPage(page, request, phone,
                             text(outcome == AccountCodes::Sent::Sent ? kCodeSent : kSentTooSoon));
    }
    // Reached with any action other than cancel and send, so an unknown or missing action is
    // treated like the check button.
    switch (AccountCodes::check(context.store, AccountCodeKind::Sms, phone,
                                field(request, "code").trimmed())) {
    case AccountCodes::Check::Right:
        return finishCheck(page, context, *callback, token, *account);
    case AccountCodes::Check::Wrong:
        return showCheckPage(page, request, phone, text(kWrongCode), "error");
    // Goes on to the return below the switch, which also gives the function a reply for a value
    // that fits no case.
    case AccountCodes::Check::Expired:
        break;
    }
    return showCheckPage(page, request, phone, text(kExpiredCode), "error");
}

// Handlers are registered with just request and context as parameters, so this wrapper and
// bindPage() each supply their page description.
ApiReply verifyPage(const ApiRequest& request, ServerContext& context) {
    return checkPage(kVerifyPage, request, context);
}

ApiReply bindPage(const ApiRequest& request, ServerContext& context) {
    return checkPage(kBindPage, request, context);
}

// --- Jump page --------------------------------------------------------------------------

// Whether `address` is an http(s) address of this server (its own host names), written in
// printable ASCII only (it goes into a header as it is).
bool isOwnAddress(const QString& address, const ApiRequest& request) {
    static const QRegularExpression printable(QStringLiteral("^[\\x21-\\x7e]+$"));
    // An address without a scheme, such as a bare path, fails the tests below, so "to" has to be
    // absolute. One with a user name before the host fails too, even if the host fits.
    const QUrl url(address, QUrl::StrictMode);
    const QString ownHost = QUrl(request.origin()).host();
    return printable.match(address).hasMatch() && url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           url.userInfo().isEmpty() &&
           (url.host() == ownHost || url.host() == QLatin1String("127.0.0.1") ||
            url.host() == QLatin1String("localhost"));
}

// The "to" a jump token was asked for, from its request text {"to", "action", "app"}.
std::optional<QString> requestedTarget(const QString& requestText) {
    const auto object = platform::Json::parseObject(requestText.toUtf8());
    // Bad JSON and a missing "to" both mean that no target was asked for. A "to" that is present
    // but empty is returned, and jumpPage() compares it like any other.
    if (!object.ok() || !object.value.contains(QStringLiteral("to"))) {
        return std::nullopt;
    }
    return object.value.value(QStringLiteral("to")).toString();
}

// The key a login client opens the jump page with: URL-safe Base64 (without "=") of the pin
// behind an int16 byte count, the app id (int16), and the 2/9 token behind an int16 byte
// count. Nothing for anything else (bad Base64, short or trailing bytes, an empty part).
struct JumpKey {
    QString pin;
    qint16 appId = 0;
    QString token;
};

std::optional<JumpKey> unwrapJumpKey(const QString& key) {
    static const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // A key that already carries "=" is refused here, because the padding is added below.
    if (!urlSafe.match(key).hasMatch()) {
        return std::nullopt;
    }
    QByteArray encoded = key.toLatin1();
    // Brings the length up to a multiple of four: 55 characters leave remainder 3 and get one "=",
    // 56 get none. The outer % 4 turns the 4 of that second case into 0.
    encoded.append((4 - encoded.size() % 4) % 4, '=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    LoginBytesReader reader(*decoded);
    QByteArray pin;
    QByteArray token;
    JumpKey unwrapped;
    // The reads follow the packed order and stop at the first part that is short. A pin of 3 bytes
    // and a token of 32 take 2 + 3 + 2 + 2 + 32 = 41 bytes; a 42nd byte makes atEnd() false and
    // the key is refused.
    if (!reader.counted(pin) || !reader.int16(unwrapped.appId) || !reader.counted(token) ||
        !reader.atEnd() || pin.isEmpty() || token.isEmpty()) {
        return std::nullopt;
    }
    unwrapped.pin = QString::fromUtf8(pin);
    unwrapped.token = QString::fromLatin1(token);
    return unwrapped;
}

// GET /login/jump with "uqmpkey" (a wrapped jump token) or "tokenKey" (a bridge token), and
// "to".
ApiReply jumpPage(const ApiRequest& request, ServerContext& context) {
    const QString target = field(request, "to");
    // Each branch tries to fill both. Without a user there is no session and the request fails;
    // without an account just the wskey cookie is left out.
    std::optional<SignedInUser> user;
    std::optional<LoginAccount> account;
    // The presence of the field decides, not its value: a broken "uqmpkey" does not fall back to
    // "tokenKey".
    if (request.fields.contains(QStringLiteral("uqmpkey"))) {
        const auto key = unwrapJumpKey(field(request, "uqmpkey"));
        // The token is taken before target and pin are compared, so a request that fails those
        // comparisons has already spent it.
        const auto taken =
            key ? LoginTokens::takeWithSubject(context.store, LoginTokenKind::Jump, key->token)
                : std::nullopt;
        const auto asked = taken ? requestedTarget(taken->subject) : std::nullopt;
        // If the token's request text names a target, "to" must be the same text, character for
        // character. If it names none, this test passes.
        account = taken && (!asked || *asked == target)
                      ? LoginAccounts::byId(context.store, taken->accountId)
                      : std::nullopt;
        // The pin the client wrapped must be the one the token was given to.
        if (account && account->pin != key->pin) {
            account.reset();
        }
        // The session belongs to a user record, not to the login account; the pin connects the
        // two.
        user = account ? Sessions::findOrAddUser(context.store, account->pin) : std::nullopt;
    } else {
        const auto taken = LoginTokens::takeWithSubject(context.store, LoginTokenKind::Bridge,
                                                        field(request, "tokenKey"));
        if (taken) {
            // Here accountId goes straight into the session user, while in the jump branch it is
            // an id for LoginAccounts::byId(). The two must not be mixed up. The login account is
            // found through the subject as pin and may not exist.
            user = SignedInUser{taken->accountId, taken->subject};
            account = LoginAccounts::byPin(context.store, taken->subject);
        }
    }
    const auto session = user
                             ? Sessions::startSession(context.store, *user,
                                                      Sessions::kLoginCookieName, isSecure(request))
                             : std::nullopt;
    // A bad key, a spent token, another target, a wrong pin and a session that could not be
    // started all end in this one message.
    if (!session) {
        return HtmlPage::message(text(kJumpTitle), text(kLinkExpired), 400);
    }
    // The user is signed in either way. A target elsewhere is shown instead of followed, and an
    // empty one gives the plain signed-in message.
    ApiReply reply =
        isOwnAddress(target, request)
            ? HtmlPage::redirect(target)
            : HtmlPage::message(text(kJumpTitle),
                                target.isEmpty() ? text(kSignedIn) : text(kForeignTarget) + target);
    // Added after the reply has been chosen, so the redirect and the message both carry the
    // cookie.
    reply.headers.append({"Set-Cookie", *session});
    if (account) {
        // When no ticket can be issued, the reply goes out without wskey; the session cookie is
        // already in it.
        if (const auto ticket = LoginTickets::issue(context.store, account->id)) {
            // URL-safe Base64 without "=" leaves letters, digits, "-" and "_", which can stand in
            // a cookie value without quoting.
            reply.headers.append(
                {"Set-Cookie", "wskey=" +
                                   ticket->a2.toBase64(QByteArray::Base64UrlEncoding |
                                                       QByteArray::OmitTrailingEquals) +
                                   "; Path=/; HttpOnly" + (isSecure(request) ? "; Secure" : "")});
        }
    }
    return reply;
}

// --- Password recovery ------------------------------------------------------------------

bool meetsPasswordRule(const QString& password) {
    // This pattern sets the length and the allowed characters; the other three refuse a password
    // made of one kind alone. So abc123 passes, abcdef and 123456 do not, and a space or a dash
    // inside is refused.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9!@#$%^&*]{6,20}$"));
    static const QRegularExpression lettersOnly(QStringLiteral("^[A-Za-z]+$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression symbolsOnly(QStringLiteral("^[!@#$%^&*]+$"));
    return allowed.match(password).hasMatch() && !lettersOnly.match(password).hasMatch() &&
           !digitsOnly.match(password).hasMatch() && !symbolsOnly.match(password).hasMatch();
}

// First step of the recovery. Its button posts the action send, so findPasswordPage() goes on to
// send a code as soon as the account is found.
QString accountForm(const QString& note, const char* noteClass) {
    QString html = paragraph(HtmlPage::escape(QStringLiteral("请输入要找回密码的账号或手机号。")));
    if (!note.isEmpty()) {
        html += paragraph(HtmlPage::escape(note), noteClass);
    }
    return html + QStringLiteral("<form method=\"post\" action=\"%1\"><p><input name=\"account\""
                                 " placeholder=\"账号\"></p><p><button name=\"action\""
                                 " value=\"send\">发送验证码</button></p></form>")
                      .arg(QString::fromLatin1(kFindPasswordPath));
}

// Second step: code and new password in one form, with the account name carried along as a hidden
// field. The resend button posts the same form with the action send, and whatever was typed into
// it is then ignored.
QString resetForm(const QString& name, const QString& phone, const QString& note,
                  const char* noteClass) {
    QString html = paragraph(HtmlPage::escape(QStringLiteral("验证码已发送至手机") +
                                              maskedPhone(phone) + QStringLiteral("。")));
    if (!note.isEmpty()) {
        html += paragraph(HtmlPage::escape(note), noteClass);
    }
    return html +
           QStringLiteral("<form method=\"post\" action=\"%1\">")
               .arg(QString::fromLatin1(kFindPasswordPath)) +
           HtmlPage::hidden(QStringLiteral("account"), name) +
           QStringLiteral("<p><input name=\"code\" maxlength=\"10\" placeholder=\"验证码\"></p>"
                          "<p><input name=\"password\" type=\"password\" maxlength=\"20\""
                          " placeholder=\"新密码\"></p>") +
           paragraph(HtmlPage::escape(text(kPasswordRule))) +
           QStringLiteral("<p><button name=\"action\" value=\"reset\">重置密码</button></p>"
                          "<p><button name=\"action\" value=\"send\">重新发送验证码</button></p>"
                          "</form>");
}

// GET/POST /findloginpassword/fillAccountName.action: "account" (name or phone), then an SMS
// code to the account's phone and a new password. A reset password also unlocks the account.
ApiReply findPasswordPage(const ApiRequest& request, ServerContext& context) {
    const QString title = text(kFindTitle);
    if (request.method == QLatin1String("GET")) {
        return HtmlPage::page(title, accountForm({}, "note"));
    }
    const QString name = field(request, "account").trimmed();
    // The entry is tried as an account name first and as a phone number only when no name matches.
    auto account = LoginAccounts::byName(context.store, name);
    if (!account) {
        account = LoginAccounts::byPhone(context.store, name);
    }
    // An unknown account and one without a phone get the same text; no code could reach either.
    if (!account || account->phone.isEmpty()) {
        return HtmlPage::page(title, accountForm(text(kNoAccount), "error"));
    }
    if (field(request, "action") == QLatin1String("send")) {
        // Failed is the starting value, so the note about a code sent too soon is left out only
        // when send() has set Sent.
        AccountCodes::Sent outcome = AccountCodes::Sent::Failed;
        AccountCodes::send(context.store, AccountCodeKind::Sms, account->phone, outcome);
        return HtmlPage::page(
            title, resetForm(account->name, account->phone,
                             outcome == AccountCodes::Sent::Sent ? QString() : text(kSentTooSoon),
                             "note"));
    }
    const QString password = field(request, "password");
    // Tested before the SMS code, so a password that breaks the rule never reaches
    // AccountCodes::check(). The form's maxlength of 20 is a help for the user; the rule is
    // enforced here.
    if (!meetsPasswordRule(password)) {
        return HtmlPage::page(
            title, resetForm(account->name, account->phone, text(kPasswordRule), "error"));
    }
    // The code is checked against the phone stored with the account, not against a number from the
    // form.
    switch (AccountCodes::check(context.store, AccountCodeKind::Sms, account->phone,
                                field(request, "code").trimmed())) {
    case AccountCodes::Check::Right:
        break;
    case AccountCodes::Check::Wrong:
        return HtmlPage::page(title,
                              resetForm(account->name, account->phone, text(kWrongCode), "error"));
    case AccountCodes::Check::Expired:
        return HtmlPage::page(
            title, resetForm(account->name, account->phone, text(kExpiredCode), "error"));
    }
    // The stored risk mark is passed back unchanged, so a new password does not lift the risk
    // check; the false clears the other mark.
    if (!LoginAccounts::setPassword(context.store, account->id, password) ||
        !LoginAccounts::setMarks(context.store, account->id, account->risk, false)) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    // Runs after password and marks have been stored, so a reset that fails before this point
    // leaves the count as it was.
    LoginAccounts::setFailedLogins(context.store, account->id, 0);
    return HtmlPage::message(title, text(kPasswordReset));
}

ApiReply findBackPage(const ApiRequest&, ServerContext&) {
    // A second address for the recovery page; the path constant is the one the forms post to, so
    // the two cannot drift apart.
    return HtmlPage::redirect(QString::fromLatin1(kFindPasswordPath));
}

// --- Plain pages ------------------------------------------------------------------------

ApiReply registerPage(const ApiRequest&, ServerContext&) {
    // There is no form here: the page tells the user to register in the app and links to the
    // agreement.
    return HtmlPage::page(
        text(kRegisterTitle),
        paragraph(HtmlPage::escape(QStringLiteral("请在App中用手机号注册：输入手机号和图片验证码，"
                                                  "再输入短信验证码，最后设置登录密码。"))) +
            QStringLiteral("<p><a href=\"/register_protocol.htm\">%1</a></p>")
                .arg(HtmlPage::escape(text(kProtocolTitle))));
}

ApiReply protocolPage(const ApiRequest&, ServerContext&) {
    // Each entry becomes one paragraph, and the loop takes its length from the array, so a clause
    // can be added without touching anything else.
    static const char* const kClauses[] = {
        "一、本协议是您与Quiva阅读之间关于使用Quiva阅读服务的约定。",
        "二、您注册的账号仅限本人使用，请妥善保管账号和密码。",
        "三、您在使用服务时应遵守法律法规，不得发布违法或侵权的内容。",
        "四、我们依照隐私政策保护您的个人信息，未经您同意不会向第三方提供。",
        "五、购买的电子书仅供个人阅读，不得复制、传播或用于商业用途。",
    };
    QString html;
    for (const char* clause : kClauses) {
        html += paragraph(HtmlPage::escape(text(clause)), "clause");
    }
    return HtmlPage::page(text(kProtocolTitle), html);
}

} // namespace

void registerLoginPages(ApiRegistry& registry) {
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    // Pages with a form are registered for GET and POST with one handler, which looks at the
    // method itself; the others answer GET alone. A path constant used here is also the form's
    // action, so changing it moves both.
    registry.addPage(get, key(kVerifyPath), verifyPage);
    registry.addPage(post, key(kVerifyPath), verifyPage);
    registry.addPage(get, key(kBindPath), bindPage);
    registry.addPage(post, key(kBindPath), bindPage);
    registry.addPage(get, QStringLiteral("/login/jump"), jumpPage);
    registry.addPage(get, QStringLiteral("/login/findback"), findBackPage);
    registry.addPage(get, QStringLiteral("/login/register"), registerPage);
    registry.addPage(get, QStringLiteral("/register_protocol.htm"), protocolPage);
    registry.addPage(get, key(kFindPasswordPath), findPasswordPage);
    registry.addPage(post, key(kFindPasswordPath), findPasswordPage);
}

} // namespace storeserver
