// The login service's web pages: the risk and binding pages that end in the app's callback
// address, the jump page, password recovery, and the plain pages.

#include "tests/store-server/LoginServiceFixture.h"

#include "tools/store-server/LoginBytes.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace loginpagestest {

using namespace storeservertest;

namespace {

using namespace loginfields;

// The only address the pages may hand tokens to. It serves both as the return address sent and as
// the start expected of a redirect.
constexpr char kCallback[] = "http://vazeviv_izadidov";

// Drives the pages as a browser would, with tokens obtained from the login service, and then takes
// what the callback carries back to that service to see that it works.
class LoginPagesTest : public LoginServiceTest {
protected:
    void SetUp() override {
        LoginServiceTest::SetUp();
        // An hour on: numbers may get new SMS codes.
        ASSERT_TRUE(server()
                        .hook("POST", QStringLiteral("/account/clock"),
                              {{QStringLiteral("advance"), QStringLiteral("3600")}})
                        .ok());
    }

    // Reads the code from the server's test hook in place of a real message. It has to be called
    // after the page's "send" step; with no code the text is empty.
    static QString smsCode(const QString& phone) {
        return server()
            .hook("GET", QStringLiteral("/account/sms"), {{QStringLiteral("phone"), phone}})
            .json.value(QStringLiteral("smsCode"))
            .toString();
    }

    static QString page(const Answer& answer) { return QString::fromUtf8(answer.body); }

    // The path and query of a page address a login-service reply named.
    static QByteArray localPath(const QByteArray& address) {
        const QUrl url(QString::fromUtf8(address));
        return url.path(QUrl::FullyEncoded).toUtf8();
    }

    // A risk token of the seeded risky account (login service, status 128).
    static QString riskToken() {
        // Each call logs in anew and so gets a token of its own. A failed login is reported here
        // and yields an empty token.
        const LoginAnswer risk =
            service().login(QStringLiteral("riskyuser"), QStringLiteral("risky-1234"));
        EXPECT_EQ(risk.status(), 128);
        EXPECT_TRUE(risk.field(0x1e).value_or(QByteArray()).endsWith("/login/verify"));
        return QString::fromLatin1(risk.field(0x11).value_or(QByteArray()));
    }

    static Answer verify(const Fields& fields) { return post("/login/verify", encodeForm(fields)); }

