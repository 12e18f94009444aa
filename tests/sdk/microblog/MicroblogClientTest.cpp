// The microblog client against the store server's microblog: the request a call sends (a form,
// or a multipart form when a parameter is data, the token among the fields), how answers and
// the microblog's errors are read, the callbacks that read URL and parameters back, the
// authorisation test on the clock, and the login's answers (the page's redirect, the "sina…"
// hand-over, a refusal, a foreign state, a closed page) with the code exchanged for the token.

#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/sdk/microblog/MicroblogAuthorizeController.h"
#include "platform/sdk/microblog/MicroblogRequest.h"
#include "platform/sdk/microblog/MicroblogSettings.h"
#include "platform/views/Image.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/support/MicroblogReader.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace microblogclienttest {

namespace {

using platform::MicroblogClient;
using platform::MicroblogError;
using platform::MicroblogRequest;

// Both the status answers' user idstr and the uid a login ends with are compared with this one
// reader.
constexpr const char* kReaderUid = testsupport::MicroblogReader::kUid;
// The login test adds this to the clock reading taken just before the hand-over and expects
// exactly that expiry date.
constexpr qint64 kTokenSeconds = 157679999;

// What a delegate of the client heard.
struct ClientEvents : platform::MicroblogClientDelegate {
    int logIns = 0;
    int logOuts = 0;
    int cancels = 0;
    // Errors are copied in the order they arrive, so a test can wait on the size and then look at
    // an entry by index.
    std::vector<MicroblogError> failures;

    void microblogDidLogIn(MicroblogClient&) override { ++logIns; }
    void microblogDidLogOut(MicroblogClient&) override { ++logOuts; }
    void microblogLogInDidCancel(MicroblogClient&) override { ++cancels; }
    void microblogLogInDidFailWithError(MicroblogClient&, const MicroblogError& error) override {
        failures.push_back(error);
    }
};

// What a delegate of the requests heard, with the URL and parameters read back then.
struct RequestEvents : platform::MicroblogRequestDelegate {
    // The tests drop most request handles at once, so whatever a check needs is copied here while
    // the callback still has the request at hand.
    struct Heard {
        bool finished = false;
        QVariant result;
        MicroblogError error;
        QUrl url;
        QVariantMap params;
    };
    std::vector<Heard> heard;

    void requestDidFinishLoadingWithResult(MicroblogRequest& request,
                                           const QVariant& result) override {
        // The members are filled by position: the finished flag, result, an empty error, then URL
        // and parameters as the request gives them at that moment.
        heard.push_back({true, result, {}, request.url(), request.params()});
    }
    void requestDidFailWithError(MicroblogRequest& request, const MicroblogError& error) override {
        // The mirror of the success case: the result stays an invalid QVariant and the error takes
        // its place.
        heard.push_back({false, {}, error, request.url(), request.params()});
    }
};

// QImage leaves new pixels uninitialised, so the fill makes the bytes the same on each call. The
// size is what the upload test later reads back from the server.
QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return platform::Image(image).pngData();
}

// One server serves the whole suite, while the environment is set again for each test. Statuses
// posted by one test may therefore be visible to the next; the status test counts on being the one
// that posts them.
class MicroblogClientTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { server_ = new testsupport::StoreServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs against a
        // server that did not start.
        ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
        qputenv("ZOZURU_SERVER", server_->httpsUrl().toString().toUtf8());
        qputenv("ZOZURU_CA_CERT", server_->caCertificatePath().toUtf8());
    }

    static QString root() {
        QString text = server_->httpsUrl().toString();
        while (text.endsWith(u'/')) {
            text.chop(1);
        }
        return text;
    }
    static platform::MicroblogSettings settings() {
        return platform::MicroblogSettings::fromDefaults(root());
    }

    // The reader is built anew from the same root and settings the client gets, so both sides
    // agree on app key and redirect address.
    static testsupport::MicroblogReader reader() { return {root(), settings()}; }
    // Gives the address the page would be redirected to once the reader agrees; its query carries
    // the answer for the login that `state` belongs to.
    static QUrl allow(const QString& state) { return reader().allow(state); }
    static QString readerToken() { return reader().token(); }

    // Asks the server itself what it kept, independently of what the client was told. A reply
    // without the "statuses" key reads as an empty list.
    static QVariantList statuses() {
        return server_->hook("GET", QStringLiteral("/microblog/statuses"))
            .json.value(QStringLiteral("statuses"))
            .toList();
    }

    static testsupport::StoreServer* server_;
};

testsupport::StoreServer* MicroblogClientTest::server_ = nullptr;

