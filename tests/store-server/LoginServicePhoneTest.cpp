// The login service's phone registration (group 4) and its messaging-platform, hand-back and
// QR-code commands (groups 5 and 7).

#include "tests/store-server/LoginServiceFixture.h"

namespace loginservicephonetest {

using namespace storeservertest;

namespace {

using namespace loginfields;

// Walks through phone registration, platform logins and QR-code logins as sequences of commands in
// which each step depends on the one before. The server remembers how far a phone number, code or
// QR key has got, so a step sent early or twice is refused with a status of its own. What a user
// would read from a picture or an SMS is fetched through hooks. Each test uses its own phone
// numbers and keys, because that progress and the limit on codes are kept per number.
class LoginServicePhoneTest : public LoginServiceTest {
protected:
    static LoginAnswer phoneCommand(qint16 sub, const QString& phone,
                                    std::optional<storeserver::LoginField> last = std::nullopt) {
        // Every command sent from here starts with the device, the client and the phone number.
        // Only the last field differs: a captcha, an SMS code or a password, or nothing when the
        // step only asks for something.
        std::vector<storeserver::LoginField> fields{device(), client(), text(0x19, phone)};
        if (last) {
            fields.push_back(*last);
        }
        return service().send(4, sub, fields);
    }
    // Returns the code most recently sent to the phone. It has to be called again after each
    // command that sends one, since an earlier result is then out of date.
    static QString smsCode(const QString& phone) {
        return hook("GET", "/login/sms", {{"phone", phone}})
            .json.value(QStringLiteral("smsCode"))
            .toString();
    }
    // The key must be that of the newest picture, as a wrong answer replaces the picture and its
    // key.
    static QString captchaAnswer(const QString& key) {
        return hook("GET", "/login/captcha", {{"key", key}})
            .json.value(QStringLiteral("answer"))
            .toString();
    }
};

TEST_F(LoginServicePhoneTest, RegistrationEndsLoggedInWithThePhoneAsAccount) {
    const QString phone = QStringLiteral("13900000001");
    // 4/8 tells whether registration needs a captcha: status 3 comes with a picture, and status 0
    // means that none is needed.
    const LoginAnswer need = service().send(4, 8, {device(), client()});
    ASSERT_EQ(need.status(), 3);
    const QString key = need.captchaKey();
    EXPECT_EQ(phoneCommand(3, phone).status(), 7);
    const LoginAnswer wrong = phoneCommand(3, phone, captcha(key, QStringLiteral("x")));
    ASSERT_EQ(wrong.status(), 7);
    // The wrong answer brought a new picture, so the next try uses this key rather than the first
    // one.
    const QString next = wrong.captchaKey();
    EXPECT_EQ(phoneCommand(3, phone, captcha(next, captchaAnswer(next))).status(), 0);

    const LoginAnswer sent = phoneCommand(4, phone);
    ASSERT_EQ(sent.status(), 0);
    EXPECT_EQ(sent.intInField(0x1b), 300);
    const QString code = smsCode(phone);
    ASSERT_EQ(code.size(), 6);
    // A password sent before the code has been confirmed is refused with status 25. The order is
    // 4/4 to send the code, 4/5 to confirm it and 4/6 to set the password.
    EXPECT_EQ(phoneCommand(6, phone, text(0x1a, QStringLiteral("secret"))).status(), 25);
    // The wrong code must differ from the real one even when that happens to be 000000, in which
    // case 111111 is used.
    const QString wrongCode =
        code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    EXPECT_EQ(phoneCommand(5, phone, text(0x1a, wrongCode)).status(), 24);
    // The wrong attempt did not use up the code, so the right one still passes.
    EXPECT_EQ(phoneCommand(5, phone, text(0x1a, code)).status(), 0);
    const LoginAnswer registered = phoneCommand(6, phone, text(0x1a, QStringLiteral("secret")));
    ASSERT_EQ(registered.status(), 0);
    EXPECT_EQ(registered.field(0x10), phone.toUtf8());
    EXPECT_EQ(registered.field(0xa)->size(), 32);
    // The code is used up; the clear password (as the client resends it) logs in.
    EXPECT_EQ(phoneCommand(6, phone, text(0x1a, QStringLiteral("other"))).status(), 25);
    EXPECT_EQ(service()
                  .send(2, 6, {account(phone, QStringLiteral("secret")), device(), client()})
                  .status(),
              0);
    EXPECT_EQ(service().login(phone, QStringLiteral("secret")).status(), 0);
}

TEST_F(LoginServicePhoneTest, BoundNumbersAndLimits) {
    // This switch holds for the whole server. It is turned back on once the number checks are
    // done, because the registration test expects to be asked for a captcha.
    ASSERT_TRUE(hook("POST", "/login/registration-captcha", {{"required", "0"}}).ok());
    EXPECT_EQ(service().send(4, 8, {device(), client()}).status(), 0);
    EXPECT_EQ(phoneCommand(3, kSeedPhone).status(), 22);
    // This number has ten digits where the others have eleven, and it gets status 26, apart from
    // the 22 for a number already bound.
    EXPECT_EQ(phoneCommand(3, QStringLiteral("1390000000")).status(), 26);
    EXPECT_EQ(phoneCommand(3, QStringLiteral("13900000002")).status(), 0);
    ASSERT_TRUE(hook("POST", "/login/registration-captcha", {{"required", "1"}}).ok());

    // A bound number is moved to a new account only after an unbinding code.
    const QString phone = QStringLiteral("13900000003");
    const QString holder = addAccount(QStringLiteral("holder"), QStringLiteral("pw"), phone);
    ASSERT_EQ(phoneCommand(4, phone).status(), 0);
    ASSERT_EQ(phoneCommand(5, phone, text(0x1a, smsCode(phone))).status(), 0);
    // Confirming an ordinary code is not enough while another account holds the number: the last
    // step still answers 22.
    EXPECT_EQ(phoneCommand(6, phone, text(0x1a, QStringLiteral("new"))).status(), 22);
    // 4/7 sends the unbinding code, which is confirmed with 4/5 like an ordinary one. The code has
    // to be fetched again, as it is a new one.
    ASSERT_EQ(phoneCommand(7, phone).status(), 0);
    ASSERT_EQ(phoneCommand(5, phone, text(0x1a, smsCode(phone))).status(), 0);
    EXPECT_EQ(phoneCommand(6, phone, text(0x1a, QStringLiteral("new"))).status(), 0);
    // The former holder loses only the number; the account and its password still work.
    EXPECT_EQ(service().login(holder, QStringLiteral("pw")).status(), 0);

    // The SMS password registers at once; the sixth code within the hour is refused.
    const QString quick = QStringLiteral("13900000004");
    ASSERT_EQ(phoneCommand(1, quick).status(), 0);
    // 4/2 takes the code sent by 4/1 and logs in at once, with no captcha, confirmation or
    // password step, and the phone number becomes the account name.
    const LoginAnswer quickLogin = phoneCommand(2, quick, text(0x1a, smsCode(quick)));
    EXPECT_EQ(quickLogin.status(), 0);
    EXPECT_EQ(quickLogin.field(0x10), quick.toUtf8());
    // One code has been sent already, so these four make five, and the next request is the sixth.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(phoneCommand(1, quick).status(), 0) << i;
    }
    const LoginAnswer limited = phoneCommand(1, quick);
    EXPECT_EQ(limited.status(), 23);
    EXPECT_GT(limited.intInField(0x15), 0);
    // 4/4 is refused too although it has not been used for this number, so both kinds of code
    // count towards one limit.
    EXPECT_EQ(phoneCommand(4, quick).status(), 23);

