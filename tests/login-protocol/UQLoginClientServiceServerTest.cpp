// The login client end to end against the store server's login service: logins kept in the
// keychain, captcha, risk and lock answers, ticket renewal, phone registration, outside-platform
// and QR-code logins, and replies the client must refuse.

#include "tests/login-protocol/RecordingDelegates.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginKeychainStore.h"
#include "src/login-protocol/UQLoginServiceBase.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Keychain.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace uqloginclientserviceservertest {

using loginprotocol::RecordingDelegates;
using Fields = testsupport::StoreServer::Fields;

namespace {

const QString kAccount = QStringLiteral("reader01");
const QString kPassword = QStringLiteral("correct horse");

// The password as the app sends it: the lower-case MD5 hex of the clear text.
QString passwordHex(const QString& clear) {
    return platform::Digest::hex(platform::DigestAlgorithm::Md5, clear.toUtf8());
}

// Reads a keychain item directly and not through the accessors of UQLoginKeychainStore, so the
// tests see the text as it is stored.
QString item(const char* account) {
    return QString::fromUtf8(
        platform::Keychain::shared()
            .read(QLatin1String(UQLoginKeychainStore::kLoginService), QLatin1String(account))
            .data());
}

// Runs the client against a store server of its own for each test. Tests prepare the server
// through its hook addresses, call the client, wait for a callback in the log by its prefix, and
// then look at the client, the keychain or the server's request log.
class LoginClientServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        client_ = newClient();
    }

    void TearDown() override {
        // Exchanges wait for the main thread: let them (and their reports) end here.
        EXPECT_TRUE(testsupport::waitUntil(
            [] { return UQLoginServiceBase::exchangesInFlight() == 0; }, 20000));
    }

    // All clients of a test share one set of delegates, so their callbacks land in the same log.
    // The app id 7 set here turns up again in the jump token.
    std::shared_ptr<UQLoginClientService> newClient() {
        UQLoginCustomInfo info;
        info.setAppID(7);
        info.setClientType(QStringLiteral("apple"));
        info.setAppName(QStringLiteral("zozuru"));
        auto client = std::make_shared<UQLoginClientService>(info);
        delegates_.attach(*client);
        return client;
    }

    // A hook that fails marks the test as failed but still returns the reply's JSON, so the test
    // runs on and may fail again further down.
    QVariantMap hook(const QByteArray& method, const QString& path, const Fields& fields = {}) {
        const auto reply = server_.hook(method, path, fields);
        EXPECT_TRUE(reply.ok()) << path.toStdString() << " " << reply.body.toStdString();
        return reply.json;
    }

    // The server gets the clear password, while the logins send its MD5 hex. Without a phone
    // argument the account has no number bound to it.
    void addAccount(const QString& name = kAccount, const QString& phone = QString()) {
        Fields fields{{QStringLiteral("account"), name}, {QStringLiteral("password"), kPassword}};
        if (!phone.isEmpty()) {
            fields.append({QStringLiteral("phone"), phone});
        }
        hook("POST", QStringLiteral("/login/accounts"), fields);
    }

    // Sets the server's answer to the next request of a command, written as main/sub, such as 2/6
    // for a login. An answer is used once, so a test that needs it twice queues it twice.
    void queue(const QString& command, const Fields& fields) {
        Fields all{{QStringLiteral("command"), command}};
        all.append(fields);
        hook("POST", QStringLiteral("/login/queue"), all);
    }

    // Waits for a callback whose entry starts with `prefix`; the entry, or empty.
    QString waitFor(const QString& prefix) {
        // The first match wins, even one left by an earlier call, so a test that repeats an
        // operation must clear the log first. A short prefix such as "onVerification" matches
        // success, failure and error alike, so an unexpected outcome shows up at once and not as a
        // timeout.
        QString found;
        testsupport::waitUntil(
            [&] {
                const QStringList entries = delegates_.log->starting(prefix);
                found = entries.value(0);
                return !entries.isEmpty();
            },
            10000);
        return found;
    }

    // Logged requests of a path, oldest first.
    QList<QVariantMap> logged(const QString& path) {
        // Filters the server's full request log, which keeps growing during a test; the last entry
        // is the latest request of that path.
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            if (entry.toMap().value(QStringLiteral("path")).toString() == path) {
                found.append(entry.toMap());
            }
        }
        return found;
    }

    // Waits for `count` login reports and answers them.
    QList<QVariantMap> reports(int count = 1) {
        QList<QVariantMap> found;
        // The report follows the callback in an exchange of its own, so seeing the callback does
        // not mean that the report has arrived. On a timeout the list is shorter than asked for.
        testsupport::waitUntil([&] {
            found = logged(QStringLiteral("/login_report"));
            return found.size() >= count;
        });
        return found;
    }

    // Logs in and clears the log, so later waits see just the callbacks of the operation under
    // test. A failed assertion here ends this helper and not the test that called it.
    void login() {
        client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
        ASSERT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationSuccess");
        delegates_.log->entries.clear();
    }

    testsupport::StoreServer server_;
    RecordingDelegates delegates_;
    std::shared_ptr<UQLoginClientService> client_;
};

} // namespace