// A key window with a plain screen at its root, for the login page to go over.
struct Stage {
    // The window has to be key and visible before logIn(), because the login page is presented
    // over the key window's top screen. A Stage is declared ahead of the client, so the client is
    // destroyed first.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    Stage() {
        window->setRootViewController(new platform::ViewController());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
};

} // namespace

TEST(MicroblogRequestBody, TextsGoAsAFormAndDataMakesAMultipartForm) {
    const QUrl url(QStringLiteral("https://microblog.test/2/statuses/upload.json"));
    const QByteArray png = pngOf(4, 3);

    // Texts only: a form with the token first among the fields.
    const auto form = MicroblogRequest::requestWithAccessToken(
        QStringLiteral("T0"), url, QStringLiteral("post"),
        {{QStringLiteral("status"), QStringLiteral("你好 & more")}}, nullptr);
    EXPECT_FALSE(form->isMultipart());
    // The method was given as "post"; the request hands it back in upper case.
    EXPECT_EQ(form->httpMethod(), QStringLiteral("POST"));
    const platform::HttpRequest formRequest = form->httpRequest();
    // This has to be fatal: std::get on another alternative of the variant would throw on the next
    // line.
    ASSERT_TRUE(std::holds_alternative<platform::FormBody>(formRequest.body));
    const auto& fields = std::get<platform::FormBody>(formRequest.body).fields;
    // The order is part of the check, and the text is expected unescaped: "&" and the Chinese
    // characters stand in the fields as they were given.
    const QList<QPair<QString, QString>> expectedFields{
        {QStringLiteral("access_token"), QStringLiteral("T0")},
        {QStringLiteral("status"), QStringLiteral("你好 & more")}};
    EXPECT_EQ(fields, expectedFields);

    // A data parameter: every field a part, the data a PNG file part.
    const auto multipart = MicroblogRequest::requestWithAccessToken(
        QStringLiteral("T1"), url, QStringLiteral("POST"),
        {{QStringLiteral("status"), QStringLiteral("s")}, {QStringLiteral("pic"), png}}, nullptr);
    EXPECT_TRUE(multipart->isMultipart());
    const platform::HttpRequest multipartRequest = multipart->httpRequest();
    ASSERT_TRUE(std::holds_alternative<platform::MultipartBody>(multipartRequest.body));
    const auto& parts = std::get<platform::MultipartBody>(multipartRequest.body).parts;
    // Fatal because the parts are indexed below: the token and the two parameters make three.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, QStringLiteral("access_token"));
    EXPECT_EQ(parts[0].data, QByteArray("T1"));
    // "pic" comes before "status" although it was listed second, since a QVariantMap iterates in
    // key order. The token stays in front of both.
    EXPECT_EQ(parts[1].name, QStringLiteral("pic"));
    // The parameter is named "pic" and its data is a PNG, and the part is expected to carry both
    // in its file name.
    EXPECT_EQ(parts[1].fileName, QStringLiteral("pic.png"));
    EXPECT_EQ(parts[1].contentType, QByteArray("image/png"));
    EXPECT_EQ(parts[1].data, png);
    EXPECT_EQ(parts[2].name, QStringLiteral("status"));
    // The missing file name is what tells a plain text part from a file part.
    EXPECT_TRUE(parts[2].fileName.isEmpty());

    // GET: the fields in the query.
    const auto get = MicroblogRequest::requestWithAccessToken(
        QStringLiteral("T2"), QUrl(QStringLiteral("https://microblog.test/2/users/show.json")),
        QStringLiteral("GET"), {{QStringLiteral("uid"), QStringLiteral("7")}}, nullptr);
    EXPECT_EQ(QUrlQuery(get->httpRequest().effectiveUrl()).queryItemValue(QStringLiteral("uid")),
              QStringLiteral("7"));
}

