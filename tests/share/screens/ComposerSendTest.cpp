// The composer's send against the store server playing the microblog: with a picture the
// status is uploaded with it, without one the picture address (if any) goes along, the link
// follows the text; the screen closes and the hub's answer replaces the HUD.

#include "tests/share/screens/ScreensTestSupport.h"

#include "src/app/PortraitNavigationController.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/share/QEBSocialShareUI.h"
#include "src/share/ShareWithImgVC.h"
#include "src/share/SharingScreenFactory.h"
#include "src/share/ZOZuruDelegate.h"

#include "platform/core/Clock.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/sdk/microblog/MicroblogSettings.h"

#include "tests/support/StoreServer.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace composersendtest {

namespace {

using screenstest::settle;
using screenstest::utf8;

// A seeded user of the server's microblog.
constexpr char kUid[] = "5830271146";
// authorise() signs in by this name while statuses() looks up by kUid, so both must belong to the
// same user or the posts would not be found.
constexpr char kUserName[] = "weibo_reader";
constexpr char kPassword[] = "weibo123";

// Runs the real composer and hub against the test server. A test calls authorise() first, notes
// how many statuses the server has, sends, and then waits for the count to grow by one.
class ComposerSendTest : public liststest::ListsTest {
protected:
    // The base fixture is set up first, then the hub and the screen factory are installed, because
    // the tests get their composer from ScreenFactory::shared() and their client from the hub.
    void SetUp() override {
        ListsTest::SetUp();
        ZOZuruDelegate::installIntoApp();
        SharingScreenFactory::installIntoApp();
    }

    // POSTs a form to the server's plain listener; the reply's status, body and location.
    struct Answer {
        // Stays 0 when no HTTP response came, for instance after a timeout, since a missing
        // attribute converts to 0.
        int status = 0;
        QByteArray body;
        QUrl location;
    };
    // Turns Qt's asynchronous request into a blocking call by waiting up to 15 seconds for the
    // reply to finish.
    static Answer post(const QString& path, const QUrlQuery& form) {
        QNetworkAccessManager manager;
        QUrl url = server().httpUrl();
        url.setPath(path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        // The authorisation code arrives in the Location header of a redirect. Were the redirect
        // followed, the reply would be that of the target page and the code would be lost.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        testsupport::waitUntil([reply] { return reply->isFinished(); }, 15000);
        // The values are copied out because neither the reply nor its local manager outlives this
        // call.
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        reply->deleteLater();
        return answer;
    }

    // The hub's microblog client authorised for the seeded user through the server's
    // authorisation and token exchange, as the login page would do it.
    static void authorise() {
        // This is the hub's own client, the one the composer sends with, so the token set at the
        // end takes effect there. The function returns void because the ASSERT macros of
        // GoogleTest require it.
        platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
        const platform::MicroblogSettings& settings = client.settings();
        // OAuth wants the token exchange to repeat the redirect address used for the
        // authorisation, so one string serves both forms.
        const QString redirect = settings.redirectURI.toString();
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("client_id"), settings.appKey);
        form.addQueryItem(QStringLiteral("redirect_uri"), redirect);
        form.addQueryItem(QStringLiteral("state"), QStringLiteral("s1"));
        form.addQueryItem(QStringLiteral("userId"), QString::fromLatin1(kUserName));
        form.addQueryItem(QStringLiteral("passwd"), QString::fromLatin1(kPassword));
        form.addQueryItem(QStringLiteral("action"), QStringLiteral("allow"));
        const Answer allowed = post(QStringLiteral("/oauth2/authorize"), form);
        // The first step answers with a redirect whose query carries the code. A refused login has
        // none, and the assertion then prints the status and body.
        const QString code = QUrlQuery(allowed.location).queryItemValue(QStringLiteral("code"));
        ASSERT_FALSE(code.isEmpty()) << allowed.status << allowed.body.toStdString();
        QUrlQuery exchange;
        exchange.addQueryItem(QStringLiteral("client_id"), settings.appKey);
        exchange.addQueryItem(QStringLiteral("client_secret"), settings.appSecret);
        exchange.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
        exchange.addQueryItem(QStringLiteral("code"), code);
        exchange.addQueryItem(QStringLiteral("redirect_uri"), redirect);
        const Answer token = post(QStringLiteral("/oauth2/access_token"), exchange);
        // Cuts the token out of the JSON text: the first section drops what precedes the value,
        // the second stops at its closing quote. From {"access_token":"abc","uid":"1"} comes abc.
        // The marker has no blank after the colon, so a reply formatted otherwise gives an empty
        // string and fails the assertion below.
        const QString accessToken = QString::fromUtf8(token.body)
                                        .section(QStringLiteral("\"access_token\":\""), 1)
                                        .section(u'"', 0, 0);
        ASSERT_FALSE(accessToken.isEmpty()) << token.body.toStdString();
        client.setAccessToken(accessToken);
        client.setUserID(QString::fromLatin1(kUid));
        // The hour is counted from the platform clock and not the system's, so it holds when a
        // test has set the clock.
        client.setExpirationDate(platform::Clock::current().now().addSecs(3600));
    }