    // The callback query of a redirect, or nothing when it is not to the callback address.
    static std::optional<QUrlQuery> callbackQuery(const Answer& answer) {
        // Both the status and the address must fit, so an error page or a redirect elsewhere gives
        // nothing and fails the caller's ASSERT_TRUE.
        if (answer.status != 302 || !answer.location.startsWith(kCallback)) {
            return std::nullopt;
        }
        return QUrlQuery(QUrl(QString::fromUtf8(answer.location)));
    }
};

TEST_F(LoginPagesTest, RiskPageEndsInTheCallbackWithAnAppToken) {
    const QString token = riskToken();
    const Fields base{{"appid", "7"}, {"token", token}, {"returnurl", kCallback}};
    const Answer shown = get("/login/verify?" + encodeForm(base));
    ASSERT_EQ(shown.status, 200) << shown.body.toStdString();
    EXPECT_TRUE(shown.contentType.startsWith("text/html"));
    // The page shows the number with its middle four digits hidden, enough for the owner to
    // recognise it. The next check makes sure the full number is nowhere in the page, hidden
    // fields included.
    EXPECT_TRUE(page(shown).contains(QStringLiteral("138****5678")));
    EXPECT_FALSE(page(shown).contains(QStringLiteral("13812345678")));

    const Answer sent = verify(base + Fields{{"action", "send"}});
    EXPECT_TRUE(page(sent).contains(QStringLiteral("验证码已发送")));
    // A second request right after the first is turned down. The page says to try later, and the
    // token stays usable.
    EXPECT_TRUE(
        page(verify(base + Fields{{"action", "send"}})).contains(QStringLiteral("稍后再试")));
    const QString code = smsCode(QStringLiteral("13812345678"));
    ASSERT_EQ(code.size(), 6);
    // Must differ from the real code, which is random to the test: if that happens to be 000000,
    // 111111 is sent.
    const QString wrong = code == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    const Answer refused = verify(base + Fields{{"action", "check"}, {"code", wrong}});
    // A wrong code brings the page back with status 200 and no redirect. It uses up neither the
    // token nor the code, as the next request passes with both.
    EXPECT_EQ(refused.status, 200);
    EXPECT_TRUE(page(refused).contains(QStringLiteral("验证码不正确")));

    const Answer passed = verify(base + Fields{{"action", "check"}, {"code", code}});
    const auto query = callbackQuery(passed);
    ASSERT_TRUE(query) << passed.status << passed.location.toStdString();
    EXPECT_EQ(query->queryItemValue(QStringLiteral("status")), QStringLiteral("true"));
    // This page hands its result back as "token", while the binding page uses "safe_token". Only
    // one of the two may appear, so that the app can tell the flows apart.
    EXPECT_FALSE(query->hasQueryItem(QStringLiteral("safe_token")));
    const QString handBack = query->queryItemValue(QStringLiteral("token"));
    ASSERT_EQ(handBack.size(), 32);
    // The token from the callback is no session yet. The app trades it in at the login service,
    // and field 0x10 of the reply names the account that was held back.
    const LoginAnswer login = service().send(5, 4, {text(0x11, handBack)});
    EXPECT_EQ(login.status(), 0);
    EXPECT_EQ(login.field(0x10), QByteArray("riskyuser"));
    // The risk token is used up.
    EXPECT_EQ(get("/login/verify?" + encodeForm(base)).status, 400);
}

TEST_F(LoginPagesTest, GivingUpEndsInTheCallbackWithAnError) {
    const Fields base{{"appid", "7"}, {"token", riskToken()}, {"returnurl", kCallback}};
    const Answer cancelled = verify(base + Fields{{"action", "cancel"}});
    const auto query = callbackQuery(cancelled);
    ASSERT_TRUE(query);
    EXPECT_EQ(query->queryItemValue(QStringLiteral("status")), QStringLiteral("false"));
    EXPECT_FALSE(query->hasQueryItem(QStringLiteral("token")));
    // FullyDecoded undoes the percent-encoding of the redirect, so the message can be compared as
    // plain text.
    EXPECT_EQ(query->queryItemValue(QStringLiteral("error_msg"), QUrl::FullyDecoded),
              QStringLiteral("用户取消了验证"));
    // Giving up ends the token too: the step that would otherwise send a code is now refused.
    EXPECT_EQ(verify(base + Fields{{"action", "send"}}).status, 400);
}

TEST_F(LoginPagesTest, TokensGoOnlyToTheAppsCallback) {
    const QString token = riskToken();
    // Near misses of the callback as well as foreign addresses: no address, another host, another
    // scheme, a longer host, a user name in front, and a script. The longer host begins with the
    // whole callback text, so a check by prefix would let it through.
    const char* const callbacks[] = {
        "",
        "http://example.com",
        "https://vazeviv_izadidov",
        "http://vazeviv_izadidov.example.com",
        "http://user@vazeviv_izadidov",
        "javascript:alert(1)",
    };
    for (const char* callback : callbacks) {
        SCOPED_TRACE(callback);
        const Fields fields{{"token", token}, {"returnurl", callback}};
        EXPECT_EQ(get("/login/verify?" + encodeForm(fields)).status, 400);
        // Cancelling answers with a redirect when the address is right, so it is tried too. The
        // address has to be checked before the token is touched: one token serves all the cases
        // and must still be live after them.
        const Answer cancel = verify(fields + Fields{{"action", "cancel"}});
        EXPECT_EQ(cancel.status, 400);
        EXPECT_TRUE(cancel.location.isEmpty());
    }
    // The token is still live for its own callback; an unknown token is not.
    EXPECT_EQ(
        get("/login/verify?" + encodeForm({{"token", token}, {"returnurl", kCallback}})).status,
        200);
    // With the right callback address, so it is the token alone that gets this refused.
    EXPECT_EQ(
        get("/login/verify?" + encodeForm({{"token", QString(32, u'0')}, {"returnurl", kCallback}}))
            .status,
        400);
}

TEST_F(LoginPagesTest, UserTextInPagesIsEscaped) {
    // The value first closes an attribute and its tag, then opens a script, so it would break out
    // of a hidden form field if it were written unescaped.
    const Fields risk{{"appid", "\"><script>alert(1)</script>"},
                      {"token", riskToken()},
                      {"returnurl", kCallback}};
    const QString shown = page(get("/login/verify?" + encodeForm(risk)));
    EXPECT_FALSE(shown.contains(QStringLiteral("<script>")));
    // The absence checked above would also hold if the page dropped the value. This shows that it
    // is there, with its quote and brackets turned into entities.
    EXPECT_TRUE(shown.contains(QStringLiteral("&quot;&gt;&lt;script&gt;")));

    // Makes a platform code known to the server for an open id that has no account, so that
    // logging in with it leads to the binding page.
    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "wechat"}, {"code", "c-escape"}, {"open_id", "o-escape"}})
                    .ok());
    const LoginAnswer unbound = service().send(5, 1, {device(), client(), text(0x1c, "c-escape")});
    // Has to hold before field 0x11 is dereferenced below.
    ASSERT_EQ(unbound.status(), 35);
    const Fields bind{{"token", QString::fromLatin1(*unbound.field(0x11))},
                      {"succcb", kCallback},
                      {"phone", "<b>'x'</b>"},
                      {"action", "send"}};
    const QString sent = page(post("/login/bind", encodeForm(bind)));
    EXPECT_FALSE(sent.contains(QStringLiteral("<b>")));
    // The phone number is repeated in the page although it is invalid. Single quotes are escaped
    // as well, for attributes written with them.
    EXPECT_TRUE(sent.contains(QStringLiteral("&lt;b&gt;&#39;x&#39;&lt;/b&gt;")));
    EXPECT_TRUE(sent.contains(QStringLiteral("该手机号未注册")));

    // The error page for an unknown token must not repeat the target as markup either.
    const QString jump = page(get("/login/jump?" + encodeForm({{"tokenKey", "x"}, {"to", "<i>"}})));
    EXPECT_FALSE(jump.contains(QStringLiteral("<i>")));
}