    const LoginAnswer page = service().send(4, 9, {device(), client()});
    EXPECT_EQ(page.status(), 0);
    EXPECT_TRUE(page.field(0x1e)->endsWith("/login/register"));
}

TEST_F(LoginServicePhoneTest, MessagingPlatformLogins) {
    const QString bound = addAccount(QStringLiteral("wx"), QStringLiteral("pw"));
    // The hook makes the platform's code known to the server beforehand and ties its open id to
    // the account, so 5/1 can log in without a password.
    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "wechat"},
                      {"code", "c-bound"},
                      {"open_id", "o-bound"},
                      {"account", bound}})
                    .ok());
    const LoginAnswer login = service().send(5, 1, {device(), client(), text(0x1c, "c-bound")});
    ASSERT_EQ(login.status(), 0);
    EXPECT_EQ(login.field(0x10), bound.toUtf8());
    EXPECT_TRUE(login.field(0x1d));
    EXPECT_TRUE(login.field(0x21)->endsWith('\x01'));
    // A code is used once.
    EXPECT_EQ(service().send(5, 1, {device(), client(), text(0x1c, "c-bound")}).status(), 40);

    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "wechat"}, {"code", "c-free"}, {"open_id", "o-free"}})
                    .ok());
    // This open id has no account, so 5/1 gives no login but status 35, with a token and the page
    // for binding one.
    const LoginAnswer unbound = service().send(5, 1, {device(), client(), text(0x1c, "c-free")});
    EXPECT_EQ(unbound.status(), 35);
    EXPECT_EQ(unbound.field(0x11)->size(), 32);
    EXPECT_TRUE(unbound.field(0x1e)->endsWith("/login/bind"));
    // The 5/1 request has used up the code, so the same code is registered again for 5/8.
    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "wechat"}, {"code", "c-free"}, {"open_id", "o-free"}})
                    .ok());
    const LoginAnswer plain = service().send(5, 8, {device(), client(), text(0x1c, "c-free")});
    EXPECT_EQ(plain.status(), 34);
    EXPECT_TRUE(plain.field(0x1d));
    // 5/8 answers the same unbound id with status 34 and field 0x1d, but gives no ticket.
    EXPECT_FALSE(plain.field(0xa));

    ASSERT_TRUE(hook("POST", "/login/platform-code",
                     {{"platform", "qq"}, {"access_token", "t-qq"}, {"open_id", "o-qq"}})
                    .ok());
    // Unlike a code, the access token can be used again: 5/7 and 5/9 both accept it, and each
    // reports the unbound id with its own status. A token the server does not know gives 40, like
    // a used code.
    EXPECT_EQ(service().send(5, 7, {device(), client(), qq("t-qq", "o-qq")}).status(), 37);
    EXPECT_EQ(service().send(5, 9, {device(), client(), qq("t-qq", "o-qq")}).status(), 36);
    EXPECT_EQ(service().send(5, 9, {device(), client(), qq("forged", "o-qq")}).status(), 40);

    // The hook can also make a hand-back token straight from an account name, without a risk
    // token. 5/4 accepts it once, and the second use gives status 19.
    const auto handBack = hook("POST", "/login/hand-back-token", {{"account", bound}});
    ASSERT_TRUE(handBack.ok());
    const QString token = handBack.json.value(QStringLiteral("token")).toString();
    EXPECT_EQ(service().send(5, 4, {text(0x11, token)}).status(), 0);
    EXPECT_EQ(service().send(5, 4, {text(0x11, token)}).status(), 19);
}