TEST_F(LoginClientServer, ALoginIsKeptInTheKeychainAndReadByTheNextClient) {
    addAccount();
    client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
    ASSERT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationSuccess");

    // The reply fills the client's ticket before the success callback is logged, so it can be read
    // without a further wait.
    const UQLoginTGTInfo ticket = client_->a2Info();
    EXPECT_FALSE(ticket.a2().isEmpty());
    EXPECT_FALSE(ticket.pin().isEmpty());
    EXPECT_GT(ticket.a2ExpiredInterval(), 0);
    EXPECT_GT(ticket.a2RefreshInterval(), 0);
    EXPECT_EQ(client_->account(), kAccount);

    EXPECT_EQ(item("UQLoginAccount"), kAccount);
    EXPECT_EQ(item("UQLoginPasswd"), passwordHex(kPassword));
    EXPECT_EQ(item("UQLoginPIN"), ticket.pin());
    const QString a2 = item("UQLoginA2");
    // The ticket is bytes, and the keychain item is text: Base64 with "-" and "_" and without "=".
    // Decoding with the default flags gives the same bytes back, as the next check shows.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(a2).hasMatch())
        << a2.toStdString();
    EXPECT_EQ(UQLoginBase64::dataFromBase64String(a2), ticket.a2());
    // The time of issue is kept as text, year first and to the second, and the two intervals as
    // decimal numbers. Another notation would break reading the items back.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(item("UQLoginA2CreateTime"))
                    .hasMatch());
    EXPECT_EQ(item("UQLoginA2ExpiredTime"), QString::number(ticket.a2ExpiredInterval()));
    EXPECT_EQ(item("UQLoginA2RefreshTime"), QString::number(ticket.a2RefreshInterval()));

    // The second client makes no request: account, ticket and pin come from the keychain when it
    // is made. The ticket must also be in the request state, from which later messages are built.
    const auto next = newClient();
    EXPECT_EQ(next->account(), kAccount);
    EXPECT_EQ(next->a2Info().a2(), ticket.a2());
    EXPECT_EQ(next->a2Info().pin(), ticket.pin());
    EXPECT_EQ(next->tlvInfo().tgtA2(), ticket.a2());

    // A login that worked is reported as well, with code 0 where a failed exchange has 255.
    const QVariantMap report = reports().first();
    EXPECT_EQ(report.value(QStringLiteral("command")).toString(), u"2/6");
    EXPECT_EQ(report.value(QStringLiteral("replyCode")).toInt(), 0);
}

TEST_F(LoginClientServer, ThreeWrongPasswordsBringACaptchaThatTheNextLoginAnswers) {
    addAccount();
    const QString wrong = passwordHex(QStringLiteral("wrong"));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        client_->loginWithAccount(kAccount, wrong, QString(), QString());
        ASSERT_FALSE(waitFor(QStringLiteral("onVerificationFailed")).isEmpty()) << attempt;
        // The first two failures must come without a picture. The third round's entries are not
        // cleared, because the order of its callbacks is checked after the loop.
        if (attempt < 3) {
            EXPECT_TRUE(
                delegates_.log->starting(QStringLiteral("showVerificationPicData")).isEmpty());
            delegates_.log->entries.clear();
        }
    }
    // The picture comes before the failure callback, and the loop has already waited for that one,
    // so no further wait is needed here.
    const QStringList picture = delegates_.log->starting(QStringLiteral("showVerificationPicData"));
    ASSERT_EQ(picture.size(), 1);
    EXPECT_EQ(delegates_.log->entries.first(), picture.first()); // the picture first
    // An entry is the callback's name and its arguments with spaces between them; here the picture
    // in hex stands at 1 and the captcha key at 2.
    const QStringList parts = picture.first().split(u' ');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("89504e47"))); // a PNG
    EXPECT_EQ(parts[3], u"7");
    QString key = parts[2];
    EXPECT_EQ(client_->tlvInfo().encryptKey(), key);

    // A new picture for the same captcha.
    delegates_.log->entries.clear();
    client_->refreshAuthCodeWithEncryptKey(key);
    const QString refreshed = waitFor(QStringLiteral("onRefreshAuthCode"));
    ASSERT_TRUE(refreshed.startsWith(QStringLiteral("onRefreshAuthCodeSuccessWithEncryptKey")))
        << refreshed.toStdString();
    // The refresh hands over a key of its own, which replaces the old one here and in the client's
    // request state. The answer below must be asked for under this key.
    key = refreshed.split(u' ').value(1);
    EXPECT_EQ(client_->tlvInfo().encryptKey(), key);

    // The hook gives the text of the captcha, which the test could not read from the picture.
    const QString answer =
        hook("GET", QStringLiteral("/login/captcha"), {{QStringLiteral("key"), key}})
            .value(QStringLiteral("answer"))
            .toString();
    delegates_.log->entries.clear();
    client_->loginWithAccount(kAccount, passwordHex(kPassword), answer, key);
    ASSERT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationSuccess");
    // A login that worked removes the captcha key, so the next request does not carry a used one.
    EXPECT_TRUE(client_->tlvInfo().encryptKey().isEmpty());
    const QList<QVariantMap> logins = logged(QStringLiteral("/applogin_v2"));
    // Field 0x12 holds the key and the answer; its presence in the server's log shows that the
    // login really sent them.
    EXPECT_TRUE(logins.last().value(QStringLiteral("fields")).toList().contains(0x12))
        << logins.last().value(QStringLiteral("fields")).toString().toStdString();
}

