// The login client against a scripted loopback server: the one-request rule, the exchange's
// headers and body, and the errors of failed exchanges with their login reports.

#include "tests/login-protocol/RecordingDelegates.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginKeychainStore.h"
#include "src/login-protocol/UQLoginRequestCryptor.h"
#include "src/login-protocol/UQLoginService0x2x9.h"
#include "src/login-protocol/UQLoginServiceBase.h"
#include "src/login-protocol/UQLoginServiceFactory.h"

#include "platform/core/UserDefaults.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace uqloginclientservicelocaltest {

using loginprotocol::RecordingDelegates;
using testsupport::LoopbackHttpServer;

namespace {

const QString kLoginPath = QStringLiteral("/applogin_v2");
const QString kReportPath = QStringLiteral("/login_report");

// The typed field `type` of a message, or nothing.
std::optional<QByteArray> field(const QByteArray& message, quint16 type) {
    // The typed fields start after a fixed header of 31 bytes. From there the loop steps from head
    // to head: a field with a 5-byte value at 31 puts the next one at 31 + 4 + 5 = 40.
    qsizetype at = 31;
    while (at + 4 <= message.size()) {
        const auto fieldType = qFromBigEndian<quint16>(message.constData() + at);
        const auto length = qFromBigEndian<quint16>(message.constData() + at + 2);
        if (fieldType == type) {
            return message.mid(at + 4, length);
        }
        // The length is unsigned, so each step moves on by at least 4 and the loop ends whatever
        // the bytes hold. The first field of the wanted type wins.
        at += 4 + length;
    }
    return std::nullopt;
}

// Reads two bytes in big-endian order. The message must hold at least at + 2 bytes, as there is no
// check here.
quint16 word(const QByteArray& message, qsizetype at) {
    return qFromBigEndian<quint16>(message.constData() + at);
}

// Gives each test its own loopback server and a client that finds it through the ZOZURU_SERVER
// variable. Callbacks end up as text lines in the delegates' log, which the tests compare. Members
// are destroyed in reverse order, so the server outlives the client.
class LoginClientLocal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isListening());
        QString root = server_.url().toString();
        // Drops the slash at the end of the address, because the request paths begin with one.
        root.chop(1);
        previousRoot_ = qgetenv("ZOZURU_SERVER");
        qputenv("ZOZURU_SERVER", root.toUtf8());
        UQLoginCustomInfo info;
        info.setAppID(7);
        info.setClientType(QStringLiteral("apple"));
        client_ = std::make_shared<UQLoginClientService>(info);
        delegates_.attach(*client_);
    }

    void TearDown() override {
        // A held request may reach the server only now: release until the client is free.
        testsupport::waitUntil([&] {
            server_.releaseHeld();
            return UQLoginServiceBase::exchangesInFlight() == 0;
        });
        qputenv("ZOZURU_SERVER", previousRoot_);
    }

    bool waitForEntries(int count = 1) {
        return testsupport::waitUntil([&] { return delegates_.log->entries.size() >= count; });
    }

    // A report that arrived, as its message bytes.
    QByteArray waitForReport() {
        // A report is the message in Base64 alone, without the key and cipher text of a login
        // request, so decoding the body is enough to read its fields. If none arrives in time the
        // result is empty.
        testsupport::waitUntil([&] { return server_.requestCount(kReportPath) > 0; });
        const auto reports = server_.requests(kReportPath);
        return reports.isEmpty()
                   ? QByteArray()
                   : UQLoginBase64::dataFromBase64String(QString::fromLatin1(reports.first().body),
                                                         UQLoginBase64::kStandardFlags);
    }

    LoopbackHttpServer server_;
    QByteArray previousRoot_;
    std::shared_ptr<UQLoginClientService> client_;
    RecordingDelegates delegates_;
};

