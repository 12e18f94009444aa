// The login service's account logins and tickets: 2/6 with its captcha, locked and risky
// answers, 2/7, 2/9, 2/12, 3/2 and 3/3, the two reports, and the refusal of bad messages.

#include "tests/store-server/LoginServiceFixture.h"

#include "tools/store-server/LoginTickets.h"

#include "platform/crypto/Digest.h"

#include <QtCore/QThread>

namespace loginservicelogintest {

using namespace storeservertest;

namespace {

using namespace loginfields;

// Drives the login commands from login to logout over the client and checks the status and fields
// of each answer. Most tests pass a value from one answer into the next request: a captcha key, a
// risk token or a ticket, and most of those work once. Accounts that a test marks or fails on
// purpose are made fresh with addAccount, while the seed account serves where its state is not
// harmed. Server-wide settings are put back before the checks that depend on them.
QString md5(const QString& text) {
    return platform::Digest::hex(platform::DigestAlgorithm::Md5, text.toUtf8());
}

// Builds the request that 3/2 (renew) and 3/3 (log out) share. The account name goes along with
// the ticket because the server checks that the two belong together.
std::vector<storeserver::LoginField> ticketFields(const QString& pin, const QByteArray& a2) {
    return {text(0x10, pin), client(), bytes(0xa, a2)};
}

TEST_F(LoginServiceTest, SeedAccountLogsInWithTheHexOrTheClearPassword) {
    const LoginAnswer hex = service().login(kSeedAccount, kSeedPassword);
    ASSERT_EQ(hex.status(), 0) << hex.errorMessage().toStdString();
    EXPECT_EQ(hex.reply->header.seq, LoginServiceClient::kSeq);
    EXPECT_EQ(hex.field(0x10), QByteArray(kSeedAccount));
    EXPECT_EQ(hex.field(0xa)->size(), 32);
    // Field 0xe holds two numbers: the refresh interval at offset 0 and the expiry interval at
    // offset 4.
    EXPECT_EQ(hex.intInField(0xe, 0), storeserver::LoginTickets::kRefreshInterval);
    EXPECT_EQ(hex.intInField(0xe, 4), storeserver::LoginTickets::kExpiredInterval);

    const LoginAnswer clear =
        service().send(2, 6, {account(kSeedAccount, kSeedPassword), device(), client()});
    EXPECT_EQ(clear.status(), 0);
    // A second login gets a ticket of its own rather than the one already given out.
    EXPECT_NE(clear.field(0xa), hex.field(0xa));

    // The server takes the clear password or its MD5 hex. The hash of the hash matches neither, so
    // it fails with status 6, the same status an unknown account name gets below.
    const LoginAnswer wrongMd5OfHex =
        service().send(2, 6, {account(kSeedAccount, md5(md5(kSeedPassword))), device(), client()});
    EXPECT_EQ(wrongMd5OfHex.status(), 6);
    EXPECT_EQ(wrongMd5OfHex.errorCode(), 6);
    EXPECT_FALSE(wrongMd5OfHex.errorMessage().isEmpty());
    EXPECT_EQ(service().login(QStringLiteral("nobody"), kSeedPassword).status(), 6);
}

TEST_F(LoginServiceTest, PlusSignsOfTheBodySurvive) {
    const QByteArray message = LoginServiceClient::message(
        2, 6, {account(kSeedAccount, md5(kSeedPassword)), device(), client()});
    QByteArray key;
    QByteArray body;
    // Base64 text has a plus sign only for some bytes, so bodies are made until one has it. This
    // ends because each call gives a different body, and the key must be the one from the last
    // call, as the reply is read with it. Form decoding would turn a plus into a space and spoil
    // the message.
    do {
        body = LoginServiceClient::requestBody(message, key);
    } while (!body.contains('+'));
    EXPECT_EQ(service().post("/applogin_v2", body, key).status(), 0);
}

TEST_F(LoginServiceTest, ThreeWrongPasswordsAskForTheCaptcha) {
    // The failures are counted on an account made for this test, so the seed account does not come
    // to need a captcha.
    const QString name = addAccount(QStringLiteral("captcha"), QStringLiteral("right"));
    EXPECT_EQ(service().login(name, QStringLiteral("wrong")).status(), 6);
    EXPECT_EQ(service().login(name, QStringLiteral("wrong")).status(), 6);
    // The first two failures give status 6, and the third gives status 7 with a picture attached.
    const LoginAnswer third = service().login(name, QStringLiteral("wrong"));
    ASSERT_EQ(third.status(), 7);
    EXPECT_FALSE(third.errorMessage().isEmpty());
    EXPECT_TRUE(third.captchaPicture().startsWith("\x89PNG"));
    EXPECT_LT(third.captchaPicture().size(), 32767);

    // Now even the right password needs the captcha, and a wrong answer gets a new one.
    const LoginAnswer withoutCaptcha = service().login(name, QStringLiteral("right"));
    ASSERT_EQ(withoutCaptcha.status(), 7);
    const LoginAnswer wrongAnswer = service().login(
        name, QStringLiteral("right"), captcha(withoutCaptcha.captchaKey(), QStringLiteral("x")));
    ASSERT_EQ(wrongAnswer.status(), 7);
    // The refused answer brought a new picture, so the key has to come from this latest reply and
    // not from withoutCaptcha. The hook then tells the answer that a person would read from the
    // picture.
    const QString key = wrongAnswer.captchaKey();
    const auto answer = hook("GET", "/login/captcha", {{"key", key}});
    ASSERT_TRUE(answer.ok());
    const LoginAnswer passed =
        service().login(name, QStringLiteral("right"),
                        captcha(key, answer.json.value(QStringLiteral("answer")).toString()));
    EXPECT_EQ(passed.status(), 0);
    // The picture is used up.
    EXPECT_FALSE(hook("GET", "/login/captcha", {{"key", key}}).ok());
    // No captcha is sent here: the successful login has also ended the demand for one.
    EXPECT_EQ(service().login(name, QStringLiteral("right")).status(), 0);
}

TEST_F(LoginServiceTest, LockedAndRiskyAccountsAreTurnedAway) {
    const QString locked = addAccount(QStringLiteral("locked"), QStringLiteral("pw"));
    ASSERT_TRUE(hook("POST", "/login/account-marks", {{"account", locked}, {"locked", "1"}}).ok());
    const LoginAnswer lockedAnswer = service().login(locked, QStringLiteral("pw"));
    EXPECT_EQ(lockedAnswer.status(), 103);
    EXPECT_TRUE(lockedAnswer.field(0x1e)->endsWith("/login/findback"));
    // A locked account gets the link in field 0x1e but no ticket, even though the password was
    // right.
    EXPECT_FALSE(lockedAnswer.field(0xa));

    const QString risky = addAccount(QStringLiteral("risky"), QStringLiteral("pw"));
    ASSERT_TRUE(hook("POST", "/login/account-marks", {{"account", risky}, {"risk", "130"}}).ok());
    // The hook takes 130 as a risk status but not 100, and the refused call leaves the earlier
    // mark in place, as the login below still answers 130.
    EXPECT_FALSE(hook("POST", "/login/account-marks", {{"account", risky}, {"risk", "100"}}).ok());
    const LoginAnswer riskAnswer = service().login(risky, QStringLiteral("pw"));
    ASSERT_EQ(riskAnswer.status(), 130);
    EXPECT_TRUE(riskAnswer.field(0x1e)->startsWith(
        server().httpUrl().toString(QUrl::StripTrailingSlash).toUtf8()));
    // An absent field becomes an empty array, so the size check below fails cleanly instead of
    // reading an empty optional.
    const QByteArray riskToken = riskAnswer.field(0x11).value_or(QByteArray());
    ASSERT_EQ(riskToken.size(), 32);

    // The verification page turns the risk token into a hand-back token for 2/12, once.
    const auto handBack =
        hook("POST", "/login/hand-back-token", {{"risk_token", QString::fromLatin1(riskToken)}});
    ASSERT_TRUE(handBack.ok());
    const QString token = handBack.json.value(QStringLiteral("token")).toString();
    // 2/12 is sent with the token alone. The account name comes back in the reply, which shows
    // that the token itself is tied to the account.
    const LoginAnswer back = service().send(2, 12, {text(0x11, token)});
    EXPECT_EQ(back.status(), 0);
    EXPECT_EQ(back.field(0x10), risky.toUtf8());
    // Both tokens are spent by now: the hand-back token gives status 19, and the risk token cannot
    // be turned into another one.
    EXPECT_EQ(service().send(2, 12, {text(0x11, token)}).status(), 19);
    EXPECT_FALSE(
        hook("POST", "/login/hand-back-token", {{"risk_token", QString::fromLatin1(riskToken)}})
            .ok());
}

TEST_F(LoginServiceTest, TicketsRenewOnceAndLogoutRevokesThem) {
    const LoginAnswer login = service().login(kSeedAccount, kSeedPassword);
    ASSERT_EQ(login.status(), 0);
    const QByteArray a2 = *login.field(0xa);
    // A ticket under the wrong account name is refused with status 5 but not used up, since the
    // renewal below still works with it.
    EXPECT_EQ(service().send(3, 2, ticketFields(QStringLiteral("other"), a2)).status(), 5);

    const LoginAnswer renewed = service().send(3, 2, ticketFields(kSeedAccount, a2));
    ASSERT_EQ(renewed.status(), 0);
    const QByteArray next = *renewed.field(0xa);
    EXPECT_NE(next, a2);
    EXPECT_EQ(renewed.intInField(0xe, 4), storeserver::LoginTickets::kExpiredInterval);
    // Renewal replaces the ticket, so the old one stops working as soon as the new one exists.
    EXPECT_EQ(service().send(3, 2, ticketFields(kSeedAccount, a2)).status(), 5);

    EXPECT_EQ(service().send(3, 3, ticketFields(kSeedAccount, next)).status(), 0);
    EXPECT_EQ(service().send(3, 2, ticketFields(kSeedAccount, next)).status(), 5);
    // Logging out with a revoked ticket is refused as well, with the same status 5 as renewing it.
    EXPECT_EQ(service().send(3, 3, ticketFields(kSeedAccount, next)).status(), 5);
}

TEST_F(LoginServiceTest, ShorterIntervalsLetTicketsExpire) {
    ASSERT_TRUE(hook("POST", "/login/intervals", {{"refresh", "1"}, {"expire", "1"}}).ok());
    const LoginAnswer login = service().login(kSeedAccount, kSeedPassword);
    // The intervals belong to the server and not to this login, so they are set back before any
    // check can end the test. The ticket keeps the one second it was issued with, which is why it
    // still expires below.
    ASSERT_TRUE(hook("POST", "/login/intervals", {{"refresh", "0"}, {"expire", "0"}}).ok());
    ASSERT_EQ(login.status(), 0);
    EXPECT_EQ(login.intInField(0xe, 0), 1);
    EXPECT_EQ(login.intInField(0xe, 4), 1);
    // 1100 ms is just over the one-second expiry.
    QThread::msleep(1100);
    EXPECT_EQ(service().send(3, 2, ticketFields(kSeedAccount, *login.field(0xa))).status(), 5);
}

TEST_F(LoginServiceTest, CaptchaRefreshAndJumpToken) {
    // An empty key asks for a first picture. Passing a key trades that picture for a new one,
    // after which the old key gives status 17.
    const LoginAnswer fresh = service().send(2, 7, {client(), captchaRefresh({})});
    ASSERT_EQ(fresh.status(), 0);
    const LoginAnswer next = service().send(2, 7, {client(), captchaRefresh(fresh.captchaKey())});
    ASSERT_EQ(next.status(), 0);
    EXPECT_NE(next.captchaKey(), fresh.captchaKey());
    EXPECT_TRUE(next.captchaPicture().startsWith("\x89PNG"));
    EXPECT_EQ(service().send(2, 7, {client(), captchaRefresh(fresh.captchaKey())}).status(), 17);
    QString key = next.captchaKey();
    quint8 status = 0;
    // Each round refreshes the key from the round before, until the server refuses with a status
    // other than 0. The limit of 25 rounds keeps the test finite: if no refusal came, status would
    // stay 0 and the check below would fail.
    for (int i = 0; i < 25 && status == 0; ++i) {
        const LoginAnswer again = service().send(2, 7, {client(), captchaRefresh(key)});
        status = again.status();
        key = again.captchaKey();
    }
    EXPECT_EQ(status, 18);

    // 2/9 needs a valid ticket besides the account name, hence this login. The same request with a
    // made-up ticket gets status 5.
    const LoginAnswer login = service().login(kSeedAccount, kSeedPassword);
    const QString request = QStringLiteral(R"({"to":"https://example.com","action":"to"})");
    const LoginAnswer jump = service().send(
        2, 9,
        {text(0x10, kSeedAccount), client(), bytes(0xa, *login.field(0xa)), text(0x17, request)});
    ASSERT_EQ(jump.status(), 0);
    EXPECT_EQ(jump.field(0x11)->size(), 32);
    EXPECT_TRUE(jump.field(0x17)->endsWith("/login/jump"));
    EXPECT_EQ(
        service()
            .send(2, 9,
                  {text(0x10, kSeedAccount), client(), bytes(0xa, "forged"), text(0x17, request)})
            .status(),
        5);
}

TEST_F(LoginServiceTest, ReportsAnswerAHeaderOnlyMessage) {
    // Field 0x13 is five bytes. The first four, high byte first, are 0x000000fa, or 250, which the
    // log shows as elapsedTime. The last byte is 0, as is the logged replyCode.
    const QByteArray report = LoginServiceClient::message(
        2, 6,
        {device(), client(), text(0x10, kSeedAccount),
         bytes(0x13, QByteArray::fromHex("000000fa00")), text(0x18, kSeedAccount)},
        0x0A0B0C0D);
    // Reports are posted as plain Base64 with no key, unlike the bodies for `/applogin_v2`.
    const LoginAnswer answer = service().post("/login_report", report.toBase64());
    ASSERT_TRUE(answer.reply);
    EXPECT_EQ(answer.reply->header.seq, 0x0A0B0C0D);
    EXPECT_EQ(answer.reply->header.mainCmd, 2);
    EXPECT_EQ(answer.reply->header.subCmd, 6);
    EXPECT_EQ(answer.status(), 0);
    EXPECT_TRUE(answer.reply->fields.empty());
    const QVariantMap logged = logOf(QStringLiteral("/login_report")).value(0).toMap();
    EXPECT_EQ(logged.value(QStringLiteral("command")).toString(), QStringLiteral("2/6"));
    EXPECT_EQ(logged.value(QStringLiteral("replyCode")).toInt(), 0);
    EXPECT_EQ(logged.value(QStringLiteral("elapsedTime")).toInt(), 250);

    const QByteArray online = LoginServiceClient::message(
        0, 2, {device(), client(), text(0x10, {}), bytes(0x14, "\x01"), text(0x18, {})});
    EXPECT_EQ(service().post("/online_report", online.toBase64()).status(), 0);
    // The path and the command have to match: the 2/6 report that `/login_report` accepted is
    // refused here, where 0/2 was accepted.
    EXPECT_EQ(service().post("/online_report", report.toBase64()).httpStatus, 400);
    EXPECT_EQ(service().post("/login_report", "not base64!").httpStatus, 400);
}

TEST_F(LoginServiceTest, BadMessagesAreRefused) {
    // No key to answer under: HTTP 400.
    EXPECT_EQ(service().post("/applogin_v2", "").httpStatus, 400);
    EXPECT_EQ(service().post("/applogin_v2", "%%%").httpStatus, 400);
    // This is valid Base64, but it decodes to sixteen bytes with no message behind them.
    EXPECT_EQ(service().post("/applogin_v2", QByteArray("0123456789abcde+").toBase64()).httpStatus,
              400);
    // A key but a message that does not read: status 1 under that key, its seq kept.
    const QByteArray message =
        LoginServiceClient::message(3, 2, {text(0x10, kSeedAccount), client()}, 0x11223344);
    QByteArray key;
    const LoginAnswer answer =
        service().post("/applogin_v2", LoginServiceClient::requestBody(message, key), key);
    EXPECT_EQ(answer.httpStatus, 200);
    ASSERT_TRUE(answer.reply);
    EXPECT_EQ(answer.status(), 1);
    EXPECT_EQ(answer.reply->header.seq, 0x11223344);
    EXPECT_EQ(answer.errorCode(), 1);
    // Sixteen bytes of key are followed by sixteen that do not decipher. The server can still
    // answer under that key, so the client is given the same sixteen bytes to read the reply. No
    // header could be read from the request, so the reply's seq is 0.
    const QByteArray garbage = QByteArray("0123456789abcdef") + QByteArray(16, 'x');
    const LoginAnswer undeciphered =
        service().post("/applogin_v2", garbage.toBase64(), "0123456789abcdef");
    ASSERT_TRUE(undeciphered.reply);
    EXPECT_EQ(undeciphered.status(), 1);
    EXPECT_EQ(undeciphered.reply->header.seq, 0);
    const QVariantList logged = logOf(QStringLiteral("/applogin_v2"));
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.last().toMap().value(QStringLiteral("problem")).toString(),
              QStringLiteral("cipher"));
}

} // namespace

} // namespace loginservicelogintest