TEST_F(LoginPagesTest, BindingPageBindsTheAccountOfAPhone) {
    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "wechat"}, {"code", "c-bind"}, {"open_id", "o-bind"}})
                    .ok());
    const LoginAnswer unbound = service().send(5, 1, {device(), client(), text(0x1c, "c-bind")});
    // Status 35 means that no account is bound to this open id. The reply then carries the page's
    // address in 0x1e and the token for it in 0x11, both of which are read below.
    ASSERT_EQ(unbound.status(), 35);
    EXPECT_TRUE(unbound.field(0x1e)->endsWith("/login/bind"));
    const Fields base{{"appid", "7"},
                      {"token", QString::fromLatin1(*unbound.field(0x11))},
                      {"succcb", kCallback},
                      {"phone", "13911112222"}};
    ASSERT_EQ(get("/login/bind?" + encodeForm(base)).status, 200);
    // Must come before smsCode() below, which reads the code this step creates.
    ASSERT_TRUE(page(post("/login/bind", encodeForm(base + Fields{{"action", "send"}})))
                    .contains(QStringLiteral("验证码已发送")));
    const Answer bound =
        post("/login/bind",
             encodeForm(base + Fields{{"action", "check"}, {"code", smsCode("13911112222")}}));
    // Only a passed check leads to the callback. A refused code would give a page and no query,
    // and the body is printed to show why.
    const auto query = callbackQuery(bound);
    ASSERT_TRUE(query) << bound.body.toStdString();
    EXPECT_EQ(query->queryItemValue(QStringLiteral("status")), QStringLiteral("true"));
    EXPECT_FALSE(query->hasQueryItem(QStringLiteral("token")));
    const QString safeToken = query->queryItemValue(QStringLiteral("safe_token"));
    // The safe token is traded in by another command than the risk page's token, 2/12 here and 5/4
    // there. The account that comes back is the one owning the phone number.
    const LoginAnswer login = service().send(2, 12, {text(0x11, safeToken)});
    EXPECT_EQ(login.status(), 0);
    EXPECT_EQ(login.field(0x10), QByteArray("phoneuser"));
    // The open id now logs the account in directly.
    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "wechat"}, {"code", "c-bind-2"}, {"open_id", "o-bind"}})
                    .ok());
    // The code is new and only the open id is the same, so the status 0 shows that the binding was
    // stored for the open id and did not end with the first login.
    const LoginAnswer again = service().send(5, 1, {device(), client(), text(0x1c, "c-bind-2")});
    EXPECT_EQ(again.status(), 0);
    EXPECT_EQ(again.field(0x10), QByteArray("phoneuser"));
}