// A reply that the server keeps back until releaseHeld, which leaves the client's request running
// for as long as a test needs it.
LoopbackHttpServer::Reply held() {
    LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::ok(QByteArray());
    reply.hold = true;
    return reply;
}

} // namespace

TEST_F(LoginClientLocal, ASecondCaptchaRefreshIsRejectedDuringTheCallAndSendsNothing) {
    server_.setReply(kLoginPath, held());
    client_->refreshAuthCodeWithEncryptKey(QStringLiteral("k1"));
    // The client counts as blocked as soon as the call returns, before the server has seen the
    // request. The second call therefore fails whatever the timing.
    EXPECT_TRUE(client_->requestBlocked());
    client_->refreshAuthCodeWithEncryptKey(QStringLiteral("k1"));
    // Delivered before the call returned, on this thread.
    ASSERT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onRefreshAuthCodeError -103")});
    // The request must have reached the server before the release, or there would be nothing to
    // let go and the client would stay blocked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.heldCount() == 1; }));
    server_.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client_->requestBlocked(); }));
    EXPECT_EQ(server_.requestCount(kLoginPath), 1);
}

TEST_F(LoginClientLocal, BusyRejectionsReachTheDelegateTheOperationIsTestedUnder) {
    server_.setReply(kLoginPath, held());
    // This call takes the one request slot and adds no entry itself; the four calls after it are
    // turned away. Two are reported under a sibling's callback: the registration refresh as
    // onRefreshAuthCodeError and the H5 hand-back as onBackToAppError. The log is compared without
    // waiting, as rejections arrive during the call.
    client_->needAuthCode();
    client_->refreshRegisterAuthCodeWithEncryptKey(QStringLiteral("k"));
    client_->requestJumpToken(QStringLiteral("{}"));
    client_->H5BackToAppWithToken(QStringLiteral("t"));
    client_->getMessageCodeWithPhoneNumber(QStringLiteral("13800000000"));
    EXPECT_EQ(delegates_.log->entries, (QStringList{QStringLiteral("onRefreshAuthCodeError -103"),
                                                    QStringLiteral("onJumpTokenError -103"),
                                                    QStringLiteral("onBackToAppError -103"),
                                                    QStringLiteral("onGetMessageCodeError -103")}));
}

TEST_F(LoginClientLocal, TheCaptchaLoginGoesOutWhileAnotherRequestRuns) {
    server_.setReply(kLoginPath, held());
    client_->refreshAuthCodeWithEncryptKey(QStringLiteral("k1"));
    // The form with four arguments is the captcha login, which does not obey the one-request rule.
    // It gives no -103, and both requests end up held at the server.
    client_->loginWithAccount(QStringLiteral("reader"), QStringLiteral("pw"),
                              QStringLiteral("abcd"), QStringLiteral("k1"));
    EXPECT_TRUE(delegates_.log->entries.isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return server_.heldCount() == 2; }));
}

TEST_F(LoginClientLocal, ALoginWithoutPasswordSendsNothingAndLeavesTheClientFree) {
    client_->loginWithAccount(QStringLiteral("reader"), QString());
    client_->loginWithAccount(QString(), QStringLiteral("pw"));
    EXPECT_FALSE(client_->requestBlocked());
    // The condition is never true, so this is a plain pause of 150 ms in which a request sent by
    // mistake could still show up.
    testsupport::waitUntil([] { return false; }, 150);
    EXPECT_EQ(server_.requests().size(), 0);
    EXPECT_TRUE(delegates_.log->entries.isEmpty());
}