TEST(MicroblogAnswers, ErrorsAreTheMicroblogsOwnThenHttpThenTransport) {
    const auto response = [](int status, const QByteArray& body) {
        platform::HttpResponse r;
        r.statusCode = status;
        r.body = body;
        return r;
    };
    // Only the transport error is set here, so the case stands for a connection that ended before
    // there was a status or a body.
    platform::HttpResponse dropped;
    dropped.error.kind = platform::TransportError::Kind::ConnectionFailed;
    // For the successful case the domain, code and token flag are fillers, as the loop looks at
    // them only when `ok` is false.
    const struct {
        const char* name;
        platform::HttpResponse response;
        bool ok;
        MicroblogError::Domain domain;
        int code;
        bool tokenError;
    } cases[] = {
        {"a status", response(200, R"({"id":1})"), true, {}, 0, false},
        {"expired token", response(401, R"({"error":"expired_token","error_code":21327})"), false,
         MicroblogError::Domain::Service, 21327, true},
        {"unknown token", response(401, R"({"error":"invalid_access_token","error_code":21332})"),
         false, MicroblogError::Domain::Service, 21332, true},
        {"error object with 200", response(200, R"({"error":"x","error_code":20006})"), false,
         MicroblogError::Domain::Service, 20006, false},
        {"server error page", response(502, "<html>bad gateway</html>"), false,
         MicroblogError::Domain::Http, 502, false},
        {"not JSON", response(200, "hello"), false, MicroblogError::Domain::Reply, 0, false},
        {"no answer", dropped, false, MicroblogError::Domain::Transport,
         int(platform::TransportError::Kind::ConnectionFailed), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a value left by the previous answer cannot satisfy a check.
        QVariant result;
        MicroblogError error;
        EXPECT_EQ(MicroblogRequest::readAnswer(c.response, &result, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(result.toMap().value(QStringLiteral("id")).toLongLong(), 1);
        } else {
            EXPECT_EQ(error.domain, c.domain);
            // What the code means depends on the domain: the microblog's error_code (21327), the
            // HTTP status (502), the transport error's kind as a number, or 0 for a body that is
            // not JSON.
            EXPECT_EQ(error.code, c.code);
            // The microblog's refusal alone does not make a token error: 21327 and 21332 count as
            // one, 20006 does not.
            EXPECT_EQ(error.isTokenError(), c.tokenError);
            EXPECT_FALSE(error.localizedDescription().isEmpty());
        }
    }
}

TEST(MicroblogAuthorisation, ValidWithATokenUntilTheExpiryOnTheClock) {
    // No request is made in this test, so the host can be a made-up one, and the client does
    // without a delegate.
    MicroblogClient client(
        platform::MicroblogSettings::fromDefaults(QStringLiteral("https://m.test")), nullptr);
    EXPECT_FALSE(client.isAuthValid());
    client.setAccessToken(QStringLiteral("T"));
    // Being logged in asks for a token; being validly authorised asks for an unexpired date as
    // well.
    EXPECT_TRUE(client.isLoggedIn());
    EXPECT_FALSE(client.isAuthValid()) << "no expiry date";
    client.setExpirationDate(testsupport::testClock().now().addSecs(60));
    EXPECT_TRUE(client.isAuthValid());
    // The expiry lies 60 seconds ahead and the clock moves by 60 * 1000 milliseconds, so it stands
    // exactly on the expiry, and that moment already counts as expired.
    testsupport::testClock().advance(60 * 1000);
    EXPECT_TRUE(client.isAuthorizeExpired());
    EXPECT_FALSE(client.isAuthValid());
}

TEST(MicroblogSettingsTest, DefaultsAreTheStoreServersAndEachIsASetting) {
    const platform::MicroblogSettings fallback =
        platform::MicroblogSettings::fromDefaults(QStringLiteral("https://127.0.0.1:9"));
    // Only the lengths of the key and the secret are checked, so their values stay out of the
    // test.
    EXPECT_EQ(fallback.appKey.size(), 10);
    EXPECT_EQ(fallback.appSecret.size(), 32);
    // The redirect address is the given root followed by "/microblog/", the final slash included.
    EXPECT_EQ(fallback.redirectURI, QUrl(QStringLiteral("https://127.0.0.1:9/microblog/")));
    EXPECT_EQ(platform::MicroblogSettings::join(fallback.apiHost,
                                                QStringLiteral("/2/statuses/update.json")),
              QUrl(QStringLiteral("https://127.0.0.1:9/2/statuses/update.json")));
}

TEST_F(MicroblogClientTest, StatusCallsAnswerWithURLAndParametersReadBack) {
    const QString token = readerToken();
    ASSERT_FALSE(token.isEmpty());
    const platform::MicroblogSettings s = settings();
    RequestEvents events;
    const QUrl update =
        platform::MicroblogSettings::join(s.apiHost, QStringLiteral("/2/statuses/update.json"));
    const QUrl upload =
        platform::MicroblogSettings::join(s.uploadHost, QStringLiteral("/2/statuses/upload.json"));
    const QVariantMap textOnly{{QStringLiteral("status"), QStringLiteral("只有文字")}};
    const QVariantMap withPicture{{QStringLiteral("status"), QStringLiteral("有图")},
                                  {QStringLiteral("pic"), pngOf(40, 30)}};
    // The handle is a temporary that goes at the end of the statement, so a started request has to
    // live on until it has reported. The delegate must outlive it, which is why `events` is
    // declared before any request.
    MicroblogRequest::requestWithAccessToken(token, update, QStringLiteral("POST"), textOnly,
                                             &events)
        ->start();
    MicroblogRequest::requestWithAccessToken(token, upload, QStringLiteral("POST"), withPicture,
                                             &events)
        ->start();
    // A refused token: the microblog's error, nothing kept.
    MicroblogRequest::requestWithAccessToken(QStringLiteral("2.00nobody"), update,
                                             QStringLiteral("POST"), textOnly, &events)
        ->start();
    // The three calls run side by side and may answer in any order, so the loop below tells them
    // apart by outcome and URL, not by position.
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.heard.size() == 3; }, 15000));

    int finished = 0;
    for (const RequestEvents::Heard& heard : events.heard) {
        if (heard.finished) {
            ++finished;
            EXPECT_TRUE(heard.url == update || heard.url == upload);
            // The parameters come back as the caller gave them: the access token the request adds
            // is not among them.
            EXPECT_EQ(heard.params, heard.url == update ? textOnly : withPicture);
            EXPECT_EQ(heard.result.toMap()
                          .value(QStringLiteral("user"))
                          .toMap()
                          .value(QStringLiteral("idstr"))
                          .toString(),
                      QString::fromUtf8(kReaderUid));
        } else {
            EXPECT_EQ(heard.url, update);
            EXPECT_EQ(heard.params, textOnly);
            // The made-up token is refused by the server, and that refusal arrives as the
            // service's own error code.
            EXPECT_EQ(heard.error.code, MicroblogError::kInvalidAccessToken);
        }
    }
    EXPECT_EQ(finished, 2);
    const QVariantList kept = statuses();
    // Three calls were made and two statuses are kept, so the refused one left nothing behind.
    ASSERT_EQ(kept.size(), 2);
    for (const QVariant& status : kept) {
        const QVariantMap map = status.toMap();
        // The status is found by its text, and its size must be that of the 40 by 30 picture,
        // which shows that the image data arrived and could be read.
        if (map.value(QStringLiteral("text")) == QStringLiteral("有图")) {
            EXPECT_EQ(map.value(QStringLiteral("pic_width")).toInt(), 40);
            EXPECT_EQ(map.value(QStringLiteral("pic_height")).toInt(), 30);
        }
    }

    // A cancelled call, and one whose handle was dropped after cancel: no callback.
    const auto cancelled = MicroblogRequest::requestWithAccessToken(
        token, update, QStringLiteral("POST"), textOnly, &events);
    cancelled->start();
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isRunning());
    // A late answer would have to come in before the HTTP client is idle; one more turn of the
    // event loop then lets a queued callback run before the count is checked.
    testsupport::waitUntil([] { return platform::HttpClient::shared().runningCount() == 0; });
    testsupport::processEvents();
    EXPECT_EQ(events.heard.size(), 3u);
}