TEST_F(LoginPagesTest, JumpPageLogsInAndGoesOnlyToOwnAddresses) {
    const LoginAnswer login =
        service().login(QStringLiteral("phoneuser"), QStringLiteral("phone-1234"));
    // The jump tokens below are asked for with field 0xa of this reply, so nothing further can
    // work without it.
    ASSERT_EQ(login.status(), 0);
    // The trailing slash is dropped because the paths appended below begin with one.
    const QString origin = server().httpUrl().toString(QUrl::StripTrailingSlash);
    // Asks the login service for a token tied to the given target. Each call fetches a new one,
    // which matters because a token works once. The address goes into the JSON unescaped, so it
    // must hold no quotes or backslashes.
    const auto jumpToken = [&](const QString& to) {
        const QString request =
            QStringLiteral(R"({"to":"%1","action":"to","app":"zozuru"})").arg(to);
        const LoginAnswer jump =
            service().send(2, 9,
                           {text(0x10, QStringLiteral("phoneuser")), client(),
                            bytes(0xa, *login.field(0xa)), text(0x17, request)});
        EXPECT_EQ(jump.status(), 0);
        return jump.field(0x11).value_or(QByteArray());
    };
    // The key as the login client wraps the token: pin, app id and token, URL-safe Base64.
    const QByteArray pin = login.field(0x10).value_or(QByteArray());
    const auto wrapped = [](const QByteArray& pinBytes, const QByteArray& token) {
        // The server reads the parts in this order, so pin, number and token must be written in
        // the same one. URL-safe Base64 without padding leaves no "+", "/" or "=" to be changed in
        // a query.
        storeserver::LoginBytesWriter writer;
        writer.counted(pinBytes);
        writer.int16(7);
        writer.counted(token);
        return QString::fromLatin1(
            writer.data().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    const auto jumpKey = [&](const QString& to) { return wrapped(pin, jumpToken(to)); };
    const QString own = origin + QStringLiteral("/store/page?id=1&x=y");
    // The bare token, a key of another pin, one cut short or of an unknown token: refused.
    const QString bare = QString::fromLatin1(jumpToken(own));
    EXPECT_EQ(get("/login/jump?" + encodeForm({{"uqmpkey", bare}, {"to", own}})).status, 400);
    // The token is genuine but belongs to phoneuser. The pin in the key has to match the account
    // the token was made for.
    EXPECT_EQ(get("/login/jump?" +
                  encodeForm({{"uqmpkey", wrapped("plainuser", jumpToken(own))}, {"to", own}}))
                  .status,
              400);
    const QString full = jumpKey(own);
    // Four Base64 characters stand for three bytes, so the key now ends three bytes too early,
    // within the token.
    EXPECT_EQ(
        get("/login/jump?" + encodeForm({{"uqmpkey", full.left(full.size() - 4)}, {"to", own}}))
            .status,
        400);
    // Well formed and with the right pin, but the two added characters make the token one the
    // server never gave out.
    EXPECT_EQ(get("/login/jump?" +
                  encodeForm({{"uqmpkey", wrapped(pin, jumpToken(own) + "xx")}, {"to", own}}))
                  .status,
              400);
    // A fresh key, so the result does not depend on whether the refusals above used up theirs.
    const QString token = jumpKey(own);
    const Answer jumped = get("/login/jump?" + encodeForm({{"uqmpkey", token}, {"to", own}}));
    EXPECT_EQ(jumped.status, 302);
    EXPECT_EQ(QString::fromUtf8(jumped.location), own);
    const QByteArray session = cookieNamed(jumped, "_applogin_");
    ASSERT_FALSE(session.isEmpty());
    EXPECT_FALSE(cookieNamed(jumped, "wskey").isEmpty());
    // The cookie set by the page must be accepted by the gateway as well, for the same account:
    // the login carries over from the login service to the page and from there to the store.
    EXPECT_EQ(postFunction(QStringLiteral("userBasicInfo"),
                           deviceFields() + Fields{{"body", "{\"listPin\":\"phoneuser\"}"}},
                           session)
                  .code(),
              QStringLiteral("0"));
    // Used once.
    EXPECT_EQ(get("/login/jump?" + encodeForm({{"uqmpkey", token}, {"to", own}})).status, 400);
    // Another target than the token was asked for.
    EXPECT_EQ(get("/login/jump?" + encodeForm({{"uqmpkey", jumpKey(own)},
                                               {"to", origin + QStringLiteral("/other")}}))
                  .status,
              400);
    // A foreign target: logged in, but no redirect.
    const QString foreign = QStringLiteral("https://example.com/steal");
    const Answer stayed =
        get("/login/jump?" + encodeForm({{"uqmpkey", jumpKey(foreign)}, {"to", foreign}}));
    // The token was made for this very address, so the target matches and the login goes through.
    // Only the redirect is held back, because the address is not on the server's own origin.
    EXPECT_EQ(stayed.status, 200);
    EXPECT_TRUE(stayed.location.isEmpty());
    EXPECT_FALSE(cookieNamed(stayed, "_applogin_").isEmpty());

    // A bridge token of the gateway works the same way, once.
    const Answer bridge =
        postFunction(QStringLiteral("loginBridge"),
                     deviceFields() + Fields{{"body", "{\"urlKey\":\"ebook-m\"}"}}, session);
    // The gateway hands this token out to a signed-in session. It goes to the page as "tokenKey",
    // bare, where "uqmpkey" needs the wrapping with the pin.
    const QString tokenKey = bridge.json.value(QStringLiteral("tokenKey")).toString();
    ASSERT_FALSE(tokenKey.isEmpty());
    const Answer bridged = get("/login/jump?" + encodeForm({{"tokenKey", tokenKey}, {"to", own}}));
    EXPECT_EQ(bridged.status, 302);
    EXPECT_FALSE(cookieNamed(bridged, "_applogin_").isEmpty());
    // The same request again: the first use spent the token.
    EXPECT_EQ(get("/login/jump?" + encodeForm({{"tokenKey", tokenKey}, {"to", own}})).status, 400);
    // An address of the server's own is not enough without a token of either kind.
    EXPECT_EQ(get("/login/jump?" + encodeForm({{"to", own}})).status, 400);
}

TEST_F(LoginPagesTest, PasswordRecoveryBySmsCodeUnlocksTheAccount) {
    // The name to log in with is the one returned, so it is used from here on instead of the text
    // passed in.
    const QString name = addAccount(QStringLiteral("find"), QStringLiteral("old-pass1"),
                                    QStringLiteral("13600136000"));
    ASSERT_TRUE(hook("POST", "/login/account-marks", {{"account", name}, {"locked", "1"}}).ok());
    // The password is right, so 103 can only come from the lock set just before. After the reset
    // the same login must give another status.
    EXPECT_EQ(service().login(name, QStringLiteral("old-pass1")).status(), 103);

    const Answer findBack = get("/login/findback");
    // The redirect is looked at and not followed, which is why the form's page is fetched
    // separately below.
    EXPECT_EQ(findBack.status, 302);
    EXPECT_EQ(findBack.location, QByteArray("/findloginpassword/fillAccountName.action"));
    EXPECT_EQ(get("/findloginpassword/fillAccountName.action").status, 200);
    const QByteArray path = "/findloginpassword/fillAccountName.action";
    // An account that does not exist gets the same message as one without a phone, so the answer
    // covers both cases.
    EXPECT_TRUE(page(post(path, encodeForm({{"account", "nobody-at-all"}, {"action", "send"}})))
                    .contains(QStringLiteral("账号不存在或未绑定手机")));
    // Sends the code and names the phone by its first three and last four digits only, as the risk
    // page does.
    const QString sent = page(post(path, encodeForm({{"account", name}, {"action", "send"}})));
    EXPECT_TRUE(sent.contains(QStringLiteral("136****6000")));
    const QString code = smsCode(QStringLiteral("13600136000"));
    ASSERT_FALSE(code.isEmpty());
    // Letters only, digits only, symbols only, five characters, a space, an underscore. Each
    // breaks one rule: at least two kinds of characters, at least six in all, and only the symbols
    // allowed.
    const struct {
        const char* password;
        bool accepted;
    } passwords[] = {{"abcdef", false}, {"123456", false},  {"!@#$%^", false},
                     {"abc12", false},  {"abc 123", false}, {"abc_123", false}};
    for (const auto& c : passwords) {
        SCOPED_TRACE(c.password);
        // The code sent along is the right one, so the password is what gets refused. A refusal
        // must not use up the code, since the accepted reset below sends the same one.
        EXPECT_TRUE(page(post(path, encodeForm({{"account", name},
                                                {"action", "reset"},
                                                {"code", code},
                                                {"password", c.password}})))
                        .contains(QStringLiteral("密码由6-20位字符组成")));
    }
    // Letters and one symbol are two kinds, so the password passes without a digit.
    const Answer reset = post(
        path,
        encodeForm(
            {{"account", name}, {"action", "reset"}, {"code", code}, {"password", "new^pass"}}));
    EXPECT_TRUE(page(reset).contains(QStringLiteral("密码已重置")));
    // 6 and no longer 103: the lock is gone and the old password is now simply wrong. The next
    // line shows that the new one logs in.
    EXPECT_EQ(service().login(name, QStringLiteral("old-pass1")).status(), 6);
    EXPECT_EQ(service().login(name, QStringLiteral("new^pass")).status(), 0);
}

TEST_F(LoginPagesTest, PlainPages) {
    // Both pages must open without any login, token or query.
    for (const char* path : {"/register_protocol.htm", "/login/register"}) {
        SCOPED_TRACE(path);
        const Answer answer = get(path);
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.contentType.startsWith("text/html"));
    }
    EXPECT_TRUE(page(get("/register_protocol.htm")).contains(QStringLiteral("Quiva阅读用户协议")));
}

} // namespace

} // namespace loginpagestest