TEST_F(LoginClientLocal, TheRequestCarriesTheThreeHeaderFieldsAndTheKeyedCipherText) {
    // An empty reply ends the exchange with an error, which does not matter here because the test
    // looks at the request alone.
    server_.setReply(kLoginPath, LoopbackHttpServer::Reply::ok(QByteArray()));
    client_->loginWithAccount(QStringLiteral("reader"), QStringLiteral("a+b/c"));
    ASSERT_TRUE(waitForEntries());
    const auto request = server_.requests(kLoginPath).value(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
    EXPECT_EQ(request.header("User-Agent"), "iOS DIDoduzIDA 1.3.3");

    // The body is the Base64 text itself, "+" and "/" included, never form-encoded.
    const QByteArray raw = UQLoginBase64::dataFromBase64String(QString::fromLatin1(request.body),
                                                               UQLoginBase64::kStandardFlags);
    // The decoded body starts with 16 characters of key, and the cipher text follows. The key
    // travels with the request, so the test can decipher it.
    ASSERT_GT(raw.size(), 16);
    const QString key = QString::fromLatin1(raw.left(16));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-zA-Z]{16}$")).match(key).hasMatch());
    // decryptMsg expects Base64 text, so the cipher bytes are encoded again without the key in
    // front.
    const std::optional<QByteArray> message =
        UQLoginRequestCryptor::decryptMsg(QString::fromLatin1(raw.mid(16).toBase64()), key);
    ASSERT_TRUE(message);
    // The header holds the length of the whole message at 0, the sequence number at 14, and the
    // main and sub command at 22 and 24. A login is command 2/6.
    EXPECT_EQ(word(*message, 0), message->size());
    EXPECT_EQ(qFromBigEndian<qint32>(message->constData() + 14), client_->tlvInfo().seq());
    EXPECT_EQ(word(*message, 22), 2);
    EXPECT_EQ(word(*message, 24), 6);
    // The value starts with the 2-byte count of the account, so the six letters of "reader" begin
    // at 2.
    EXPECT_EQ(field(*message, 0x2)->mid(2, 6), "reader");
    EXPECT_TRUE(field(*message, 0x4));
    EXPECT_TRUE(field(*message, 0x8));
    EXPECT_FALSE(field(*message, 0x12)); // no captcha key
}

TEST_F(LoginClientLocal, AnEmptyReplyGivesBadReplyAndAReportWith255) {
    server_.setReply(kLoginPath, LoopbackHttpServer::Reply::ok(QByteArray()));
    client_->loginWithAccount(QStringLiteral("reader"), QStringLiteral("pw"));
    ASSERT_TRUE(waitForEntries());
    EXPECT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onVerifyError -102")});
    EXPECT_FALSE(client_->requestBlocked());

    const QByteArray report = waitForReport();
    ASSERT_GE(report.size(), 31);
    // The report carries the command of the exchange it reports on, here the login's 2/6, and not
    // one of its own.
    EXPECT_EQ(word(report, 22), 2);
    EXPECT_EQ(word(report, 24), 6);
    const std::optional<QByteArray> replyField = field(report, 0x13);
    ASSERT_TRUE(replyField);
    ASSERT_EQ(replyField->size(), 5); // elapsed milliseconds, then the reply code
    // The cast matters because char may be signed, and the byte ff would then compare as -1. 255
    // stands in the report when no usable reply came.
    EXPECT_EQ(quint8(replyField->at(4)), 255);
    // The fallback text makes a missing field fail the comparison instead of reading an empty
    // optional.
    EXPECT_EQ(field(report, 0x18).value_or("-"), "reader");
}

TEST_F(LoginClientLocal, RepliesThatDoNotDecipherGiveBadReply) {
    const QByteArray bodies[] = {"not a reply at all", "QUJD", QByteArray(24, 'A')};
    for (const QByteArray& body : bodies) {
        // Without this the next round's wait would end at once on the error of the round before.
        delegates_.log->entries.clear();
        server_.setReply(kLoginPath, LoopbackHttpServer::Reply::ok(body));
        client_->refreshTGTWithA2(QByteArray("a2"), QStringLiteral("10001"));
        ASSERT_TRUE(waitForEntries()) << body.constData();
        EXPECT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onRefreshTGTError -102")})
            << body.constData();
    }
}

