/*
 * Sends HTTP requests to one store server shared by a whole test suite and turns each reply into a
 * plain Answer, so tests compare fields instead of handling transport results. The gateway and
 * community helpers build a path or form from fields and end in get or post, which use a fresh
 * client per call and hand the result to answerOf. The server is created before a suite's first
 * test and destroyed after its last, so requests work only in between. SetUp clears the request
 * log but resets nothing else.
 */
#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QUrl>

#include <httplib.h>

namespace storeservertest {

namespace {

// A transport failure leaves the Answer at its defaults, so status 0 tells it from an HTTP reply,
// error statuses included.
Answer answerOf(const httplib::Result& result) {
    Answer answer;
    if (!result) {
        return answer;
    }
    answer.status = result->status;
    answer.contentType = QByteArray::fromStdString(result->get_header_value("Content-Type"));
    answer.location = QByteArray::fromStdString(result->get_header_value("Location"));
    answer.serverTiming = QByteArray::fromStdString(result->get_header_value("Server-Timing"));
    answer.body = QByteArray::fromStdString(result->body);
    // The header may occur several times in one reply, and get_header_value would give just one of
    // them.
    const auto [first, last] = result->headers.equal_range("Set-Cookie");
    for (auto it = first; it != last; ++it) {
        answer.setCookies.append(QByteArray::fromStdString(it->second));
    }
    // Parsed whatever the Content-Type says, so isJson speaks for the body alone.
    const auto object = platform::Json::parseObject(answer.body);
    answer.isJson = object.ok();
    answer.json = object.value;
    return answer;
}

httplib::Client client(const QUrl& url) {
    httplib::Client client(url.host().toStdString(), url.port());
    // A reply held back for longer than 30 seconds becomes a failed result, thus status 0.
    client.set_read_timeout(30, 0);
    return client;
}

httplib::Headers cookieHeader(const QByteArray& cookie) {
    if (cookie.isEmpty()) {
        return {};
    }
    return {{"Cookie", cookie.toStdString()}};
}

} // namespace

Fields deviceFields(const QString& uuid) {
    return {{QStringLiteral("screen"), QStringLiteral("750*1334")},
            {QStringLiteral("client"), QStringLiteral("iPhone")},
            {QStringLiteral("os"), QStringLiteral("iPhone")},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("osVersion"), QStringLiteral("12.0")},
            {QStringLiteral("clientVersion"), QStringLiteral("1.0.0")},
            {QStringLiteral("appId"), QStringLiteral("1")},
            {QStringLiteral("brand"), QStringLiteral("Apple")},
            {QStringLiteral("model"), QStringLiteral("iPhone 6")},
            {QStringLiteral("jsd"), QStringLiteral("launch-1")}};
}

// Escaping both sides keeps the separators unambiguous: key "a b" with value "1&2" becomes
// "a%20b=1%262".
QByteArray encodeForm(const Fields& fields) {
    QByteArray form;
    for (const auto& [key, value] : fields) {
        if (!form.isEmpty()) {
            form += '&';
        }
        form += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

QVariantMap withValue(QVariantMap body, const char* name, const QVariant& value) {
    // A valid QVariant holding an empty string is still inserted; a default-constructed one
    // removes the entry.
    if (value.isValid()) {
        body.insert(QString::fromLatin1(name), value);
    } else {
        body.remove(QString::fromLatin1(name));
    }
    return body;
}

// Returning the static by reference lets suite set-up fill the pointer and tear-down empty it.
// Suites built on this class in one program use the same slot, one after another.
std::unique_ptr<testsupport::StoreServer>& StoreServerTest::instance() {
    static std::unique_ptr<testsupport::StoreServer> server;
    return server;
}

void StoreServerTest::SetUpTestSuite() {
    instance() = std::make_unique<testsupport::StoreServer>();
}

void StoreServerTest::TearDownTestSuite() {
    instance().reset();
}

testsupport::StoreServer& StoreServerTest::server() {
    return *instance();
}

void StoreServerTest::SetUp() {
    ASSERT_TRUE(instance() && instance()->isRunning()) << instance()->startError().toStdString();
    del("/__test/requests");
}

Answer StoreServerTest::get(const QByteArray& pathAndQuery, const QByteArray& cookie) {
    return answerOf(
        client(server().httpUrl()).Get(pathAndQuery.toStdString(), cookieHeader(cookie)));
}

Answer StoreServerTest::post(const QByteArray& path, const QByteArray& body,
                             const QByteArray& cookie, const char* contentType) {
    return answerOf(
        client(server().httpUrl())
            .Post(path.toStdString(), cookieHeader(cookie), body.toStdString(), contentType));
}

Answer StoreServerTest::del(const QByteArray& path) {
    return answerOf(client(server().httpUrl()).Delete(path.toStdString()));
}

// The id goes into the query unescaped, so it must not contain characters such as '&' or '#'.
Answer StoreServerTest::postFunction(const QString& functionId, const Fields& fields,
                                     const QByteArray& cookie) {
    return post("/client.action?functionId=" + functionId.toUtf8(), encodeForm(fields), cookie);
}

Answer StoreServerTest::getFunction(const QString& functionId, const Fields& fields,
                                    const QByteArray& cookie) {
    return get("/client.action?functionId=" + functionId.toUtf8() + '&' + encodeForm(fields),
               cookie);
}

Answer StoreServerTest::getFunctionBody(const QString& functionId, const QVariantMap& body,
                                        const QByteArray& cookie) {
    Fields fields = deviceFields();
    // The JSON stays unescaped here because encodeForm escapes it later; doing both would escape
    // it twice.
    fields.append(
        {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
    return getFunction(functionId, fields, cookie);
}

Answer StoreServerTest::getCommunity(const QString& path, const Fields& fields,
                                     const QByteArray& cookie) {
    return get("/community" + path.toUtf8() + '?' + encodeForm(fields), cookie);
}

QByteArray StoreServerTest::signIn(const QString& userName) {
    return server().signIn(userName);
}

QByteArray StoreServerTest::cookieNamed(const Answer& answer, const QByteArray& name) {
    for (const QByteArray& header : answer.setCookies) {
        const QByteArray pair = header.split(';').front().trimmed();
        // Including '=' keeps a name from matching a longer one: "id" finds "id=7" in "id=7;
        // Path=/" but not in "idx=7".
        if (pair.startsWith(QByteArray(name + '='))) {
            return pair;
        }
    }
    return {};
}

} // namespace storeservertest
