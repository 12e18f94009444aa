// The store server's microblog: what its authorisation page and token exchange refuse (an
// unknown app, a wrong password, a wrong secret, another redirect, a spent code), and what
// its status calls refuse (no token, no status, a picture address that is no web address, an
// upload without picture).

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace microblogapitest {

using namespace storeservertest;

namespace {

// The two authorisation page addresses in the login test spell these digits out by hand, so a
// change here has to be made there as well.
constexpr char kAppKey[] = "3187465920";
constexpr char kSecret[] = "5f8ca5b5d53110d3d69096f78f58c798";
constexpr char kRedirect[] = "https://app.test/microblog/";

// The helpers chain into one login: the form fields are posted to the authorisation page, the code
// is read from the redirect, and the code is exchanged for a token. All of them are static and
// keep nothing between calls, so a test can break one link and leave the others good.
class MicroblogApiTest : public StoreServerTest {
protected:
    // Only the action and the password vary. The remaining fields stay the same in every post, so
    // a different answer can be put down to those two.
    static Fields authorizeFields(const QString& action, const QString& password) {
        return {{QStringLiteral("client_id"), QString::fromLatin1(kAppKey)},
                {QStringLiteral("redirect_uri"), QString::fromLatin1(kRedirect)},
                {QStringLiteral("state"), QStringLiteral("st")},
                {QStringLiteral("userId"), QStringLiteral("book_lover")},
                {QStringLiteral("passwd"), password},
                {QStringLiteral("action"), action}};
    }
    // Logs in afresh on each call and reads the code from the query of the redirect address, not
    // from a body. If the login fails, there is no code in that query and the result is an empty
    // string, which the caller's own checks then trip over.
    static QString code() {
        const Answer allowed =
            post("/oauth2/authorize",
                 encodeForm(authorizeFields(QStringLiteral("allow"), QStringLiteral("lover456"))));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would
        // not compile in a function that returns a string.
        EXPECT_EQ(allowed.status, 302);
        return QUrlQuery(QUrl(QString::fromUtf8(allowed.location)))
            .queryItemValue(QStringLiteral("code"));
    }
    // The default arguments make up the good exchange, so a test names just the part it wants
    // refused.
    static Answer exchange(const QString& code,
                           const QString& secret = QString::fromLatin1(kSecret),
                           const QString& redirect = QString::fromLatin1(kRedirect)) {
        return post(
            "/oauth2/access_token",
            encodeForm({{QStringLiteral("client_id"), QString::fromLatin1(kAppKey)},
                        {QStringLiteral("client_secret"), secret},
                        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                        {QStringLiteral("code"), code},
                        {QStringLiteral("redirect_uri"), redirect}}));
    }
    // A missing field reads as 0, so an answer without an error cannot match one of the non-zero
    // codes the tests expect.
    static int errorCode(const Answer& answer) {
        return answer.json.value(QStringLiteral("error_code")).toInt();
    }
};

} // namespace

TEST_F(MicroblogApiTest, TheLoginRefusesUnknownAppsWrongPasswordsAndForeignCodes) {
    // The page of an unknown app, or with a redirect that is no web address.
    EXPECT_EQ(get("/oauth2/authorize?client_id=1&redirect_uri=https%3A%2F%2Fa.test%2F").status,
              400);
    EXPECT_EQ(get("/oauth2/authorize?client_id=3187465920&redirect_uri=file%3A%2F%2F%2Fetc").status,
              400);
    // The redirect is percent-encoded, since its colon and slashes stand inside a query value.
    const Answer page = get("/oauth2/authorize?client_id=3187465920&redirect_uri=" +
                            QUrl::toPercentEncoding(QString::fromLatin1(kRedirect)) + "&state=st");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(QString::fromUtf8(page.body).contains(QStringLiteral("weibo_reader")));

    // A wrong password shows the form again; deny goes back refused, with the state.
    const Answer wrong =
        post("/oauth2/authorize",
             encodeForm(authorizeFields(QStringLiteral("allow"), QStringLiteral("nope"))));
    EXPECT_EQ(wrong.status, 401);
    // Without a location the browser stays on the form and nothing reaches the app's redirect
    // address.
    EXPECT_TRUE(wrong.location.isEmpty());
    // The password is the right one, so the refusal below comes from the action alone.
    const Answer denied =
        post("/oauth2/authorize",
             encodeForm(authorizeFields(QStringLiteral("deny"), QStringLiteral("lover456"))));
    ASSERT_EQ(denied.status, 302);
    const QUrlQuery refusal(QUrl(QString::fromUtf8(denied.location)));
    EXPECT_EQ(refusal.queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));
    EXPECT_EQ(refusal.queryItemValue(QStringLiteral("state")), QStringLiteral("st"));
    EXPECT_TRUE(refusal.queryItemValue(QStringLiteral("code")).isEmpty());

    // The exchange: a wrong secret, another redirect (which spends the code), a spent code.
    const struct {
        const char* name;
        QString code;
        QString secret;
        QString redirect;
        int error;
    } cases[] = {
        {"wrong secret", code(), QStringLiteral("0"), QString::fromLatin1(kRedirect), 21301},
        {"another redirect", code(), QString::fromLatin1(kSecret),
         QStringLiteral("https://other.test/"), 21322},
        {"made-up code", QStringLiteral("abc"), QString::fromLatin1(kSecret),
         QString::fromLatin1(kRedirect), 21325},
    };
    // The codes in the first two rows were fetched while the table was being built, one login per
    // row. The first refusal therefore cannot use up the code that the second row needs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = exchange(c.code, c.secret, c.redirect);
        EXPECT_GE(answer.status, 400);
        EXPECT_EQ(errorCode(answer), c.error);
        // An error code is not enough: the refusal must not hand out a token beside it.
        EXPECT_FALSE(answer.json.contains(QStringLiteral("access_token")));
    }
    // Kept in a variable because the very same code is sent twice. The second exchange differs
    // from the granted one in nothing but its order.
    const QString once = code();
    const Answer granted = exchange(once);
    ASSERT_EQ(granted.status, 200);
    EXPECT_EQ(granted.json.value(QStringLiteral("uid")).toString(), QStringLiteral("5830271147"));
    EXPECT_EQ(errorCode(exchange(once)), 21325) << "a code is good once";
}