TEST_F(LoginClientLocal, TheRegistrationPageQueryHandsItsErrorOverWhileItsThreadWaits) {
    server_.setReply(kLoginPath, LoopbackHttpServer::Reply::ok(QByteArray()));
    client_->needMRegister();
    ASSERT_TRUE(waitForEntries());
    EXPECT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onNeedMRegisterError -102")});
}

TEST_F(LoginClientLocal, ATransportFailureGivesTransportError) {
    LoopbackHttpServer::Reply dropped;
    // The connection closes with no answer at all, which gives -101, while an answer that cannot
    // be used gives -102. The drop is set for the login path alone, so the report still gets
    // through.
    dropped.dropBeforeReply = true;
    server_.setReply(kLoginPath, dropped);
    client_->needAuthCode();
    ASSERT_TRUE(waitForEntries());
    EXPECT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onNeedAuthCodeError -101")});
    // The fallback has five characters so that index 4 exists even if the field is missing; the
    // "?" found there is not 255 and fails the test.
    EXPECT_EQ(quint8(field(waitForReport(), 0x13).value_or("?????").at(4)), 255);
}

TEST_F(LoginClientLocal, WithoutAServerAddressNoRequestIsMadeAndNothingReported) {
    // The client was made while the variable was set and still fails with -100, so the address is
    // looked up for each request and not kept from construction.
    qunsetenv("ZOZURU_SERVER");
    client_->quickLogin();
    ASSERT_TRUE(waitForEntries());
    EXPECT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onQuickLoginError -100")});
    EXPECT_FALSE(client_->requestBlocked());
    testsupport::waitUntil([] { return false; }, 150);
    EXPECT_EQ(server_.requests().size(), 0);
}

TEST_F(LoginClientLocal, ALogoutForgetsTheTicketAtOnceAndTheRequestStateAfterAFailedExchange) {
    UQLoginKeychainStore::saveAccount(QStringLiteral("reader"), QStringLiteral("pw"),
                                      QStringLiteral("10001"), QByteArray("a2"),
                                      testsupport::testClock().now(), 100, 50);
    // Puts a ticket and pin into the request state as well, so that the logout has something to
    // clear in both places.
    client_->setTlvInfo([&] {
        UQLoginTLVInfo info = client_->tlvInfo();
        info.setTgtA2("a2");
        info.setPin(QStringLiteral("10001"));
        return info;
    }());
    LoopbackHttpServer::Reply dropped;
    dropped.dropBeforeReply = true;
    server_.setReply(kLoginPath, dropped);
    client_->logout();
    // These checks run right after the call, without waiting: ticket and password are gone, while
    // the account stays in the keychain as a known user.
    EXPECT_TRUE(client_->a2Info().a2().isEmpty());
    EXPECT_FALSE(client_->wxqqTokenInfo());
    EXPECT_TRUE(client_->keychainHelper()->existUser());
    EXPECT_FALSE(client_->keychainHelper()->existA2());
    EXPECT_TRUE(UQLoginKeychainStore::getPassword().isEmpty());
    // The pin in the request state goes later, once the exchange has failed, so this check has to
    // wait. The failure brings no callback.
    ASSERT_TRUE(testsupport::waitUntil([&] { return client_->tlvInfo().pin().isEmpty(); }));
    EXPECT_TRUE(client_->tlvInfo().tgtA2().isEmpty());
    EXPECT_TRUE(delegates_.log->entries.isEmpty());
}

TEST_F(LoginClientLocal, TheDevelopmentFlagSendsToTheDevelopmentHost) {
    QString development = server_.url().toString();
    development.chop(1);
    platform::UserDefaults::standard().setString(development, QStringLiteral("ServerDevelopment"));
    // With the usual address dead, a request that arrives can only have used the development one.
    // The -102 below says the same: a server did answer, with an empty body, where a dead port
    // would give -101.
    qputenv("ZOZURU_SERVER", "http://127.0.0.1:9"); // nothing listens there
    server_.setReply(kLoginPath, LoopbackHttpServer::Reply::ok(QByteArray()));
    client_->setIsDevelop(true);
    client_->needAuthCode();
    ASSERT_TRUE(waitForEntries());
    EXPECT_EQ(delegates_.log->entries, QStringList{QStringLiteral("onNeedAuthCodeError -102")});
    EXPECT_EQ(server_.requestCount(kLoginPath), 1);
    EXPECT_FALSE(waitForReport().isEmpty()); // the report goes there too
}