TEST_F(LoginServicePhoneTest, QrCodeConfirmationAndCancel) {
    const LoginAnswer login = service().login(kSeedAccount, kSeedPassword);
    ASSERT_EQ(login.status(), 0);
    const QByteArray a2 = *login.field(0xa);
    // Confirms a QR key as the seed account. Key and ticket are parameters so that each of them
    // can be wrong while the other is right.
    const auto confirm = [&](const QString& key, const QByteArray& ticket) {
        return service().send(
            7, 4,
            {device(), client(), bytes(0xa, ticket), text(0x10, kSeedAccount), text(0x24, key)});
    };
    ASSERT_TRUE(hook("POST", "/login/qr-key", {{"key", "qr-1"}}).ok());
    // A key has to be scanned with 7/3 before it can be confirmed, so even a valid ticket gets
    // status 55 here.
    EXPECT_EQ(confirm(QStringLiteral("qr-1"), a2).status(), 55);
    const LoginAnswer scanned = service().send(7, 3, {device(), client(), text(0x24, "qr-1")});
    ASSERT_EQ(scanned.status(), 0);
    EXPECT_FALSE(scanned.field(0x26)->isEmpty());
    EXPECT_FALSE(scanned.field(0x32)->isEmpty());
    // A second scan is refused because the key is no longer new, yet the reply still carries field
    // 0x26 for the client to show.
    const LoginAnswer again = service().send(7, 3, {device(), client(), text(0x24, "qr-1")});
    EXPECT_EQ(again.status(), 55);
    EXPECT_EQ(again.errorCode(), 55);
    EXPECT_TRUE(again.field(0x26));
    // The made-up ticket is refused without touching the key, so the confirmation with the real
    // ticket still goes through.
    EXPECT_EQ(confirm(QStringLiteral("qr-1"), "forged").status(), 5);
    EXPECT_EQ(confirm(QStringLiteral("qr-1"), a2).status(), 0);
    EXPECT_EQ(hook("GET", "/login/qr-key", {{"key", "qr-1"}}).json.value(QStringLiteral("state")),
              QStringLiteral("confirmed"));

    const LoginAnswer unknown = service().send(7, 3, {device(), client(), text(0x24, "qr-none")});
    // A key the server does not know gives 54, while a known key in the wrong state gives 55.
    EXPECT_EQ(unknown.status(), 54);
    EXPECT_EQ(unknown.errorCode(), 54);
    // Cancelling needs a key of its own, as qr-1 is already confirmed. After the scan the first
    // 7/6 succeeds, and the second finds the key already cancelled and gets 55.
    ASSERT_TRUE(hook("POST", "/login/qr-key", {{"key", "qr-2"}}).ok());
    ASSERT_EQ(service().send(7, 3, {device(), client(), text(0x24, "qr-2")}).status(), 0);
    EXPECT_EQ(service().send(7, 6, {device(), client(), text(0x24, "qr-2")}).status(), 0);
    EXPECT_EQ(service().send(7, 6, {device(), client(), text(0x24, "qr-2")}).status(), 55);
}

} // namespace

} // namespace loginservicephonetest