TEST_F(LoginClientServer, RiskLockAndOtherStatusesOfTheCaptchaLogin) {
    addAccount();
    hook("POST", QStringLiteral("/login/account-marks"),
         {{QStringLiteral("account"), kAccount}, {QStringLiteral("risk"), QStringLiteral("130")}});
    client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
    const QString risk = waitFor(QStringLiteral("verificationRiskWithBindedPhone"));
    // The parts are the name, the phone, the address, the message and the status. The message may
    // contain spaces itself, so the status is read from the last part and not from a fixed index.
    const QStringList riskParts = risk.split(u' ');
    ASSERT_GE(riskParts.size(), 5) << risk.toStdString();
    EXPECT_FALSE(riskParts[1].isEmpty());
    EXPECT_TRUE(riskParts[2].startsWith(QStringLiteral("http")));
    EXPECT_EQ(riskParts.last(), u"130");

    // The risk mark is set back to 0 in the same call, or the risk answer could still come in
    // place of the lock answer.
    hook("POST", QStringLiteral("/login/account-marks"),
         {{QStringLiteral("account"), kAccount},
          {QStringLiteral("risk"), QStringLiteral("0")},
          {QStringLiteral("locked"), QStringLiteral("1")}});
    delegates_.log->entries.clear();
    client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
    const QString locked = waitFor(QStringLiteral("verificationAccountLockedFindbackPwd"));
    EXPECT_TRUE(locked.split(u' ').value(1).startsWith(QStringLiteral("http")))
        << locked.toStdString();

    delegates_.log->entries.clear();
    // 144 stands for a status with no callback of its own: it ends in the plain failure with
    // status and message.
    queue(QStringLiteral("2/6"), {{QStringLiteral("status"), QStringLiteral("144")},
                                  {QStringLiteral("message"), QStringLiteral("other")}});
    client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
    EXPECT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationFailed 144 other");
    // None of the three refused logins may leave a ticket behind.
    EXPECT_TRUE(client_->a2Info().a2().isEmpty());
}

TEST_F(LoginClientServer, Status100IsACaptchaForTheCaptchaLoginOnly) {
    addAccount();
    const Fields captcha{{QStringLiteral("status"), QStringLiteral("100")},
                         {QStringLiteral("captcha"), QStringLiteral("1")},
                         {QStringLiteral("message"), QStringLiteral("check")}};
    queue(QStringLiteral("2/6"), captcha);
    // The form with two arguments reports through onVerify and the one with four through
    // onVerification. The prefixes do not overlap, since they part after "onVerif", so neither
    // wait can pick up the other's entry.
    client_->loginWithAccount(kAccount, passwordHex(kPassword));
    EXPECT_EQ(waitFor(QStringLiteral("onVerify")), u"onVerifyFailed 100 check");
    EXPECT_TRUE(delegates_.log->starting(QStringLiteral("showVerify")).isEmpty());

    delegates_.log->entries.clear();
    // The first login used up the queued answer, so the same one is queued again for the other
    // form.
    queue(QStringLiteral("2/6"), captcha);
    client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
    ASSERT_FALSE(waitFor(QStringLiteral("onVerificationFailed")).isEmpty());
    EXPECT_TRUE(
        delegates_.log->entries.first().startsWith(QStringLiteral("showVerificationPicData")));
    EXPECT_EQ(delegates_.log->entries.last(), u"onVerificationFailed 100 check");
    // The key that came with the picture stays in the request state for the next login, although
    // this one failed.
    EXPECT_FALSE(client_->tlvInfo().encryptKey().isEmpty());
}

