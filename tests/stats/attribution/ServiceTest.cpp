// The attribution client against the store server's attribution service: a report accepted
// once and never sent again, each reply of the error table with its step, the sixteen fields
// in wire order with form B's fixed values, the head's length in UTF-8 bytes, the three
// addresses, and the envelopes the service refuses.

#include "src/app/QVCpaDelegate.h"
#include "src/app/ShellManagers.h"
#include "src/stats/attribution/AttributionShellManagers.h"
#include "src/stats/attribution/ClientCpaHead.h"
#include "src/stats/attribution/ClientCpaInfo.h"
#include "src/stats/attribution/ClientRequestModel.h"
#include "src/stats/attribution/QVCPAClientService.h"
#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPAInfoKeys.h"
#include "src/stats/attribution/QVCPANetworkUtil.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>

namespace servicetest {

namespace {

constexpr int kWaitMs = 20000;

// What the client told its delegate.
class Recorder : public QVCpaDelegate {
public:
    void cpaDidSuccess() override { ++successes; }
    void cpaDidError(const QString& error, qint64 errorType) override {
        errors.append({error, errorType});
    }
    int calls() const { return successes + static_cast<int>(errors.size()); }

    int successes = 0;
    QList<QPair<QString, qint64>> errors;
};

bool finished() {
    return platform::UserDefaults::standard().boolForKey(QVCPAClientService::kFinishedKey);
}

class AttributionService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        platform::UserDefaults::standard().setBool(false, QVCPAClientService::kFinishedKey);
        QVCPAUtilManager::sharedManager().takeSnapshot();
        ASSERT_NE(QVCPAClientService::sharedService(), nullptr);
        QVCPAClientService::sharedService()->setDevelopType(0);
    }

    // Registers with form B and waits for the delegate's one call.
    void registerAndWait(Recorder& recorder, const QString& activeCity = QString(),
                         const QString& subunionId = QStringLiteral("iPhone")) {
        QVCPAClientService::sharedService()->registerCpaWithUnionId(
            QVCPAScheme::shared().affiliateId(), subunionId, "apple", "DEVICE-1", activeCity,
            &recorder);
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls() > 0; }, kWaitMs));
    }

    QVariantMap attribution() const { return server.hook("GET", "/attribution").json; }
    QVariantList installs() const { return attribution().value("installs").toList(); }
    QVariantList envelopes() const { return attribution().value("envelopes").toList(); }

    void queueReply(const char* function, int status, const QByteArray& body, bool drop = false) {
        ASSERT_TRUE(server
                        .hook("POST", "/attribution/replies",
                              {{"function", function},
                               {"status", QString::number(status)},
                               {"body", QString::fromUtf8(body)},
                               {"drop", drop ? "1" : "0"}})
                        .ok());
    }

    testsupport::StoreServer server;
};

QList<QPair<QString, QString>> formFields(const QString& form) {
    QList<QPair<QString, QString>> fields;
    for (const QString& field : form.split(u'&')) {
        const qsizetype equals = field.indexOf(u'=');
        fields.append({field.left(equals), QString::fromUtf8(QByteArray::fromPercentEncoding(
                                               field.mid(equals + 1).toUtf8()))});
    }
    return fields;
}

} // namespace