    // The statuses the server keeps for the seeded user, oldest first.
    static QVariantList statuses() {
        // Asks the server anew at each call, so it can be polled. A reply without the list gives
        // an empty one.
        return server()
            .hook("GET", QStringLiteral("/microblog/statuses"),
                  {{QStringLiteral("uid"), QString::fromLatin1(kUid)}})
            .json.value(QStringLiteral("statuses"))
            .toList();
    }
};

TEST_F(ComposerSendTest, BothPathsPostTheTextWithTheLinkAndThePicture) {
    // The picture and the address decide the request: a picture wins even when an address is
    // given, an address is used when there is no picture, and with neither the plain text update
    // is sent. The link is joined to the text after a blank in all three cases.
    const struct {
        const char* name;
        bool picture;
        QUrl appendImgURL;
        QUrl link;
        const char* path;
        const char* text;
        bool picShown; // the status carries a picture
    } cases[] = {
        {"picture uploaded", true, QUrl(QStringLiteral("https://example.org/ignored.png")),
         QUrl(QStringLiteral("https://example.org/book?id=1")), "/2/statuses/upload.json",
         "分享 text https://example.org/book?id=1", true},
        {"picture by address", false, QUrl(QStringLiteral("https://example.org/cover.png")),
         QUrl(QStringLiteral("https://example.org/page")), "/2/statuses/upload_url_text.json",
         "分享 text https://example.org/page", true},
        {"text alone", false, QUrl(), QUrl(QStringLiteral("https://example.org/p")),
         "/2/statuses/update.json", "分享 text https://example.org/p", false},
    };
    screenstest::Device device("phone");
    authorise();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps the statuses of earlier cases, so the check is for one more than before
        // and not for a fixed number.
        const qsizetype before = statuses().size();
        screenstest::Stage stage;
        const platform::Image picture =
            c.picture ? platform::Image::filled(Qt::darkCyan, QSizeF(60, 80), 2)
                      : platform::Image();
        std::unique_ptr<platform::ViewController> made = ScreenFactory::shared().makeShareWithImgVC(
            picture, utf8("分享 text"), ShareWithImgVC::kSinaChannel, c.appendImgURL, c.link);
        // A QPointer, because sending closes the screen and may destroy the composer; it then
        // turns null by itself.
        QPointer<ShareWithImgVC> composer = qobject_cast<ShareWithImgVC*>(made.get());
        ASSERT_NE(composer, nullptr);
        // Keeps the keyboard closed, so that its animation plays no part in the sending. The text
        // is sent all the same.
        composer->setIsCanNotEditor(true);
        // release() gives the composer up to the navigation controller, so made must not be used
        // after this line.
        stage.navigation->presentViewController(new PortraitNavigationController(made.release()),
                                                false);
        settle(500);
        composer->send();
        settle(1000);
        // The screen is gone before the test looks for the status on the server: closing belongs
        // to the send itself.
        EXPECT_EQ(stage.presented(), nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return statuses().size() == before + 1; }, 15000));
        // The list is oldest first, so the new status is the last one.
        const QVariantMap status = statuses().last().toMap();
        EXPECT_EQ(status.value(QStringLiteral("source_path")).toString(), utf8(c.path));
        EXPECT_EQ(status.value(QStringLiteral("text")).toString(), utf8(c.text));
        // A status with an uploaded picture and one with a picture address need not carry the same
        // key, so either counts as a picture.
        EXPECT_EQ(status.contains(QStringLiteral("pic_url")) ||
                      status.contains(QStringLiteral("pic_width")),
                  c.picShown);
        // The hub's answer.
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return screenstest::hudText() == utf8("已分享至新浪微博"); }, 15000));
        // The next case waits for the same words. A HUD left standing would meet that wait before
        // its own answer had come.
        platform::ProgressHud::dismiss();
    }
}

// A store web page shared from the in-app page's panel reaches the microblog's status list.
TEST_F(ComposerSendTest, AStoreWebPageIsSharedFromThePanelToTheMicroblog) {
    screenstest::Device device("phone");
    authorise();
    const qsizetype before = statuses().size();
    screenstest::Stage stage;
    QString root = server().httpsUrl().toString();
    // The path added below begins with a slash, so trailing ones are removed: a root ending in "/"
    // would otherwise give "//m/edm.html".
    while (root.endsWith(u'/')) {
        root.chop(1);
    }
    auto* page = new QEBWebViewController(root + QStringLiteral("/m/edm.html"), QString());
    stage.navigation->pushViewController(page, false);
    // The page's title becomes part of the shared text, so the panel is opened once the page has
    // loaded and has its title.
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->title() == utf8("书城"); }, 30000));
    page->showSharePanel();
    settle();
    ASSERT_NE(page->shareUI(), nullptr);
    page->shareUI()->shareToSina();
    settle(1000);
    // The composer comes up inside a navigation controller presented by the page, so it is reached
    // as the first controller of that stack.
    auto* navigation =
        qobject_cast<platform::NavigationController*>(page->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* composer = qobject_cast<ShareWithImgVC*>(navigation->viewControllers().front());
    ASSERT_NE(composer, nullptr);
    // The text view holds the text as plain text, trimmed; the hub adds a blank and the link.
    EXPECT_EQ(composer->textView()->text(), utf8("分享网页:书城"));
    composer->send();
    settle(1000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return statuses().size() == before + 1; }, 15000));
    const QVariantMap status = statuses().last().toMap();
    // The page is shared with neither a picture nor a picture address, hence the plain text
    // update.
    EXPECT_EQ(status.value(QStringLiteral("source_path")).toString(),
              QStringLiteral("/2/statuses/update.json"));
    // The link is the page's current address in its encoded form, read from the page so that a
    // redirect while loading would not break the comparison.
    EXPECT_EQ(status.value(QStringLiteral("text")).toString(),
              utf8("分享网页:书城 ") + page->currentURL().toString(QUrl::FullyEncoded));
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return screenstest::hudText() == utf8("已分享至新浪微博"); }, 15000));
}

} // namespace

} // namespace composersendtest
