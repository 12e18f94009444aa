/*
 * Pins down what a request turns into before it is sent: the form encoding, the place of form
 * fields for each method, multipart bodies, and header lookup without regard to case. No server
 * runs here; readBack only borrows the loopback server's multipart reader, which spares the cases
 * from spelling out the generated boundary. The body is built when encodeBody is called, so one
 * request can be changed and encoded again, and an unreadable file shows only then, as an empty
 * optional with an error text.
 */
#include "platform/net/HttpRequest.h"

#include "tests/support/LoopbackHttpServer.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace httprequesttest {

using platform::HttpHeaders;
using platform::HttpMethod;
using platform::HttpRequest;
using Server = testsupport::LoopbackHttpServer;

namespace {

// Reads an encoded multipart body back with the test server's reader.
std::vector<Server::Part> readBack(const platform::EncodedBody& body) {
    Server::Request request;
    request.headers.append({"Content-Type", body.contentType});
    request.body = body.data;
    return request.multipartParts();
}

} // namespace

// Fields keep their order and their duplicates, an empty value still writes its equals sign, and a
// space becomes %20 rather than a plus. Other text is escaped byte by byte from its UTF-8 form: 书
// is E4 B9 A6, hence %E4%B9%A6.
TEST(HttpRequest, FormEncodingEscapesEverythingButUnreservedBytes) {
    struct Case {
        QList<QPair<QString, QString>> fields;
        QByteArray encoded;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"a", ""}}, "a="},
        {{{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
        {{{"q", "a b+c&d=e"}}, "q=a%20b%2Bc%26d%3De"},
        {{{"k~-._", "*/?#%"}}, "k~-._=%2A%2F%3F%23%25"},
        {{{"名", "书"}}, "%E5%90%8D=%E4%B9%A6"},
        {{{"dup", "1"}, {"dup", "2"}}, "dup=1&dup=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded.toStdString());
        EXPECT_EQ(HttpRequest::encodeForm(c.fields), c.encoded);
    }
}

TEST(HttpRequest, FormFieldsGoToTheQueryForGetAndHeadAndToTheBodyOtherwise) {
    struct Case {
        HttpMethod method;
        QString url;
        QString effectiveUrl;
        QByteArray body;
    };
    // For GET and HEAD the field joins a query that is already there with an ampersand, and the
    // body stays empty without a content type. For POST and PUT the URL stays as given, its query
    // included.
    const Case cases[] = {
        {HttpMethod::Get, "https://h/p", "https://h/p?x=1%202", ""},
        {HttpMethod::Get, "https://h/p?a=b", "https://h/p?a=b&x=1%202", ""},
        {HttpMethod::Head, "https://h/p", "https://h/p?x=1%202", ""},
        {HttpMethod::Post, "https://h/p?a=b", "https://h/p?a=b", "x=1%202"},
        {HttpMethod::Put, "https://h/p", "https://h/p", "x=1%202"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectiveUrl.toStdString());
        HttpRequest request(QUrl(c.url), c.method);
        request.addFormField("x", "1 2");
        // FullyEncoded is needed because QUrl's default string form shows %20 as a plain space,
        // which would hide the escaping.
        EXPECT_EQ(request.effectiveUrl().toString(QUrl::FullyEncoded), c.effectiveUrl);
        // A request without a body still yields a value, with empty data; the empty optional
        // stands for a failure.
        const auto body = request.encodeBody();
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(body->data, c.body);
        EXPECT_EQ(body->contentType, c.body.isEmpty()
                                         ? QByteArray()
                                         : "application/x-www-form-urlencoded; charset=utf-8");
    }
}

TEST(HttpRequest, BodyHelpersSwitchTheBodyKind) {
    HttpRequest request(QUrl("https://h/p"), HttpMethod::Post);
    request.setRawBody("raw", "text/plain");
    request.addFormField("a", "1");
    EXPECT_EQ(request.encodeBody()->data, "a=1");
    request.addMultipartField("b", "2");
    EXPECT_TRUE(request.encodeBody()->contentType.startsWith("multipart/form-data"));
    // One part and not two: switching to multipart dropped the form field a.
    EXPECT_EQ(readBack(*request.encodeBody()).size(), 1u);
    request.setRawBody("{}", "application/json");
    EXPECT_EQ(request.encodeBody()->data, "{}");
    EXPECT_EQ(request.encodeBody()->contentType, "application/json");
}

TEST(HttpRequest, MultipartNamesCannotBreakOutOfTheirHeader) {
    HttpRequest request(QUrl("https://h/p"), HttpMethod::Post);
    // The quote would end the quoted value and the CRLF would end the header line, so they are
    // written as %22, %0D and %0A. The reader gives them back still escaped. The empty type
    // becomes application/octet-stream.
    request.addMultipartData("evil\"name", "a\r\nX-Injected: 1\".txt", {}, "data");
    const auto body = request.encodeBody();
    ASSERT_TRUE(body.has_value());
    EXPECT_FALSE(body->data.contains("\r\nX-Injected"));
    const auto parts = readBack(*body);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "evil%22name");
    EXPECT_EQ(parts[0].fileName, "a%0D%0AX-Injected: 1%22.txt");
    EXPECT_EQ(parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(parts[0].data, "data");
}

TEST(HttpRequest, MultipartBoundaryNeverOccursInTheContent) {
    HttpRequest request(QUrl("https://h/p"), HttpMethod::Post);
    request.addMultipartData("f", "f.bin", "application/octet-stream", "--zozuru-\r\n--");
    const auto body = request.encodeBody();
    ASSERT_TRUE(body.has_value());
    // Takes all that follows the equals sign, so the boundary has to be the last parameter and
    // stand without quotes.
    const QByteArray boundary = body->contentType.mid(body->contentType.indexOf("=") + 1);
    EXPECT_EQ(body->data.count(QByteArray("--" + boundary)), 2); // one opening, one closing
    EXPECT_TRUE(body->data.endsWith(QByteArray("--" + boundary + "--\r\n")));
}

TEST(HttpRequest, MultipartFileIsReadWhenEncodedAndAMissingOneIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    HttpRequest request(QUrl("https://h/p"), HttpMethod::Post);
    request.addMultipartFile("file", path, "notes.txt", "text/plain");

    QString error;
    // The request accepted a path with no file behind it; the failure comes with the encoding and
    // is not remembered, since the same request encodes once the file exists.
    EXPECT_FALSE(request.encodeBody(&error).has_value());
    EXPECT_TRUE(error.contains(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("my notes");
    // Closing flushes QFile's buffer, so the bytes are on disk before the next encoding reads
    // them.
    file.close();
    const auto parts = readBack(*request.encodeBody());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].data, "my notes");
    EXPECT_EQ(parts[0].fileName, "notes.txt");
}

TEST(HttpHeaders, NamesCompareWithoutCase) {
    HttpHeaders headers{{"Content-Type", "text/html"}, {"Set-Cookie", "a=1"}};
    headers.add("set-cookie", "b=2");
    // Replaces the entry written as Content-Type, so one value is left, while add above keeps both
    // cookies in their order.
    headers.set("content-type", "application/json");

    EXPECT_EQ(headers.value("CONTENT-TYPE"), QByteArray("application/json"));
    EXPECT_EQ(headers.values("Content-Type").size(), 1);
    EXPECT_EQ(headers.values("SET-COOKIE"), (QList<QByteArray>{"a=1", "b=2"}));
    EXPECT_FALSE(headers.value("X-Missing").has_value());
    EXPECT_EQ(headers.valueOr("X-Missing", "fallback"), "fallback");

    // Takes out both cookies at once: three entries go down to one.
    headers.remove("Set-cookie");
    EXPECT_FALSE(headers.contains("set-cookie"));
    EXPECT_EQ(headers.size(), 1);
}

} // namespace httprequesttest