TEST_F(AttributionService, AnAcceptedReportIsTheLastOne) {
    Recorder recorder;
    registerAndWait(recorder);
    EXPECT_EQ(recorder.successes, 1);
    EXPECT_TRUE(recorder.errors.isEmpty());
    EXPECT_TRUE(finished());
    EXPECT_EQ(QVCPAClientService::sharedService(), nullptr);

    const QVariantList kept = installs();
    ASSERT_EQ(kept.size(), 1);
    const QVariantMap install = kept.front().toMap();
    EXPECT_EQ(install.value("service").toString(), "production");
    // The deciphered information is what the client builds for this device.
    const auto info = platform::Json::parseObject(install.value("info").toString().toUtf8()).value;
    EXPECT_EQ(info.size(), QVCPAInfoKeys::keys().size());
    const ClientCpaInfo expected(QVCPAScheme::shared().affiliateId(), "iPhone", "apple",
                                 info.value("ticket").toString(), "DEVICE-1", QString());
    QVariantMap expectedValues = expected.dictionary();
    // Values read at each call of the system (free disk, frequencies) may move in between.
    for (const char* moving : {"freeDiskSpace", "cpuFrequency"}) {
        expectedValues.remove(moving);
    }
    for (auto it = expectedValues.constBegin(); it != expectedValues.constEnd(); ++it) {
        EXPECT_EQ(info.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(info.value("uuid").toString(), QVCPAScheme::shared().clientToken());
    EXPECT_EQ(info.value("macId").toString(), "");
    EXPECT_EQ(info.value("adInfo").toString(), "");
    EXPECT_EQ(info.value("deviceId").toString(), "DEVICE-1");
    EXPECT_FALSE(info.value("ticket").toString().isEmpty());

    // The next launch sends nothing, through the shell's hook as well.
    const int sent = static_cast<int>(envelopes().size());
    ShellManagers::install(std::make_shared<AttributionShellManagers>());
    Recorder later;
    ShellManagers::shared().registerCpaWithUnionId(QVCPAScheme::shared().affiliateId(), "iPhone",
                                                   "apple", "DEVICE-1", QString(), &later);
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(later.calls(), 0);
    EXPECT_EQ(envelopes().size(), sent);
    ShellManagers::install(nullptr);
}

TEST_F(AttributionService, EachReplyOfTheErrorTableWithItsStep) {
    const struct {
        const char* name;
        const char* function;
        int status;
        QByteArray body;
        bool drop;
        qint64 step;
        QString inDescription;
    } cases[] = {
        {"ticket without ticket", "newCpaTalk", 200, R"({"code":"0"})", false, 0, "Ticket为空"},
        {"empty ticket", "newCpaTalk", 200, R"({"code":"0","ticket":""})", false, 0,
         R"(请求失败: {"code":"0","ticket":""})"},
        {"ticket that is no text", "newCpaTalk", 200, R"({"code":"0","ticket":5})", false, 0,
         "请求失败: "},
        {"code 1", "newCpaTalk", 200, R"({"code":"1","message":"no"})", false, 0,
         R"({"code":"1","message":"no"})"},
        {"numeric code", "newCpaTalk", 200, R"({"code":0,"ticket":"t"})", false, 0, "请求失败: "},
        {"status 500", "newCpaTalk", 500, "", false, 0, "请求失败: internal server error (500)"},
        {"not JSON", "newCpaTalk", 200, "<html>", false, 0, "请求失败: 服务端返回数据错误"},
        {"an array", "newCpaTalk", 200, "[]", false, 0, "服务端返回数据错误"},
        {"connection closed", "newCpaTalk", 200, "", true, 0, "服务器无响应"},
        {"report refused", "newCpa", 200, R"({"code":"9"})", false, 1, R"({"code":"9"})"},
        {"report status 502", "newCpa", 502, "bad", false, 1, "(502)"},
        {"report lost", "newCpa", 200, "", true, 1, "服务器无响应"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.hook("DELETE", "/attribution").ok());
        queueReply(c.function, c.status, c.body, c.drop);
        // The network stack sends a request again, a few times, when its connection closes
        // before any answer: every attempt is lost (the queue is emptied before each case).
        for (int again = 0; c.drop && again < 5; ++again) {
            queueReply(c.function, c.status, c.body, c.drop);
        }
        Recorder recorder;
        registerAndWait(recorder);
        testsupport::waitUntil([] { return false; }, 50); // no second call follows
        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_EQ(recorder.successes, 0);
        EXPECT_EQ(recorder.errors.front().second, c.step);
        EXPECT_TRUE(recorder.errors.front().first.contains(c.inDescription))
            << recorder.errors.front().first.toStdString();
        EXPECT_FALSE(finished());
        ASSERT_NE(QVCPAClientService::sharedService(), nullptr);
        // A report lost after the service kept it counts on the server's side, once.
        EXPECT_EQ(installs().size(), c.drop && c.step == 1 ? 1 : 0);
    }
}

TEST_F(AttributionService, NothingIsSentWithoutTheAttributionValues) {
    const struct {
        const char* name;
        QString unionId;
        QString subunionId;
        QString partner;
    } cases[] = {
        {"no sub-union id", QVCPAScheme::shared().affiliateId(), "", "apple"},
        {"no union id", QString(), "iPad", "apple"},
        {"no partner", QVCPAScheme::shared().affiliateId(), "iPad", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        QVCPAClientService::sharedService()->registerCpaWithUnionId(
            c.unionId, c.subunionId, c.partner, "DEVICE-1", QString(), &recorder);
        testsupport::waitUntil([] { return false; }, 200);
        EXPECT_EQ(recorder.calls(), 0);
    }
    EXPECT_TRUE(envelopes().isEmpty());
}

TEST_F(AttributionService, EnvelopesInWireOrderWithFormBsFixedValues) {
    Recorder recorder;
    registerAndWait(recorder, QStringLiteral("中"));
    ASSERT_EQ(recorder.successes, 1);
    const QVariantList sent = envelopes();
    ASSERT_EQ(sent.size(), 2);
    const QStringList wireOrder{"adid",          "body",      "build",   "client",
                                "clientVersion", "d_brand",   "d_model", "networkType",
                                "openudid",      "osVersion", "partner", "screen",
                                "sign",          "st",        "sv",      "uuid"};
    for (const QVariant& envelope : sent) {
        const auto fields = formFields(envelope.toMap().value("form").toString());
        QStringList names;
        QVariantMap values;
        for (const auto& [name, value] : fields) {
            names.append(name);
            values.insert(name, value);
        }
        EXPECT_EQ(names, wireOrder);
        EXPECT_EQ(values.value("client").toString(), "cpasdk");
        EXPECT_EQ(values.value("build").toString(), "30000");
        EXPECT_EQ(values.value("clientVersion").toString(), "1.5.0");
        EXPECT_EQ(values.value("uuid").toString(), QVCPAScheme::shared().clientToken());
        EXPECT_EQ(values.value("openudid").toString(),
                  QVCPAUtilManager::sharedManager().openUDID());
        EXPECT_EQ(values.value("screen").toString(), "750*1334");
        EXPECT_EQ(values.value("partner").toString(), "apple");
        EXPECT_EQ(values.value("st").toString().size(), 13);
    }
    EXPECT_EQ(formFields(sent.front().toMap().value("form").toString())[1].second, "{}");

    // The head counts the information's UTF-8 bytes: "中" is three of them.
    const QVariantMap install = installs().front().toMap();
    const QString info = install.value("info").toString();
    const auto head = platform::Json::parseObject(install.value("head").toString().toUtf8()).value;
    EXPECT_EQ(head.value("contentLength").toString().toLongLong(), info.toUtf8().size());
    EXPECT_EQ(info.toUtf8().size(), info.size() + 2);
    EXPECT_EQ(head.value("sdkVersion").toString(), "1.5.0");
    EXPECT_EQ(head.keys(), (QStringList{"contentLength", "cryptId", "partion", "sdkVersion"}));
    EXPECT_GE(install.value("partion").toInt(), 0);
    EXPECT_LE(install.value("partion").toInt(), 9);
    EXPECT_LE(install.value("cryptId").toInt(), 4);
}

TEST_F(AttributionService, TheThreeAddresses) {
    const QString root = ServerAddresses::root();
    const QString token = QVCPAScheme::shared().clientToken();
    EXPECT_EQ(QVCPANetworkUtil::urlStringWithDevelopType(0, "newCpa"),
              root + "/cpa-gateway/client.action?functionId=newCpa");
    EXPECT_EQ(QVCPANetworkUtil::urlStringWithDevelopType(7, "newCpa"),
              root + "/cpa-gateway/client.action?functionId=newCpa");
    EXPECT_EQ(QVCPANetworkUtil::urlStringWithDevelopType(1, "newCpaTalk"),
              root + "/cpa-test/client.action?functionId=newCpaTalk");
    EXPECT_EQ(QVCPANetworkUtil::urlStringWithDevelopType(2, "newCpaTalk"),
              root + "/cpa-beta/newCpaTalk?uuid=" + token);

    const struct {
        qint64 developType;
        const char* service;
    } services[] = {{2, "beta"}, {1, "test"}};
    for (const auto& s : services) {
        SCOPED_TRACE(s.service);
        ASSERT_TRUE(server.hook("DELETE", "/attribution").ok());
        platform::UserDefaults::standard().setBool(false, QVCPAClientService::kFinishedKey);
        QVCPAClientService::sharedService()->setDevelopType(s.developType);
        Recorder recorder;
        registerAndWait(recorder);
        EXPECT_EQ(recorder.successes, 1);
        ASSERT_EQ(installs().size(), 1);
        EXPECT_EQ(installs().front().toMap().value("service").toString(), s.service);
    }
}

TEST_F(AttributionService, TheServiceRefusesBrokenEnvelopes) {
    // A valid ticket first, by hand.
    ClientRequestModel ticketEnvelope =
        ClientRequestModel::formB("newCpaTalk", "apple", "{}", "DEVICE-1", QString());
    const auto ticketForm = ticketEnvelope.toDictionary();
    ASSERT_TRUE(ticketForm.has_value());
    const QString ticketUrl = QVCPANetworkUtil::urlStringWithDevelopType(0, "newCpaTalk");
    const auto [ticketReply, ticketError] = QVCPANetworkUtil::postAndWait(ticketUrl, *ticketForm);
    ASSERT_FALSE(ticketError.has_value());
    const QString ticket = ticketReply->value("ticket").toString();

    // A report body for that ticket, with the head saying `length` (-1: the true length).
    const auto reportBody = [&](qint64 length, const QStringList& dropKeys = {}) {
        ClientCpaInfo info(QVCPAScheme::shared().affiliateId(), "iPhone", "apple", ticket,
                           "DEVICE-1", QString());
        QVariantMap values = info.dictionary();
        for (const QString& key : dropKeys) {
            values.remove(key);
        }
        const QString json = *QVCPAUtil::jsonFromDictionary(values);
        const QString head =
            *ClientCpaHead(3, 2, length < 0 ? json.toUtf8().size() : length).toJSON();
        return *QVCPAUtil::jsonFromDictionary(
            QVariantMap{{"head", QVCPACryptManager::cryptWithPartion(0, 0, head, true)},
                        {"info", QVCPACryptManager::cryptWithPartion(3, 2, json, true)}});
    };
    const QString reportUrl = QVCPANetworkUtil::urlStringWithDevelopType(0, "newCpa");
    const auto reportForm = [&](const QString& body) {
        ClientRequestModel envelope =
            ClientRequestModel::formB("newCpa", "apple", body, "DEVICE-1", QString());
        return *envelope.toDictionary();
    };
    const auto refusal = [&](const QVariantMap& form) {
        const auto [reply, failure] = QVCPANetworkUtil::postAndWait(reportUrl, form);
        return failure ? failure->description : QStringLiteral("accepted");
    };

    QVariantMap wrongSign = reportForm(reportBody(-1));
    wrongSign.insert("sign", QString(32, u'0'));
    QVariantMap changedBody = reportForm(reportBody(-1));
    changedBody.insert("partner", "other"); // not signed: passes the signature
    QVariantMap otherDevice = reportForm(reportBody(-1));
    otherDevice.insert("openudid", "SOMEONE-ELSE");
    QVariantMap missingField = reportForm(reportBody(-1));
    missingField.remove("adid");
    const struct {
        const char* name;
        QVariantMap form;
        const char* expected;
    } cases[] = {
        {"a wrong sign", wrongSign, "1003"},
        {"a signed field changed", otherDevice, "1003"},
        {"a field missing", missingField, "1002"},
        {"a wrong length", reportForm(reportBody(12)), "1006"},
        {"a key missing", reportForm(reportBody(-1, {"imei"})), "1007"},
        {"the right one", changedBody, "accepted"},
        {"the ticket again", reportForm(reportBody(-1)), "1008"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(c.form).contains(QLatin1String(c.expected)))
            << refusal(c.form).toStdString();
    }

    // Fields out of name order, and another agent, by hand.
    const auto post = [&](const QByteArray& body, const QByteArray& agent) {
        platform::HttpRequest request;
        request.method = platform::HttpMethod::Post;
        request.url = QUrl(ticketUrl);
        request.body = platform::RawBody{body, QVCPANetworkUtil::kContentType};
        request.headers.set("User-Agent", agent);
        return platform::HttpClient::shared().sendAndWait(request).bodyText();
    };
    const QByteArray ordered = QVCPANetworkUtil::formBody(*ticketEnvelope.toDictionary());
    QList<QByteArray> swapped = ordered.split('&');
    std::swap(swapped[0], swapped[1]);
    EXPECT_TRUE(post(swapped.join('&'), QVCPANetworkUtil::kUserAgent).contains("1002"));
    EXPECT_TRUE(post(ordered, "curl/8").contains("1001"));
    EXPECT_TRUE(post(ordered, QVCPANetworkUtil::kUserAgent).contains("\"ticket\""));
}

TEST_F(AttributionService, TheServicesOwnErrors) {
    const struct {
        qint64 type;
        qint64 code;
        const char* description;
    } cases[] = {{0, -102, "RSA签名出错"},
                 {1, -103, "CPA信息JSON序列化失败"},
                 {2, -104, "Ticket为空"},
                 {9, -102, "RSA签名出错"}};
    for (const auto& c : cases) {
        const QVCPAError error = QVCPAClientService::errorWithErroType(c.type);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description, QString::fromUtf8(c.description));
        EXPECT_EQ(error.domain, "com.QV.QVCPA.error.domain");
    }
}

// A delegate that goes before the outcome arrives hears nothing, and nothing breaks.
TEST_F(AttributionService, ADelegateThatHasGoneIsNotCalled) {
    class ObjectRecorder : public QObject, public Recorder {};
    queueReply("newCpaTalk", 200, R"({"code":"1"})");
    auto recorder = std::make_unique<ObjectRecorder>();
    QVCPAClientService::sharedService()->registerCpaWithUnionId(QVCPAScheme::shared().affiliateId(),
                                                                "iPhone", "apple", "DEVICE-1",
                                                                QString(), recorder.get());
    recorder.reset();
    const auto calls = [&] {
        int count = 0;
        for (const QVariant& entry : server.requestLog()) {
            count += entry.toMap().value("path").toString() == u"/cpa-gateway/client.action";
        }
        return count;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls() == 1; }, kWaitMs));
    testsupport::waitUntil([] { return false; }, 200);
    // A success with nobody to hear it leaves the install to be reported again.
    auto second = std::make_unique<ObjectRecorder>();
    QVCPAClientService::sharedService()->registerCpaWithUnionId(QVCPAScheme::shared().affiliateId(),
                                                                "iPhone", "apple", "DEVICE-1",
                                                                QString(), second.get());
    second.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls() == 3; }, kWaitMs));
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(finished());
}

TEST(AttributionTransport, FormBodyEncoding) {
    const QVariantMap parameters{{"b", "a b&c=d+e/f?g:h,i;j!k@l#m$n(o)p'q*r[s]t.u~v-w_x中"},
                                 {"a[1].x", "1"},
                                 {"empty", ""},
                                 {"none", QVariant()}};
    EXPECT_EQ(
        QVCPANetworkUtil::formBody(parameters),
        "a[1].x=1&b=a%20b%26c%3Dd%2Be%2Ff%3Fg:h%2Ci%3Bj%21k%40l%23m%24n%28o%29p%27q%2Ar%5Bs%5D"
        "t.u~v-w_x%E4%B8%AD&empty=&none");
}

} // namespace servicetest