TEST(UQLoginServiceFactory, MakesTheCommandsOfTheTableOnly) {
    const auto state = std::make_shared<UQLoginClientState>();
    EXPECT_FALSE(UQLoginServiceFactory::serviceWithType(42, state));
    // Type 1 belongs to the login report. The general method does not make it;
    // loginReportServiceWithTLVInfo does, and takes the command to report on as arguments, here 4
    // and 5.
    EXPECT_FALSE(UQLoginServiceFactory::serviceWithType(1, state));
    const auto login = UQLoginServiceFactory::serviceWithType(38, state);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->mainCmd(), 2);
    EXPECT_EQ(login->subCmd(), 6);
    const auto registerRefresh = UQLoginServiceFactory::serviceWithType(40, state);
    EXPECT_EQ(registerRefresh->subCmd(), 7);
    const auto handBack = UQLoginServiceFactory::serviceWithType(98, state);
    EXPECT_EQ(handBack->subCmd(), 12);
    const auto report = UQLoginServiceFactory::loginReportServiceWithTLVInfo(state, 4, 5);
    EXPECT_EQ(report->serviceType(), 1);
    EXPECT_EQ(report->mainCmd(), 4);
    EXPECT_EQ(report->subCmd(), 5);
}

TEST(UQLoginServiceBase, ATicketRenewalMessageHasItsLengthAndCommandInTheHeader) {
    const auto state = std::make_shared<UQLoginClientState>();
    state->with([](UQLoginClientState::Values& values) {
        values.tlvInfo.setPin(QStringLiteral("10001"));
        values.tlvInfo.setTgtA2("ticket");
    });
    // requestData gives the plain message, before key and cipher are applied, so its header and
    // fields can be read directly.
    const QByteArray message = UQLoginServiceFactory::serviceWithType(50, state)->requestData();
    ASSERT_GT(message.size(), 31);
    EXPECT_EQ(word(message, 0), message.size());
    EXPECT_EQ(message.mid(22, 4), QByteArray::fromHex("00030002"));
    EXPECT_EQ(field(message, 0x10), "10001");
    EXPECT_EQ(field(message, 0xa), "ticket");
}

TEST(UQLoginService0x2x9, BuildsTheJumpToken) {
    // The pin and the token each follow a count word, with the app id between them: 2 + 3 + 2 + 2
    // + 2 = 11 bytes, which Base64 writes as 15 characters once the "=" is left off.
    EXPECT_EQ(
        UQLoginService0x2x9::makeJumpToken(QStringLiteral("abc"), 7, QByteArray::fromHex("0102")),
        u"AANhYmMABwACAQI");
}

TEST(UQLoginClientService, ReadsTheKeyOfAQRCodeLoginAddress) {
    qputenv("ZOZURU_SERVER", "https://login.example");
    EXPECT_EQ(UQLoginClientService::getQRCodeKeyFromUrl(
                  QStringLiteral("https://login.example/p?k=abc123")),
              u"abc123");
    // Same path and key, but a host other than the configured one, so no key is returned. An empty
    // address gives none either.
    EXPECT_FALSE(UQLoginClientService::getQRCodeKeyFromUrl(
        QStringLiteral("https://elsewhere.example/p?k=abc123")));
    EXPECT_FALSE(UQLoginClientService::getQRCodeKeyFromUrl(QString()));
    qunsetenv("ZOZURU_SERVER");
}

} // namespace uqloginclientservicelocaltest