TEST_F(MicroblogClientTest, TheLoginAnswerIsExchangedForTokenExpiryAndUid) {
    Stage stage;
    ClientEvents events;
    MicroblogClient client(settings(), &events);

    // The page goes over the key window's top screen, with the app key, redirect and a state.
    client.logIn();
    platform::MicroblogAuthorizeController* page = client.authorizeController();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stage.window->rootViewController()->presentedViewController(), page);
    const QUrlQuery asked(page->authorizeURL());
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), settings().appKey);
    // The address sits percent-encoded in the query, so it is fully decoded before being compared
    // with the plain one.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              settings().redirectURI.toString());
    // The state is made by the client for this login and ties an answer to it; an empty one could
    // not tell answers apart.
    const QString state = asked.queryItemValue(QStringLiteral("state"));
    ASSERT_FALSE(state.isEmpty());
    // A second login while one runs is left alone.
    client.logIn();
    EXPECT_EQ(client.authorizeController(), page);

    // Answers that are not this login's are not taken.
    const QUrl allowed = allow(state);
    // Only the state differs from the genuine answer, the code stays valid. A refusal can
    // therefore be due to nothing but the state.
    QUrl foreign = allowed;
    QUrlQuery foreignQuery(foreign);
    foreignQuery.removeAllQueryItems(QStringLiteral("state"));
    foreignQuery.addQueryItem(QStringLiteral("state"), QStringLiteral("other"));
    foreign.setQuery(foreignQuery);
    EXPECT_FALSE(client.handleRedirect(foreign));
    EXPECT_FALSE(client.handleOpenURL(allowed)) << "not a sina… address";
    EXPECT_FALSE(client.handleRedirect(QUrl(QStringLiteral("https://elsewhere.test/?code=1"))));

    // The "sina…" hand-over with the answer: exchanged, logged in, the page gone.
    QUrl handOver(QStringLiteral("sinaweibosso.%1://response").arg(settings().appKey));
    handOver.setQuery(allowed.query());
    // The expiry is compared for equality, so the test clock must not be moved between this
    // reading and the end of the login.
    const QDateTime before = testsupport::testClock().now();
    EXPECT_TRUE(client.handleOpenURL(handOver));
    // Accepting the address only begins the exchange; the token comes later, with the delegate's
    // callback.
    EXPECT_TRUE(client.isExchangingCode());
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.logIns == 1; }, 15000));
    EXPECT_EQ(client.userID(), QString::fromUtf8(kReaderUid));
    EXPECT_TRUE(client.accessToken().startsWith(QStringLiteral("2.00")));
    EXPECT_EQ(client.expirationDate(), before.addSecs(kTokenSeconds));
    EXPECT_TRUE(client.isAuthValid());
    EXPECT_EQ(client.authorizeController(), nullptr);
    // The same answer again is no login's any more.
    EXPECT_FALSE(client.handleOpenURL(handOver));

    client.logOut();
    EXPECT_EQ(events.logOuts, 1);
    EXPECT_FALSE(client.isLoggedIn());
    EXPECT_TRUE(client.userID().isEmpty());
    // Answers that were not taken are ignored silently: none of them was reported as a failure.
    EXPECT_TRUE(events.failures.empty());
}