TEST_F(MicroblogApiTest, StatusCallsRefuseWhatTheyCannotPost) {
    const QString token = exchange(code()).json.value(QStringLiteral("access_token")).toString();
    // With an empty token the rows below would be refused for the wrong reason, so the test stops
    // here.
    ASSERT_FALSE(token.isEmpty());
    const struct {
        const char* name;
        QByteArray path;
        Fields fields;
        int error;
    } cases[] = {
        {"no token",
         "/2/statuses/update.json",
         {{QStringLiteral("status"), QStringLiteral("s")}},
         21332},
        {"no status", "/2/statuses/update.json", {{QStringLiteral("access_token"), token}}, 10016},
        {"a file picture address",
         "/2/statuses/upload_url_text.json",
         {{QStringLiteral("access_token"), token},
          {QStringLiteral("status"), QStringLiteral("s")},
          {QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}},
         20007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = post(c.path, encodeForm(c.fields));
        EXPECT_GE(answer.status, 400);
        EXPECT_EQ(errorCode(answer), c.error);
    }
    // An upload without its picture part.
    const QByteArray boundary = "b0undary";
    // The body is put together by hand: two text parts, an empty line between the headers and the
    // value of each, and a last boundary closed by two more dashes. The token and the status are
    // both there, which leaves the picture as the one thing missing.
    const QByteArray body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\n" +
        token.toUtf8() + "\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\ns\r\n--" + boundary + "--\r\n";
    const QByteArray type = "multipart/form-data; boundary=" + boundary;
    // The third argument is the cookie, empty here because the token in the body identifies the
    // caller. The content type is passed as a pointer into type, so that array has to outlive the
    // call.
    const Answer upload = post("/2/statuses/upload.json", body, {}, type.constData());
    EXPECT_EQ(upload.status, 400);
    EXPECT_EQ(errorCode(upload), 10016);
    // Checks the store behind all the refusals above. It reads the whole list, so it holds as long
    // as nothing else has posted a status to this server.
    const Answer kept = get("/__test/microblog/statuses");
    EXPECT_TRUE(kept.json.value(QStringLiteral("statuses")).toList().isEmpty());
}

} // namespace microblogapitest