TEST_F(LoginClientServer, CheckLoginFollowsTheTicketAsTheClockAdvances) {
    addAccount();
    // Set before the login, whose reply hands these intervals to the client: a renewal is due
    // after 60 seconds and the ticket ends after 600.
    hook("POST", QStringLiteral("/login/intervals"),
         {{QStringLiteral("refresh"), QStringLiteral("60")},
          {QStringLiteral("expire"), QStringLiteral("600")}});
    client_->checkLogin();
    // Without an account in the keychain the state is kNoUser; after the logout further down it is
    // kNoTicket, because the account remains.
    EXPECT_EQ(client_->loginStatus(), UQLoginClientService::kNoUser);
    login();

    auto& clock = testsupport::testClock();
    client_->checkLogin();
    EXPECT_EQ(client_->loginStatus(), UQLoginClientService::kTicketValid);

    // 61 seconds are past the refresh interval of 60 but well within the 600 of the expiry, so the
    // ticket is due and not expired. checkLogin then renews it by itself with command 3/2.
    clock.advance(61'000);
    // Copied before the renewal, which replaces the ticket in the client.
    const QByteArray before = client_->a2Info().a2();
    client_->checkLogin();
    EXPECT_EQ(client_->loginStatus(), UQLoginClientService::kTicketDue);
    ASSERT_EQ(waitFor(QStringLiteral("onRefreshTGT")), u"onRefreshTGTSuccess");
    EXPECT_NE(client_->a2Info().a2(), before);
    EXPECT_EQ(client_->a2Info().a2(), UQLoginKeychainStore::getA2());
    EXPECT_EQ(client_->account(), kAccount);
    EXPECT_EQ(
        logged(QStringLiteral("/applogin_v2")).last().value(QStringLiteral("command")).toString(),
        u"3/2");

    delegates_.log->entries.clear();
    // Counted from the renewed ticket, 601 seconds are past the expiry of 600. A renewal no longer
    // helps, so checkLogin logs in again with the stored account and password, command 2/6.
    clock.advance(601'000);
    client_->checkLogin();
    EXPECT_EQ(client_->loginStatus(), UQLoginClientService::kTicketExpired);
    ASSERT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationSuccess");
    EXPECT_EQ(
        logged(QStringLiteral("/applogin_v2")).last().value(QStringLiteral("command")).toString(),
        u"2/6");

    const QString guid = UQLoginKeychainStore::getGUID();
    // The ticket and pin are copied before the logout clears them, so that the old ticket can be
    // tried against the server at the end.
    const UQLoginTGTInfo revoked = client_->a2Info();
    client_->logout();
    // The logout keeps the account and the GUID and removes the password, the pin and the ticket.
    EXPECT_EQ(UQLoginKeychainStore::getAccount(), kAccount);
    EXPECT_TRUE(UQLoginKeychainStore::getPassword().isEmpty());
    EXPECT_TRUE(UQLoginKeychainStore::getPIN().isEmpty());
    EXPECT_TRUE(UQLoginKeychainStore::getA2().isEmpty());
    EXPECT_EQ(UQLoginKeychainStore::getGUID(), guid);
    // The logout's exchange still runs when the call returns. Waiting until the request state is
    // empty keeps it apart from the requests that follow.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client_->tlvInfo().tgtA2().isEmpty(); }));
    client_->checkLogin();
    EXPECT_EQ(client_->loginStatus(), UQLoginClientService::kNoTicket);

    // The server forgot the ticket too.
    delegates_.log->entries.clear();
    client_->refreshTGTWithA2(revoked.a2(), revoked.pin());
    const QString refused = waitFor(QStringLiteral("onRefreshTGT"));
    // Failed, not Error: the exchange itself worked and the server refused the old ticket, so the
    // ticket ended there and not just in the client.
    EXPECT_TRUE(refused.startsWith(QStringLiteral("onRefreshTGTFailed 5 ")))
        << refused.toStdString();
}

TEST_F(LoginClientServer, PhoneRegistrationEndsLoggedInWithThePhoneAsAccount) {
    const QString phone = QStringLiteral("13700137001");
    // The steps must run in this order, and each waits for the one before: captcha, phone check,
    // SMS code, code check, password. The client takes one request at a time and would reject a
    // step sent too early.
    client_->needAuthCode();
    const QStringList captcha = waitFor(QStringLiteral("onNeedAuthCode")).split(u' ');
    ASSERT_EQ(captcha.value(0), u"onNeedAuthCodeSuccessWithEncryptKey");
    const QString key = captcha.value(1);
    EXPECT_EQ(client_->tlvInfo().encryptKey(), key);
    const QString answer =
        hook("GET", QStringLiteral("/login/captcha"), {{QStringLiteral("key"), key}})
            .value(QStringLiteral("answer"))
            .toString();
    client_->verifyPhoneNumber(phone, answer, key);
    ASSERT_EQ(waitFor(QStringLiteral("onVerifyCodeAndPhone")), u"onVerifyCodeAndPhoneSuccess");
    client_->getMessageCodeWithPhoneNumber(phone);
    ASSERT_FALSE(waitFor(QStringLiteral("onGetMessageCodeSuccessWithExpireTime")).isEmpty())
        << delegates_.log->entries.join(u'|').toStdString();
    // The hook gives the code that the server would have sent to the phone.
    const QString code =
        hook("GET", QStringLiteral("/login/sms"), {{QStringLiteral("phone"), phone}})
            .value(QStringLiteral("smsCode"))
            .toString();
    client_->verifyMessageCode(code, phone);
    ASSERT_EQ(waitFor(QStringLiteral("onVerifyMessageCode")), u"onVerifyMessageCodeSuccess");
    client_->setLoginPassword(QStringLiteral("new secret"), phone);
    ASSERT_EQ(waitFor(QStringLiteral("onSetPassword")), u"onSetPasswordSuccess");

    EXPECT_EQ(client_->account(), phone);
    EXPECT_FALSE(client_->a2Info().a2().isEmpty());
    EXPECT_EQ(UQLoginKeychainStore::getAccount(), phone);
    // The registration stores the password as it was passed, in clear text, whereas the other
    // logins here store the MD5 hex they were given.
    EXPECT_EQ(UQLoginKeychainStore::getPassword(), u"new secret");
    EXPECT_TRUE(client_->keychainHelper()->existA2());

    // The clear password the registration stored logs in again.
    delegates_.log->entries.clear();
    // With account and password left null, the login takes both from the keychain.
    client_->loginWithAccount(QString(), QString(), QString(), QString());
    EXPECT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationSuccess");
}

TEST_F(LoginClientServer, ABoundNumberAndTheSmsPasswordLimit) {
    addAccount(kAccount, QStringLiteral("13900139000"));
    // Turns off the captcha for registrations, so needAuthCode answers that none is needed and the
    // phone check below passes null for answer and key.
    hook("POST", QStringLiteral("/login/registration-captcha"),
         {{QStringLiteral("required"), QStringLiteral("0")}});
    client_->needAuthCode();
    // The short prefix matches onNeedAuthCode as well as onNoNeedAuthCode, so the wrong answer
    // would be seen at once and not after the full wait.
    ASSERT_EQ(waitFor(QStringLiteral("onN")), u"onNoNeedAuthCode");
    client_->verifyPhoneNumber(QStringLiteral("13900139000"), QString(), QString());
    const QString bound = waitFor(QStringLiteral("onVerifyCodeAndPhone"));
    EXPECT_TRUE(bound.startsWith(QStringLiteral("onVerifyCodeAndPhoneFailed 22 ")))
        << bound.toStdString();

    // The number moves to a new account of its own once its SMS code is checked.
    delegates_.log->entries.clear();
    // The unbinding sends an SMS code, and the rest goes as in a registration: check the code,
    // then set a password, after which the client is logged in under the number.
    client_->unbindPhoneNumber(QStringLiteral("13900139000"));
    ASSERT_TRUE(waitFor(QStringLiteral("onUnbindPhone"))
                    .startsWith(QStringLiteral("onUnbindPhoneSuccessWithExpireTime ")))
        << delegates_.log->entries.join(u'|').toStdString();
    const QString code = hook("GET", QStringLiteral("/login/sms"),
                              {{QStringLiteral("phone"), QStringLiteral("13900139000")}})
                             .value(QStringLiteral("smsCode"))
                             .toString();
    client_->verifyMessageCode(code, QStringLiteral("13900139000"));
    ASSERT_EQ(waitFor(QStringLiteral("onVerifyMessageCode")), u"onVerifyMessageCodeSuccess");
    client_->setLoginPassword(QStringLiteral("moved"), QStringLiteral("13900139000"));
    ASSERT_EQ(waitFor(QStringLiteral("onSetPassword")), u"onSetPasswordSuccess");
    EXPECT_EQ(client_->account(), u"13900139000");

    // Status 23 with a time limit has a callback of its own, which passes the limit and the
    // message in place of a plain failure.
    queue(QStringLiteral("4/1"), {{QStringLiteral("status"), QStringLiteral("23")},
                                  {QStringLiteral("limit_time"), QStringLiteral("60")},
                                  {QStringLiteral("message"), QStringLiteral("later")}});
    client_->getMessagePasswordWithPhoneNumber(QStringLiteral("13700137000"));
    EXPECT_EQ(waitFor(QStringLiteral("onGetMessagePassword")),
              u"onGetMessagePasswordLimitTime 60 later");
}

TEST_F(LoginClientServer, WeChatLoginsBoundUnboundAndWithTokensOnly) {
    addAccount();
    // Tells the server which account a platform code belongs to. The same call without an account,
    // further down, makes a code that is bound to none.
    hook("POST", QStringLiteral("/login/platform-code"),
         {{QStringLiteral("platform"), QStringLiteral("wechat")},
          {QStringLiteral("code"), QStringLiteral("bound-code")},
          {QStringLiteral("open_id"), QStringLiteral("open-1")},
          {QStringLiteral("account"), kAccount}});
    client_->qvwxLoginWithCode(QStringLiteral("bound-code"));
    ASSERT_EQ(waitFor(QStringLiteral("onQVWX")), u"onQVWXLoginSuccess");
    EXPECT_FALSE(client_->a2Info().a2().isEmpty());
    // A login from an outside platform brings a ticket but no account name, so the account stays
    // empty although the user is logged in.
    EXPECT_TRUE(client_->account().isEmpty());
    EXPECT_EQ(client_->wxqqTokenInfo()->openID(), u"open-1");
    EXPECT_EQ(UQLoginKeychainStore::getOpenID(), u"open-1");

    hook("POST", QStringLiteral("/login/platform-code"),
         {{QStringLiteral("platform"), QStringLiteral("wechat")},
          {QStringLiteral("code"), QStringLiteral("free-code")},
          {QStringLiteral("open_id"), QStringLiteral("open-2")}});
    delegates_.log->entries.clear();
    // The code is valid but has no account, so the answer is neither success nor failure: the app
    // is sent on to a page where the user can bind one.
    client_->qvwxLoginWithCode(QStringLiteral("free-code"));
    const QString jump = waitFor(QStringLiteral("onQVWX"));
    EXPECT_TRUE(jump.startsWith(QStringLiteral("onQVWXJumpBind "))) << jump.toStdString();

    // A refusal that still carries tokens: they are kept in the keychain, but the login counts as
    // failed.
    queue(QStringLiteral("5/1"), {{QStringLiteral("status"), QStringLiteral("34")},
                                  {QStringLiteral("message"), QStringLiteral("bind first")},
                                  {QStringLiteral("access_token"), QStringLiteral("at-3")},
                                  {QStringLiteral("open_id"), QStringLiteral("open-3")}});
    delegates_.log->entries.clear();
    // Remembered from the first login, because a refused login must leave the ticket the client
    // already has untouched.
    const QByteArray ticket = client_->a2Info().a2();
    // The queued answer decides the result, so the code itself does not matter.
    client_->qvwxLoginWithCode(QStringLiteral("any"));
    EXPECT_EQ(waitFor(QStringLiteral("onQVWX")), u"onQVWXLoginFailed 34 bind first");
    EXPECT_EQ(UQLoginKeychainStore::getOpenID(), u"open-3");
    EXPECT_EQ(UQLoginKeychainStore::getAccessToken(), u"at-3");
    EXPECT_EQ(client_->a2Info().a2(), ticket);
}

TEST_F(LoginClientServer, HandBackTokensOfTheVerificationPagesLogIn) {
    addAccount();
    QString token = hook("POST", QStringLiteral("/login/hand-back-token"),
                         {{QStringLiteral("account"), kAccount}})
                        .value(QStringLiteral("token"))
                        .toString();
    client_->backToAppWithToken(token);
    ASSERT_EQ(waitFor(QStringLiteral("onBackToApp")), u"onBackToAppSuccess");
    EXPECT_FALSE(client_->a2Info().a2().isEmpty());
    // The request carries the token in field 0x11 and nothing else: no account, password or client
    // description.
    EXPECT_EQ(
        logged(QStringLiteral("/applogin_v2")).last().value(QStringLiteral("fields")).toList(),
        QVariantList{0x11});

    token = hook("POST", QStringLiteral("/login/hand-back-token"),
                 {{QStringLiteral("account"), kAccount}})
                .value(QStringLiteral("token"))
                .toString();
    client_->H5BackToAppWithToken(token);
    // The H5 form has callbacks of its own. Its prefix does not match the onBackToAppSuccess still
    // in the log, so nothing has to be cleared in between.
    ASSERT_EQ(waitFor(QStringLiteral("onH5BackToApp")), u"onH5BackToAppSuccess");
    EXPECT_EQ(client_->a2Info().a2(), UQLoginKeychainStore::getA2());

    delegates_.log->entries.clear();
    // The server does not know this token and says so, which gives Failed with its answer and not
    // Error.
    client_->H5BackToAppWithToken(QStringLiteral("used-up"));
    const QString refused = waitFor(QStringLiteral("onH5BackToApp"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("onH5BackToAppFailed ")))
        << refused.toStdString();
}

TEST_F(LoginClientServer, QRCodeLoginsAreScannedConfirmedAndCancelled) {
    addAccount();
    login();
    hook("POST", QStringLiteral("/login/qr-key"),
         {{QStringLiteral("key"), QStringLiteral("qr-1")}});
    client_->confirmQRCodeScanned(QStringLiteral("qr-1"));
    const QString scanned = waitFor(QStringLiteral("onQRCodeKey"));
    EXPECT_TRUE(scanned.startsWith(QStringLiteral("onQRCodeKeyScannedSuccess ")))
        << scanned.toStdString();
    // The call takes no key: the client remembers the one from the scan just made. The server's
    // state of qr-1 shows that it was the right one.
    client_->confirmQRCodeLogined();
    ASSERT_EQ(waitFor(QStringLiteral("onQRCodeConfirmLogin")), u"onQRCodeConfirmLoginSuccess");
    EXPECT_EQ(hook("GET", QStringLiteral("/login/qr-key"),
                   {{QStringLiteral("key"), QStringLiteral("qr-1")}})
                  .value(QStringLiteral("state"))
                  .toString(),
              u"confirmed");

    // A used key passes the server's tips; another failure gets none and type 3.
    delegates_.log->entries.clear();
    client_->confirmQRCodeScanned(QStringLiteral("qr-1"));
    const QString used = waitFor(QStringLiteral("onQRCodeKey"));
    EXPECT_TRUE(used.startsWith(QStringLiteral("onQRCodeKeyFailed 55 "))) << used.toStdString();
    // Answers the scan, command 7/3, with a status other than the QR ones, and with tips that must
    // not reach the delegate.
    queue(QStringLiteral("7/3"), {{QStringLiteral("status"), QStringLiteral("1")},
                                  {QStringLiteral("error_code"), QStringLiteral("9")},
                                  {QStringLiteral("message"), QStringLiteral("no")},
                                  {QStringLiteral("tips"), QStringLiteral("hidden")}});
    delegates_.log->entries.clear();
    client_->confirmQRCodeScanned(QStringLiteral("qr-1"));
    // The two spaces between "no" and 3 enclose the empty tips.
    EXPECT_EQ(waitFor(QStringLiteral("onQRCodeKey")), u"onQRCodeKeyFailed 1 no  3");

    // A second key is needed because qr-1 is already confirmed and can no longer be scanned.
    hook("POST", QStringLiteral("/login/qr-key"),
         {{QStringLiteral("key"), QStringLiteral("qr-2")}});
    delegates_.log->entries.clear();
    client_->confirmQRCodeScanned(QStringLiteral("qr-2"));
    ASSERT_FALSE(waitFor(QStringLiteral("onQRCodeKeyScannedSuccess")).isEmpty());
    client_->confirmQRCodeloginCanceled(QStringLiteral("qr-2"));
    EXPECT_EQ(waitFor(QStringLiteral("onQRCodeCancelLogin")), u"onQRCodeCancelLoginSuccess");
}

TEST_F(LoginClientServer, RepliesThatAnswerAnotherRequestOrDoNotDecodeAreRefused) {
    addAccount();
    // Five ways to spoil a reply that the server otherwise builds as usual. They all must end
    // alike: error -102, a report with 255, and no ticket.
    for (const char* shape : {"seq", "field8", "type22", "past-end", "empty"}) {
        delegates_.log->entries.clear();
        queue(QStringLiteral("2/6"), {{QStringLiteral("shape"), QLatin1String(shape)}});
        // The reports of earlier rounds stay in the log, so the wait below is for one more than
        // there were before this login.
        const int before = logged(QStringLiteral("/login_report")).size();
        client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
        EXPECT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationError -102") << shape;
        const QList<QVariantMap> all = reports(before + 1);
        // Stops here if no new report came, since last() would otherwise give an old one, or fail
        // on an empty list.
        ASSERT_GT(all.size(), before) << shape;
        EXPECT_EQ(all.last().value(QStringLiteral("replyCode")).toInt(), 255) << shape;
        EXPECT_TRUE(client_->a2Info().a2().isEmpty()) << shape;
    }
    // An empty https reply is not sent again over http.
    EXPECT_EQ(logged(QStringLiteral("/applogin_v2")).size(), 5);
    for (const QVariantMap& entry : logged(QStringLiteral("/applogin_v2"))) {
        EXPECT_EQ(entry.value(QStringLiteral("scheme")).toString(), u"https");
    }

    delegates_.log->entries.clear();
    // An HTTP error is treated differently from an empty reply: the request is sent again. The
    // first one uses up the queued 500, and the repeat gets the normal answer, so the login
    // succeeds.
    queue(QStringLiteral("2/6"), {{QStringLiteral("shape"), QStringLiteral("http500")}});
    client_->loginWithAccount(kAccount, passwordHex(kPassword), QString(), QString());
    EXPECT_EQ(waitFor(QStringLiteral("onVerification")), u"onVerificationSuccess");
}

TEST_F(LoginClientServer, AJumpTokenOpensTheWebPageLoggedIn) {
    addAccount();
    login();
    client_->requestJumpToken(QStringLiteral("{\"to\":\"https://example.org\"}"));
    const QStringList parts = waitFor(QStringLiteral("onJumpToken")).split(u' ');
    // The parts are the callback's name, the jump token and the address of the page to open.
    ASSERT_EQ(parts.value(0), u"onJumpTokenSuccess") << parts.join(u' ').toStdString();
    // Pin, app id and the server's token, URL-safe without "=".
    const QByteArray jumpToken = UQLoginBase64::dataFromBase64String(parts.value(1));
    const QByteArray pin = client_->a2Info().pin().toUtf8();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(parts.value(1)).hasMatch());
    // The 6 bytes are the count word of the pin, the app id and the count word of the server's
    // token. The size must be larger than that plus the pin, so the token cannot be empty.
    ASSERT_GT(jumpToken.size(), 6 + pin.size());
    // The pin starts at 2, after its count, and the app id follows it directly: the 7 given in
    // newClient, as the word 0007.
    EXPECT_EQ(jumpToken.mid(2, pin.size()), pin);
    EXPECT_EQ(jumpToken.mid(2 + pin.size(), 2), QByteArray::fromHex("0007"));
    EXPECT_TRUE(parts.value(2).startsWith(QStringLiteral("https://")));
    EXPECT_EQ(
        logged(QStringLiteral("/applogin_v2")).last().value(QStringLiteral("scheme")).toString(),
        u"https");
}

TEST_F(LoginClientServer, AJumpTokenReplyWithoutItsTokenIsABadReply) {
    addAccount();
    login();
    // A status of 0 alone is not enough. Without the server's token no jump token can be built, so
    // the client gives an error and not a success with an empty value.
    queue(QStringLiteral("2/9"), {{QStringLiteral("status"), QStringLiteral("0")}});
    client_->requestJumpToken(QStringLiteral("{\"to\":\"https://example.org\"}"));
    EXPECT_EQ(waitFor(QStringLiteral("onJumpToken")), u"onJumpTokenError -102");
}

TEST_F(LoginClientServer, TheOnlineReportAndTheRegistrationPage) {
    client_->reportOnlineType(3);
    // The online report has no callback to wait for, so the test watches the server's log. No
    // account is needed for it either.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !logged(QStringLiteral("/online_report")).isEmpty(); }));
    const QVariantMap online = logged(QStringLiteral("/online_report")).first();
    EXPECT_EQ(online.value(QStringLiteral("command")).toString(), u"0/2");
    EXPECT_EQ(online.value(QStringLiteral("reportType")).toInt(), 3);

    client_->needMRegister();
    // This short prefix also matches an error or failure, so the check below prints whatever came.
    const QString page = waitFor(QStringLiteral("onNeedMRegister"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("onNeedMRegisterSuccessWithJumpurl http")))
        << page.toStdString();
}

TEST_F(LoginClientServer, AnSmsPasswordRegistersThePhoneAtOnce) {
    const QString phone = QStringLiteral("13600136000");
    // This route is shorter than the registration with a captcha: the SMS brings a password, and
    // sending it back with the number registers the phone and logs in at once.
    client_->getMessagePasswordWithPhoneNumber(phone);
    ASSERT_TRUE(waitFor(QStringLiteral("onGetMessagePassword"))
                    .startsWith(QStringLiteral("onGetMessagePasswordSuccessWithExpireTime ")));
    const QString code =
        hook("GET", QStringLiteral("/login/sms"), {{QStringLiteral("phone"), phone}})
            .value(QStringLiteral("smsCode"))
            .toString();
    client_->registerWithPhoneNumber(phone, code);
    ASSERT_EQ(waitFor(QStringLiteral("onRegisterPhone")), u"onRegisterPhoneSuccess");
    // The phone number becomes the account name, in the client as well as in the keychain.
    EXPECT_EQ(client_->account(), phone);
    EXPECT_EQ(UQLoginKeychainStore::getAccount(), phone);
    EXPECT_FALSE(client_->a2Info().a2().isEmpty());
}

TEST_F(LoginClientServer, QQAndPlainWeChatLogins) {
    addAccount();
    hook("POST", QStringLiteral("/login/platform-code"),
         {{QStringLiteral("platform"), QStringLiteral("qq")},
          {QStringLiteral("access_token"), QStringLiteral("qq-token")},
          {QStringLiteral("open_id"), QStringLiteral("qq-open")},
          {QStringLiteral("account"), kAccount}});
    client_->qvqqLoginWithOpenID(QStringLiteral("qq-open"), QStringLiteral("qq-token"));
    ASSERT_EQ(waitFor(QStringLiteral("onQVQQ")), u"onQVQQLoginSuccess");
    // The list must match exactly. Field 0x20 carries the access token and open id, and there is
    // no 0x2, since this login has no account or password.
    EXPECT_EQ(
        logged(QStringLiteral("/applogin_v2")).last().value(QStringLiteral("fields")).toList(),
        (QVariantList{0x4, 0x8, 0x20}));

    hook("POST", QStringLiteral("/login/platform-code"),
         {{QStringLiteral("platform"), QStringLiteral("wechat")},
          {QStringLiteral("code"), QStringLiteral("wx-code")},
          {QStringLiteral("open_id"), QStringLiteral("wx-open")},
          {QStringLiteral("account"), kAccount}});
    client_->wxLoginWithCode(QStringLiteral("wx-code"));
    EXPECT_TRUE(
        waitFor(QStringLiteral("onWXLogin")).startsWith(QStringLiteral("onWXLoginSuccess ")));
    // The open id in the keychain is now the one of this login, not the "qq-open" of the login
    // before.
    EXPECT_EQ(UQLoginKeychainStore::getOpenID(), u"wx-open");
}

TEST_F(LoginClientServer, AnswersWithoutWhatTheCallbackNeedsAndTheOutsideRiskAnswer) {
    // A captcha refresh that brought no picture calls nothing, and the client is free again.
    queue(QStringLiteral("2/7"), {{QStringLiteral("status"), QStringLiteral("0")}});
    // This success has nothing to hand over and makes no callback, so the test waits for the
    // exchange to end and not for a log entry.
    client_->refreshAuthCodeWithEncryptKey(QStringLiteral("k"));
    ASSERT_TRUE(
        testsupport::waitUntil([] { return UQLoginServiceBase::exchangesInFlight() == 0; }));
    // A pause of 100 ms, so that a late callback would still be noticed.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(delegates_.log->entries.isEmpty());
    EXPECT_FALSE(client_->requestBlocked());

    // A risky WeChat login answers through the account-login delegate: picture, then risk.
    queue(QStringLiteral("5/1"), {{QStringLiteral("status"), QStringLiteral("130")},
                                  {QStringLiteral("captcha"), QStringLiteral("1")},
                                  {QStringLiteral("token"), QStringLiteral("13800000000")},
                                  {QStringLiteral("welcome_url"), QStringLiteral("https://verify")},
                                  {QStringLiteral("message"), QStringLiteral("risky")}});
    client_->qvwxLoginWithCode(QStringLiteral("code"));
    ASSERT_FALSE(waitFor(QStringLiteral("verificationRisk")).isEmpty());
    // Exactly two entries: the risk answer replaces the onQVWX callback and does not come on top
    // of it.
    ASSERT_EQ(delegates_.log->entries.size(), 2);
    EXPECT_TRUE(
        delegates_.log->entries[0].startsWith(QStringLiteral("showVerificationPicData 89504e47")));
    // The delegate gets the reply's token as the phone number and its welcome address as the link,
    // followed by the message and the status.
    EXPECT_EQ(delegates_.log->entries[1],
              u"verificationRiskWithBindedPhone 13800000000 https://verify risky 130");

    // A refused confirmation without the QR statuses passes no tips and type 3.
    delegates_.log->entries.clear();
    // 7/4 is the confirmation that follows a scan. The queued answer is given although no key was
    // scanned in this test.
    queue(QStringLiteral("7/4"), {{QStringLiteral("status"), QStringLiteral("1")},
                                  {QStringLiteral("message"), QStringLiteral("no")},
                                  {QStringLiteral("tips"), QStringLiteral("hidden")}});
    client_->confirmQRCodeLogined();
    EXPECT_EQ(waitFor(QStringLiteral("onQRCodeConfirmLogin")),
              u"onQRCodeConfirmLoginFailed 1 no  3");
}

} // namespace uqloginclientserviceservertest
