// The gateway envelope: every reply is JSON with "code" as text and "message"; input that is
// malformed, incomplete, of the wrong type or too large gets "1".

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QStringList>

namespace storeservertest {
namespace {

class GatewayEnvelopeTest : public StoreServerTest {};

// Returns a copy in the same order without any pair of that name. A name that does not occur gives
// back the full list.
Fields withoutField(const Fields& fields, const QString& name) {
    Fields copy;
    for (const auto& field : fields) {
        if (field.first != name) {
            copy.push_back(field);
        }
    }
    return copy;
}

TEST_F(GatewayEnvelopeTest, PlainFunctionsAnswerByPostAndByGet) {
    // Both ways of calling go through the same checks, so a function that reads its fields from
    // only one of form and query would fail here.
    for (const bool byGet : {false, true}) {
        SCOPED_TRACE(byGet ? "GET" : "POST");
        const Answer switches = byGet ? getFunction(QStringLiteral("switchInfos"), deviceFields())
                                      : postFunction(QStringLiteral("switchInfos"), deviceFields());
        EXPECT_EQ(switches.status, 200);
        EXPECT_TRUE(switches.contentType.startsWith("application/json"));
        EXPECT_EQ(switches.code(), QStringLiteral("0"));
        EXPECT_EQ(switches.json.value(QStringLiteral("message")), QString());
        EXPECT_EQ(switches.json.value(QStringLiteral("switchStatus")).toInt(), 1);

        const Answer kolkol = byGet ? getFunction(QStringLiteral("checkKolkol"), deviceFields())
                                    : postFunction(QStringLiteral("checkKolkol"), deviceFields());
        EXPECT_EQ(kolkol.code(), QStringLiteral("0"));
        EXPECT_EQ(kolkol.json.value(QStringLiteral("show")).toInt(), 1);
    }
    const Answer now = postFunction(QStringLiteral("now"), deviceFields());
    EXPECT_EQ(now.code(), QStringLiteral("0"));
    // A missing or unreadable value converts to 0, so this also proves that the field is there.
    EXPECT_GT(now.json.value(QStringLiteral("timestamp")).toLongLong(), 0);
    // The text changes from call to call, so only its length is held fixed.
    EXPECT_EQ(now.json.value(QStringLiteral("serverTime")).toString().size(), 23);
}

TEST_F(GatewayEnvelopeTest, BadInputGetsParameterError) {
    const Fields device = deviceFields();
    // 300 * 1024 is 307200 bytes of a letter that needs no escaping, so the form is as long on the
    // wire as it is here.
    const QByteArray oversized(300 * 1024, 'a');
    struct Case {
        const char* name;
        QByteArray path;
        QByteArray form;
    };
    const QByteArray checkKolkol = "/client.action?functionId=checkKolkol";
    const QByteArray sessionKey = "/client.action?functionId=sessionKey";
    // checkKolkol succeeds with the device fields alone, as the test above shows, so what a case
    // adds or changes is what gets it refused. The two cases about a body's fields use sessionKey,
    // which needs envelopeKey as text. The broken escape and the bytes that are not UTF-8 are
    // appended by hand, because encodeForm would escape the percent sign and make them valid. The
    // long model replaces the old one, since adding it would test a repeated field instead.
    const std::vector<Case> cases{
        {"body not JSON", checkKolkol, encodeForm(device + Fields{{"body", "{\"a\":"}})},
        {"body an array", checkKolkol, encodeForm(device + Fields{{"body", "[1,2]"}})},
        {"body a string", checkKolkol, encodeForm(device + Fields{{"body", "\"text\""}})},
        {"wrong type", sessionKey, encodeForm(device + Fields{{"body", "{\"envelopeKey\":5}"}})},
        {"required field missing", sessionKey, encodeForm(device + Fields{{"body", "{}"}})},
        {"oversized request", checkKolkol, encodeForm(device) + "&body=" + oversized},
        {"device value too long", checkKolkol,
         encodeForm(withoutField(device, "model") + Fields{{"model", QString(300, u'x')}})},
        {"field given twice", checkKolkol, encodeForm(device + Fields{{"screen", "1*1"}})},
        {"broken escape", checkKolkol, encodeForm(device) + "&body=%7"},
        {"not UTF-8", checkKolkol, encodeForm(device) + "&body=%FF%FE"},
        {"no function id", "/client.action", encodeForm(device)},
        {"function id with a quote", "/client.action?functionId=check%27Kolkol",
         encodeForm(device)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = post(c.path, c.form);
        // Bad input is reported inside the envelope, with HTTP status 200. A client has to read
        // "code" and cannot go by the status.
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.isJson) << answer.body.toStdString();
        EXPECT_EQ(answer.code(), QStringLiteral("1"));
        EXPECT_EQ(answer.json.value(QStringLiteral("message")).toString(),
                  QStringLiteral("Parameter error"));
    }
}

TEST_F(GatewayEnvelopeTest, EachMissingDeviceParameterGetsParameterError) {
    const Fields device = deviceFields();
    // Goes through whatever deviceFields() returns, so a field added there has to be required by
    // the gateway too, or this test fails.
    for (const auto& field : device) {
        SCOPED_TRACE(field.first.toStdString());
        EXPECT_EQ(
            postFunction(QStringLiteral("switchInfos"), withoutField(device, field.first)).code(),
            QStringLiteral("1"));
        // The same field is left out of the query string, where the gateway must miss it just as
        // it does in a form.
        EXPECT_EQ(
            getFunction(QStringLiteral("switchInfos"), withoutField(device, field.first)).code(),
            QStringLiteral("1"));
    }
}

TEST_F(GatewayEnvelopeTest, UnknownFunctionsServicesAndPathsAnswerJsonNotPages) {
    const std::vector<QByteArray> paths{
        "/client.action?functionId=noSuchFunction",
        "/order/client.action?functionId=switchInfos", // known function, other service
        "/nosuchservice/client.action?functionId=switchInfos",
        "/community/no/such/path",
        "/index.html",
    };
    for (const QByteArray& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const Answer answer = post(path, encodeForm(deviceFields()));
        // Unlike bad input, an unknown target shows in the HTTP status as well, and its code is
        // "-1" instead of "1".
        EXPECT_EQ(answer.status, 404);
        EXPECT_TRUE(answer.isJson) << answer.body.toStdString();
        EXPECT_EQ(answer.code(), QStringLiteral("-1"));
        // No angle bracket at all, which rules out an HTML error page wrapped in or added to the
        // JSON.
        EXPECT_FALSE(answer.body.contains("<"));
    }
}

TEST_F(GatewayEnvelopeTest, ValuesArriveDecodedOnce) {
    // "+" and "%2B" must stay apart: a form value is decoded exactly once.
    const QString awkward = QStringLiteral("a&b=c+d%2B e#f'g\"h");
    const Answer answer = postFunction(QStringLiteral("switchInfos"),
                                       deviceFields() + Fields{{QStringLiteral("extra"), awkward}});
    ASSERT_EQ(answer.code(), QStringLiteral("0"));
    // Reads back what the server recorded, since the reply to switchInfos does not repeat its
    // fields.
    const QVariantList log =
        get("/__test/requests").json.value(QStringLiteral("requests")).toList();
    // Only the call above is in the log: reading the log does not add an entry to it.
    ASSERT_EQ(log.size(), 1);
    const QVariantMap fields = log[0].toMap().value(QStringLiteral("fields")).toMap();
    EXPECT_EQ(fields.value(QStringLiteral("extra")).toString(), awkward);
    EXPECT_EQ(fields.value(QStringLiteral("uuid")).toString(), QStringLiteral("device-1"));
}

} // namespace
} // namespace storeservertest