TEST_F(MicroblogClientTest, RefusedSpentAndClosedLoginsEndWithoutAToken) {
    Stage stage;
    ClientEvents events;
    MicroblogClient client(settings(), &events);
    // Reads the state off the open page, so it may be called only while a login is running; the
    // controller is null otherwise. The checks before each use see to that.
    const auto stateOf = [&] {
        return QUrlQuery(client.authorizeController()->authorizeURL())
            .queryItemValue(QStringLiteral("state"));
    };
    // Builds an answer at the app's own redirect address, so what the client makes of it depends
    // on the query alone.
    const auto redirectWith = [&](const QList<QPair<QString, QString>>& items) {
        QUrl url = settings().redirectURI;
        QUrlQuery query;
        for (const auto& [name, value] : items) {
            query.addQueryItem(name, value);
        }
        url.setQuery(query);
        return url;
    };

    // The reader denied: a failure with the microblog's description.
    client.logIn();
    ASSERT_NE(client.authorizeController(), nullptr);
    // A refusal still counts as taken, since it carries this login's state. Its failure is there
    // when the call returns, without waiting for the network.
    EXPECT_TRUE(client.handleRedirect(
        redirectWith({{QStringLiteral("error"), QStringLiteral("access_denied")},
                      {QStringLiteral("error_description"), QStringLiteral("refused")},
                      {QStringLiteral("state"), stateOf()}})));
    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0].domain, MicroblogError::Domain::Authorization);
    EXPECT_EQ(events.failures[0].localizedDescription(), QStringLiteral("refused"));

    // A code the microblog does not know (spent, or made up): the exchange fails.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    client.logIn();
    ASSERT_NE(client.authorizeController(), nullptr);
    EXPECT_TRUE(
        client.handleRedirect(redirectWith({{QStringLiteral("code"), QStringLiteral("made-up")},
                                            {QStringLiteral("state"), stateOf()}})));
    // Unlike the refusal above, this failure comes from the server's answer to the exchange, so it
    // has to be waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.failures.size() == 2; }, 15000));
    EXPECT_EQ(events.failures[1].code, 21325);

    // The page closed by the reader: cancelled, nothing else.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    client.logIn();
    ASSERT_NE(client.authorizeController(), nullptr);
    // The view is loaded before its button is asked for, as the page may not have been laid out
    // yet.
    client.authorizeController()->loadViewIfNeeded();
    client.authorizeController()->closeButton()->sendActionsForControlEvents(
        platform::Control::TouchUpInside);
    EXPECT_EQ(events.cancels, 1);
    EXPECT_EQ(client.authorizeController(), nullptr);
    // Holds for the three attempts together: none of them logged the reader in.
    EXPECT_EQ(events.logIns, 0);
    EXPECT_FALSE(client.isLoggedIn());
}

} // namespace microblogclienttest
