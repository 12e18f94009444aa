// The gateway's account login and the calls around it: "unionLoginNew" (enciphered) with its
// risk checks by SMS and picture code, "SyncLoginInfo" from a login-service ticket,
// "userBasicInfo", "sendSmsMsg", "getValidateImgCode", "checkPhoneNumber" and "loginBridge",
// against the seeded accounts.

#include "tests/store-server/GatewaySession.h"
#include "tests/store-server/LoginServiceFixture.h"

#include "platform/crypto/Digest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <httplib.h>

namespace storeservertest {
namespace {

// Calls the store server's account functions as a device would: as plain form posts through
// gateway, and for unionLoginNew through login, with a body enciphered under the session key
// negotiated for that device. Server state such as codes and trusted devices lasts beyond one
// test, so SetUp moves the server's clock on and device() gives each test its own uuid. Codes that
// a person would read from a phone or a picture are fetched through the server's hooks. Where a
// session is needed, the "_applogin_" cookie from one answer is sent along with the next call.
class AccountLoginTest : public LoginServiceTest {
protected:
    void SetUp() override {
        LoginServiceTest::SetUp();
        // An hour on: the codes of earlier tests are gone and numbers may get new ones.
        advance(3600);
    }

    // A device of its own per test, with a session key.
    QString device(const char* suffix = "") {
        // The uuid is the running test's name plus the suffix, so a device trusted in one test is
        // still unknown in the others, and a suffix gives a second device within the same test.
        return QString::fromLatin1(
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               QString::fromLatin1(suffix);
    }

    // The password travels as the hexadecimal MD5 of its UTF-8 bytes. Values are put into the JSON
    // without escaping, so names and codes must not hold quotes or backslashes.
    static QString loginBody(const QString& name, const QString& clearPassword,
                             const QString& validateCode = {}) {
        QString body = QStringLiteral("{\"loginname\":\"%1\",\"loginpwd\":\"%2\","
                                      "\"giftCardInfo\":\"promotionVersion\"")
                           .arg(name, platform::Digest::hex(platform::DigestAlgorithm::Md5,
                                                            clearPassword.toUtf8()));
        // Without a code the field is left out altogether and not sent empty. The same field
        // carries an SMS code or a picture code, whichever the account's risk check asks for.
        if (!validateCode.isEmpty()) {
            body += QStringLiteral(",\"validateCode\":\"%1\"").arg(validateCode);
        }
        return body + u'}';
    }

    // code() reads the outer answer, while result holds the enciphered part of the same reply.
    struct Login {
        Answer answer;
        QVariantMap result; // deciphered
        QString code() const { return answer.code(); }
    };

    // The key must be the one negotiated for this uuid, since it enciphers the body and also
    // deciphers the reply.
    static Login login(const QString& uuid, const QString& key, const QString& name,
                       const QString& password, const QString& validateCode = {}) {
        Login login;
        login.answer = postSecureFunction(QStringLiteral("unionLoginNew"), uuid, key,
                                          loginBody(name, password, validateCode));
        login.result = decipheredResult(login.answer, key);
        return login;
    }

    // For functions that take their body in the clear, as a form field beside the device's own
    // fields. Without a cookie the call is a visitor's.
    static Answer gateway(const char* function, const QString& uuid, const QString& body,
                          const QByteArray& cookie = {}) {
        return postFunction(QString::fromLatin1(function),
                            deviceFields(uuid) + Fields{{QStringLiteral("body"), body}}, cookie);
    }

    // Reading the code does not use it up. The result is empty when the reply names no code.
    static QString smsCode(const QString& phone) {
        return server()
            .hook("GET", QStringLiteral("/account/sms"), {{QStringLiteral("phone"), phone}})
            .json.value(QStringLiteral("smsCode"))
            .toString();
    }

    // Moves the server's clock, so a wait of an hour costs the test no time. Steps add up within a
    // test. A failed ASSERT leaves only this helper, and the calling test goes on to its next
    // line.
    static void advance(int seconds) {
        ASSERT_TRUE(server()
                        .hook("POST", QStringLiteral("/account/clock"),
                              {{QStringLiteral("advance"), QString::number(seconds)}})
                        .ok());
    }
};

// The password is judged before the lock and the risk checks: lockeduser and riskyuser get 52 for
// a wrong password, and 30 or 31 only for the right one. All rows run on one device that has not
// proved itself by a code.
TEST_F(AccountLoginTest, LoginOutcomesOfTheSeededAccounts) {
    const QString uuid = device();
    const QString key = negotiateSessionKey(uuid);
    ASSERT_FALSE(key.isEmpty());
    const struct {
        const char* name;
        const char* password;
        const char* code;
        const char* phone; // in the deciphered reply, "" for none
    } cases[] = {
        {"plainuser", "plain-1234", "0", ""},    {"phoneuser", "phone-1234", "0", ""},
        {"zozuru", "zozuru-1234", "0", ""},      {"plainuser", "wrong-1234", "52", ""},
        {"nobody", "plain-1234", "52", ""},      {"lockeduser", "wrong-1234", "52", ""},
        {"lockeduser", "locked-1234", "30", ""}, {"riskyuser", "risky-1234", "31", "13812345678"},
        {"riskyuser", "wrong-1234", "52", ""},   {"pictureuser", "picture-1234", "32", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.password);
        const Login answer =
            login(uuid, key, QString::fromLatin1(c.name), QString::fromLatin1(c.password));
        EXPECT_EQ(answer.code(), QString::fromLatin1(c.code)) << answer.answer.body.toStdString();
        // The code stands in the outer answer and again in the enciphered result, and the two must
        // agree.
        EXPECT_EQ(answer.result.value(QStringLiteral("code")).toString(),
                  QString::fromLatin1(c.code));
        // A missing phone reads as empty, so the rows with "" also check that no number is given
        // out. Only the right password of riskyuser brings one.
        EXPECT_EQ(answer.result.value(QStringLiteral("phone")).toString(),
                  QString::fromLatin1(c.phone));
        const QByteArray cookie = cookieNamed(answer.answer, "_applogin_");
        if (answer.code() == u"0") {
            EXPECT_EQ(answer.result.value(QStringLiteral("pin")).toString(),
                      QString::fromLatin1(c.name));
            // ASSERT, because front() below needs at least one cookie header.
            ASSERT_FALSE(cookie.isEmpty());
            const QByteArray header = answer.answer.setCookies.front();
            EXPECT_FALSE(header.toLower().contains("expires")); // a session cookie
            EXPECT_FALSE(header.toLower().contains("max-age"));
            EXPECT_TRUE(header.contains("HttpOnly"));
            // The cookie is the session of the account's user.
            const Answer basic = gateway(
                "userBasicInfo", uuid,
                QStringLiteral("{\"listPin\":\"%1\"}").arg(QString::fromLatin1(c.name)), cookie);
            EXPECT_EQ(basic.code(), QStringLiteral("0"));
        } else {
            // A refused login may start no session, and may not name the user even in the
            // enciphered part.
            EXPECT_TRUE(cookie.isEmpty());
            EXPECT_FALSE(answer.result.contains(QStringLiteral("pin")));
        }
    }
    // The same wrong-password text for an unknown name and a wrong password.
    EXPECT_EQ(login(uuid, key, QStringLiteral("nobody"), QStringLiteral("x"))
                  .answer.json.value(QStringLiteral("message")),
              login(uuid, key, QStringLiteral("plainuser"), QStringLiteral("x"))
                  .answer.json.value(QStringLiteral("message")));
}

// The rows lack both fields, lack the password, lack the name, give the name as a number, and give
// a validateCode of 17 characters. They are enciphered properly, so the code 1 is about their
// content and not about the encryption.
TEST_F(AccountLoginTest, BadLoginBodiesAreParameterErrors) {
    const QString uuid = device();
    const QString key = negotiateSessionKey(uuid);
    ASSERT_FALSE(key.isEmpty());
    const char* bodies[] = {
        "{}",
        "{\"loginname\":\"plainuser\"}",
        "{\"loginpwd\":\"0123\"}",
        "{\"loginname\":5,\"loginpwd\":\"0123\"}",
        "{\"loginname\":\"plainuser\",\"loginpwd\":\"0123\",\"validateCode\":"
        "\"12345678901234567\"}",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(postSecureFunction(QStringLiteral("unionLoginNew"), uuid, key,
                                     QString::fromLatin1(body))
                      .code(),
                  QStringLiteral("1"));
    }
    // Not enciphered, or without a session key: 8.
    EXPECT_EQ(gateway("unionLoginNew", uuid, loginBody("plainuser", "plain-1234")).code(),
              QStringLiteral("8"));
}

TEST_F(AccountLoginTest, SmsCodeProvesARiskyLoginAndTrustsTheDevice) {
    const QString uuid = device();
    const QString key = negotiateSessionKey(uuid);
    const QString name = QStringLiteral("riskyuser");
    const QString password = QStringLiteral("risky-1234");
    const QString phone = QStringLiteral("13812345678");
    ASSERT_FALSE(key.isEmpty());

    // A code given before any was sent has expired.
    EXPECT_EQ(login(uuid, key, name, password, QStringLiteral("123456")).code(),
              QStringLiteral("43"));
    // Sent without a cookie: the code is needed to sign in, so asking for it cannot need a
    // session.
    const Answer sent =
        gateway("sendSmsMsg", uuid, QStringLiteral("{\"phoneNum\":\"%1\"}").arg(phone));
    ASSERT_EQ(sent.code(), QStringLiteral("0")) << sent.body.toStdString();
    const QString code = smsCode(phone);
    ASSERT_EQ(code.size(), 6);
    // The code is not known ahead, so the wrong one is picked to differ from it: 000000, or 111111
    // when the real code happens to be 000000.
    const QString wrong = code == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    // 42 says that a live code exists and this is not it; 43 says that there is no live code to
    // compare with.
    EXPECT_EQ(login(uuid, key, name, password, wrong).code(), QStringLiteral("42"));
    // A right code with a wrong password is still a wrong password.
    EXPECT_EQ(login(uuid, key, name, QStringLiteral("wrong"), code).code(), QStringLiteral("52"));
    // The same code still works, so neither the wrong code nor the wrong password before it used
    // it up.
    const Login passed = login(uuid, key, name, password, code);
    EXPECT_EQ(passed.code(), QStringLiteral("0"));
    EXPECT_FALSE(cookieNamed(passed.answer, "_applogin_").isEmpty());
    // The code is used up; the device is trusted from now on, another device is not.
    EXPECT_EQ(login(uuid, key, name, password).code(), QStringLiteral("0"));
    const QString other = device("-other");
    const QString otherKey = negotiateSessionKey(other);
    // The first device's login used the code up, so here it counts as expired. Without a code, the
    // next check, the second device is asked for one like any untrusted device.
    EXPECT_EQ(login(other, otherKey, name, password, code).code(), QStringLiteral("43"));
    EXPECT_EQ(login(other, otherKey, name, password).code(), QStringLiteral("31"));
}

// Two ways for a code to die, tried one after the other on the same phone number: by time, then by
// wrong answers.
TEST_F(AccountLoginTest, SmsCodesExpireAndDieAfterFiveWrongAnswers) {
    const QString name = QStringLiteral("riskyuser");
    const QString password = QStringLiteral("risky-1234");
    const QString phone = QStringLiteral("13812345678");
    const QString sendBody = QStringLiteral("{\"phoneNum\":\"%1\"}").arg(phone);

    const QString uuid = device();
    const QString key = negotiateSessionKey(uuid);
    ASSERT_EQ(gateway("sendSmsMsg", uuid, sendBody).code(), QStringLiteral("0"));
    const QString first = smsCode(phone);
    // A code lives 300 seconds, the expireTime that sendSmsMsg reports, so 301 puts the clock just
    // past its end.
    advance(301);
    EXPECT_EQ(login(uuid, key, name, password, first).code(), QStringLiteral("43"));

    // Accepted because the 301 seconds also exceed the 60 that must lie between two messages to
    // one number.
    ASSERT_EQ(gateway("sendSmsMsg", uuid, sendBody).code(), QStringLiteral("0"));
    const QString second = smsCode(phone);
    const QString wrong = second == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    // All five wrong answers get 42, the fifth included. That the code is dead shows only at the
    // next login, where even the right code gets 43.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login(uuid, key, name, password, wrong).code(), QStringLiteral("42"));
    }
    EXPECT_EQ(login(uuid, key, name, password, second).code(), QStringLiteral("43"));
}

TEST_F(AccountLoginTest, SendSmsMsgRules) {
    const QString uuid = device();
    const auto send = [&](const QString& phone) {
        return gateway("sendSmsMsg", uuid, QStringLiteral("{\"phoneNum\":\"%1\"}").arg(phone));
    };
    const QString phone = QStringLiteral("13911112222");
    const Answer first = send(phone);
    EXPECT_EQ(first.code(), QStringLiteral("0"));
    EXPECT_EQ(first.json.value(QStringLiteral("expireTime")).toInt(), 300);
    // Kept for two later checks: the line in the outbox, and that a refused second request leaves
    // this code in place.
    const QString code = smsCode(phone);
    // With no telephone network the message lands in the outbox file of the server's folder,
    // readable by its user only.
    QFile outbox(QDir(server().dataFolder()).filePath(QStringLiteral("sms-outbox.txt")));
    ASSERT_TRUE(outbox.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the one after the final line break, so last() is the newest
    // message and not an empty string.
    const QStringList lines = QString::fromUtf8(outbox.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(phone + u' ' + code)) << lines.last().toStdString();
    // The mask leaves only the read bits of group and others, so the result must be no permission
    // at all.
    EXPECT_EQ(outbox.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // Within 60 s: 41, and the live code stays.
    advance(59);
    const Answer again = send(phone);
    EXPECT_EQ(again.code(), QStringLiteral("41"));
    EXPECT_EQ(again.json.value(QStringLiteral("message")).toString(),
              QStringLiteral("手机验证码已经发送过，请耐心等待"));
    EXPECT_EQ(smsCode(phone), code);
    // 59 + 2 = 61 seconds after the first message. The refused request at 59 seconds did not start
    // the wait anew, or this one would be refused too.
    advance(2);
    EXPECT_EQ(send(phone).code(), QStringLiteral("0"));

    // A well-formed number that no account has gets 2, a malformed one gets 1.
    const struct {
        const char* phone;
        const char* code;
    } cases[] = {
        {"13100000001", "2"}, // no account has it
        {"1390013900", "1"},  // ten digits
        {"23900139000", "1"}, // not a mobile number
        {"1390013900a", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        EXPECT_EQ(send(QString::fromLatin1(c.phone)).code(), QString::fromLatin1(c.code));
    }
    EXPECT_EQ(gateway("sendSmsMsg", uuid, QStringLiteral("{}")).code(), QStringLiteral("1"));
}

TEST_F(AccountLoginTest, PictureCodeProvesARiskyLogin) {
    const QString uuid = device();
    const QString key = negotiateSessionKey(uuid);
    const QString name = QStringLiteral("pictureuser");
    const QString password = QStringLiteral("picture-1234");
    // The answer is the picture itself and not JSON, so status, content type and first bytes are
    // checked in place of a code.
    const Answer picture =
        gateway("getValidateImgCode", uuid, QStringLiteral("{\"loginName\":\"%1\"}").arg(name));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, QByteArray("image/png"));
    // The escape ends before the P, which is no hexadecimal digit, so the literal is the byte 0x89
    // followed by "PNG", as a PNG file begins.
    EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
    // A picture code belongs to a device and a login name together, so the hook is asked with
    // both.
    const auto codeOf = [&](const QString& forDevice) {
        return server()
            .hook("GET", QStringLiteral("/account/picture-code"),
                  {{QStringLiteral("uuid"), forDevice}, {QStringLiteral("loginName"), name}})
            .json.value(QStringLiteral("pictureCode"))
            .toString();
    };
    const QString code = codeOf(uuid);
    ASSERT_EQ(code.size(), 4);
    // Another device's picture does not count here.
    EXPECT_TRUE(codeOf(device("-other")).isEmpty());
    // A new picture replaces the old one.
    gateway("getValidateImgCode", uuid, QStringLiteral("{\"loginName\":\"%1\"}").arg(name));
    const QString fresh = codeOf(uuid);
    // Two pictures may show the same code by chance. The old code would then be right, so the
    // check for 42 is left out in that case.
    if (fresh != code) {
        EXPECT_EQ(login(uuid, key, name, password, code).code(), QStringLiteral("42"));
    }
    // The fresh code is still good after the wrong answer just before.
    EXPECT_EQ(login(uuid, key, name, password, fresh).code(), QStringLiteral("0"));
    EXPECT_EQ(gateway("getValidateImgCode", uuid, QStringLiteral("{}")).code(),
              QStringLiteral("1"));
}

TEST_F(AccountLoginTest, SyncLoginInfoSignsInTheHolderOfALiveTicket) {
    const QString uuid = device();
    const LoginAnswer answer =
        service().login(QStringLiteral("phoneuser"), QStringLiteral("phone-1234"));
    ASSERT_EQ(answer.status(), 0);
    // Field 0xa of the login service's answer holds the ticket as raw bytes. It is read without a
    // check of its own, so the ASSERT on the status has to come first.
    const QByteArray a2 = *answer.field(0xa);
    // Raw bytes cannot stand in a cookie header. The URL form of base64 avoids "+" and "/", and
    // the "=" padding is dropped.
    const QByteArray wskey =
        "wskey=" + a2.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    // The body is empty: the ticket in the cookie alone says who is signing in.
    const Answer synced = gateway("SyncLoginInfo", uuid, {}, wskey);
    ASSERT_EQ(synced.code(), QStringLiteral("0")) << synced.body.toStdString();
    EXPECT_EQ(synced.json.value(QStringLiteral("pin")).toString(), QStringLiteral("phoneuser"));
    const QByteArray session = cookieNamed(synced, "_applogin_");
    ASSERT_FALSE(session.isEmpty());
    const Answer basic =
        gateway("userBasicInfo", uuid, QStringLiteral("{\"listPin\":\"phoneuser\"}"), session);
    EXPECT_EQ(basic.code(), QStringLiteral("0"));
    EXPECT_EQ(basic.json.value(QStringLiteral("isSchoolKreLineUser")), QVariant(true));

    // The ticket is random bytes, so the forged one flips a bit rather than writing a
    // fixed byte that the ticket may already start with.
    QByteArray forged = a2;
    // The exclusive or with 1 turns 0x40 into 0x41 and 0x41 into 0x40, so the first byte differs
    // whatever it was, and the length stays the same.
    forged[0] = static_cast<char>(forged.at(0) ^ 0x01);
    // No cookie, an empty ticket, text that is not base64, a ticket nobody holds, and the live
    // ticket under another cookie name; mid(6) cuts off the six characters of "wskey=".
    const QByteArray refused[] = {
        {},
        "wskey=",
        "wskey=not*base64",
        "wskey=" + forged.toBase64(QByteArray::Base64UrlEncoding),
        "other=" + wskey.mid(6),
    };
    for (const QByteArray& cookie : refused) {
        SCOPED_TRACE(cookie.toStdString());
        const Answer answer = gateway("SyncLoginInfo", uuid, {}, cookie);
        EXPECT_EQ(answer.code(), QStringLiteral("3"));
        // A refusal must not hand out a session along with its error code.
        EXPECT_TRUE(answer.setCookies.isEmpty());
    }
    // A logged-out ticket no longer signs anybody in.
    ASSERT_EQ(service()
                  .send(3, 3,
                        {loginfields::text(0x10, QStringLiteral("phoneuser")),
                         loginfields::client(), loginfields::bytes(0xa, a2)})
                  .status(),
              0);
    EXPECT_EQ(gateway("SyncLoginInfo", uuid, {}, wskey).code(), QStringLiteral("3"));
}

// Signs in twice with one ticket, first over TLS and then through gateway. Clients do not send a
// Secure cookie over plain HTTP, so marking it there would lose the session at the next call.
TEST_F(AccountLoginTest, LoginCookieIsSecureOverHttpsOnly) {
    const LoginAnswer answer =
        service().login(QStringLiteral("plainuser"), QStringLiteral("plain-1234"));
    ASSERT_EQ(answer.status(), 0);
    const std::string wskey =
        "wskey=" + answer.field(0xa)
                       ->toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                       .toStdString();
    const std::string form = encodeForm(deviceFields(device())).toStdString();
    const QUrl https = server().httpsUrl();
    httplib::SSLClient tls(https.host().toStdString(), https.port());
    tls.enable_server_certificate_verification(true);
    // With verification on and the server's own authority as the trusted one, the call succeeds
    // only if the certificate chains to it.
    tls.set_ca_cert_path(QFile::encodeName(server().caCertificatePath()).constData());
    const auto secure = tls.Post("/client.action?functionId=SyncLoginInfo", {{"Cookie", wskey}},
                                 form, "application/x-www-form-urlencoded");
    // The result is false when no response came, and reading the header through it would then
    // dereference a null pointer.
    ASSERT_TRUE(secure);
    const std::string secureCookie = secure->get_header_value("Set-Cookie");
    // A search backwards from position 0 can match only at the very start, so this means "begins
    // with" and prints the cookie if it does not.
    EXPECT_EQ(secureCookie.rfind("_applogin_=", 0), 0u) << secureCookie;
    EXPECT_NE(secureCookie.find("; Secure"), std::string::npos) << secureCookie;

    // The same ticket is accepted a second time, so signing in does not use it up; only logging
    // out ends it.
    const Answer plain = gateway("SyncLoginInfo", device(), {}, QByteArray::fromStdString(wskey));
    ASSERT_EQ(plain.setCookies.size(), 1);
    EXPECT_FALSE(plain.setCookies.front().contains("Secure"));
}

TEST_F(AccountLoginTest, UserBasicInfoNeedsTheUsersOwnSession) {
    const QString uuid = device();
    const QByteArray plain = signIn(QStringLiteral("plainuser"));
    // The session is checked before the pin: without one the answer is 3 whether a pin is given or
    // not, while a session asking for another user's pin gets 4. A body without a pin means the
    // session's own user.
    const struct {
        const char* name;
        QByteArray cookie;
        const char* body;
        const char* code;
        // Compared only in rows that answer 0; in the others the value has no effect.
        bool credit;
    } cases[] = {
        {"own", plain, "{\"listPin\":\"plainuser\"}", "0", false},
        {"without pin", plain, "{}", "0", false},
        {"school credit", signIn(QStringLiteral("phoneuser")), "{\"listPin\":\"phoneuser\"}", "0",
         true},
        {"another's pin", plain, "{\"listPin\":\"phoneuser\"}", "4", false},
        {"no session", {}, "{\"listPin\":\"plainuser\"}", "3", false},
        {"no session no pin", {}, "{}", "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = gateway("userBasicInfo", uuid, QString::fromLatin1(c.body), c.cookie);
        EXPECT_EQ(answer.code(), QString::fromLatin1(c.code));
        if (answer.code() == u"0") {
            EXPECT_EQ(answer.json.value(QStringLiteral("isSchoolKreLineUser")), QVariant(c.credit));
        }
    }
}

TEST_F(AccountLoginTest, CheckPhoneNumberTellsWhetherAnAccountHasIt) {
    // A well-formed number that no account has is a normal answer here, code 0 with isExist 0,
    // whereas sendSmsMsg answers 2 for one. A country prefix makes the number malformed.
    const struct {
        const char* phone;
        const char* code;
        int exists;
    } cases[] = {
        {"13911112222", "0", 1},
        {"13800138000", "0", 1},
        {"13100000002", "0", 0},
        {"139001390", "1", 0},
        {"", "1", 0},
        {"+8613911112222", "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        const Answer answer =
            gateway("checkPhoneNumber", device(),
                    QStringLiteral("{\"phoneNumber\":\"%1\"}").arg(QString::fromLatin1(c.phone)));
        EXPECT_EQ(answer.code(), QString::fromLatin1(c.code));
        if (answer.code() == u"0") {
            EXPECT_EQ(answer.json.value(QStringLiteral("isExist")).toInt(), c.exists);
        }
    }
}

TEST_F(AccountLoginTest, LoginBridgeGivesSignedInUsersAOneTimeToken) {
    const QString uuid = device();
    const QByteArray cookie = signIn(QStringLiteral("plainuser"));
    const Answer signedIn =
        gateway("loginBridge", uuid, QStringLiteral("{\"urlKey\":\"ebook-m\"}"), cookie);
    EXPECT_EQ(signedIn.code(), QStringLiteral("0"));
    // 32 lower-case hexadecimal digits, which is room for 16 bytes.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QString token = signedIn.json.value(QStringLiteral("tokenKey")).toString();
    EXPECT_TRUE(hex.match(token).hasMatch()) << token.toStdString();
    // The same request in the same session must give another token, so a client cannot keep one
    // for later calls.
    EXPECT_NE(gateway("loginBridge", uuid, QStringLiteral("{\"urlKey\":\"ebook-m\"}"), cookie)
                  .json.value(QStringLiteral("tokenKey")),
              token);

    // A visitor is not refused but gets code 0 without a token, so a caller has to look for
    // tokenKey and not rely on the code.
    const Answer visitor = gateway("loginBridge", uuid, QStringLiteral("{\"urlKey\":\"ebook-m\"}"));
    EXPECT_EQ(visitor.code(), QStringLiteral("0"));
    EXPECT_FALSE(visitor.json.contains(QStringLiteral("tokenKey")));
    EXPECT_FALSE(visitor.json.contains(QStringLiteral("url")));

    // A missing key, an empty one, one with a blank and a number. The cookie is a valid session,
    // so the code 1 comes from the key and not from a missing sign-in.
    for (const char* body : {"{}", "{\"urlKey\":\"\"}", "{\"urlKey\":\"a b\"}", "{\"urlKey\":3}"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(gateway("loginBridge", uuid, QString::fromLatin1(body), cookie).code(),
                  QStringLiteral("1"));
    }
}

} // namespace
} // namespace storeservertest
