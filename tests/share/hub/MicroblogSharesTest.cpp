// The sharing hub's microblog against the store server's microblog: the status texts and the
// three paths with their parameters, the reward a successful post earns by the points
// manager's share kind, results of other requests ignored, the saved authorisation restored or
// not, the login and the logout through the microblog's own page, and the shares a link asks
// for that start a login.

#include "tests/share/hub/HubShareTestSupport.h"

#include "src/app/AppDelegateRoots.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/commerce/points/PersonScoreDAO.h"
#include "src/data/MicroblogLogOutProvider.h"
#include "src/data/RXTweetInfo.h"
#include "src/share/ShareWithImgVC.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/UserDefaults.h"
#include "platform/crypto/Keychain.h"
#include "platform/sdk/microblog/MicroblogAuthorizeController.h"
#include "platform/sdk/microblog/MicroblogRequest.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"

#include "tests/support/LoopbackHttpServer.h"

#include <QtGui/QImage>

namespace microblogsharestest {

namespace {

using hubsharetest::HubShareTest;
using hubsharetest::hudText;
using hubsharetest::settle;
using hubsharetest::utf8;

constexpr char kLink[] = "https://store.test/m/edm.html";

// Each character is one UTF-16 unit, so the count is also the length that the 140-unit cut works
// with.
QString repeated(char c, int count) {
    return QString(count, QLatin1Char(c));
}

platform::Image picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return platform::Image(image);
}

// A picture whose PNG does not shrink: about 4 bytes a pixel.
platform::Image noise(int width, int height) {
    // With an alpha channel all four bytes of a pixel vary, which keeps the PNG near the raw size.
    QImage image(width, height, QImage::Format_ARGB32);
    // A fixed start makes the same picture, and so the same upload size, on every run.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The unsigned product wraps modulo 2^32, which is well defined and keeps the sequence
            // going.
            state = state * 1664525u + 1013904223u;
            line[x] = state;
        }
    }
    return platform::Image(image);
}

// A failed read gives an empty string, so callers test for "no token" with isEmpty().
QString tokenInKeychain() {
    const platform::KeychainResult read = platform::Keychain::shared().read(
        utf8(ZOZuruDelegate::kTokenKeychainService), utf8(ZOZuruDelegate::kTokenKeychainAccount));
    return read.isOk() ? QString::fromUtf8(read.data()) : QString();
}

QVariantMap savedUserInfo() {
    return platform::UserDefaults::standard().dictionaryForKey(
        utf8(ZOZuruDelegate::kSinaUserInfoKey));
}

class MicroblogShares : public HubShareTest {
protected:
    // The gateway calls of the points manager's share claims the server saw.
    QVariantList claims() {
        // Covers the log since it was last cleared, so a test clears the log before the share it
        // wants to judge and lets the HTTP client go idle before it calls this.
        QVariantList found;
        for (const QVariant& entry : server().requestLog()) {
            const QString function = entry.toMap().value(QStringLiteral("functionId")).toString();
            if (function == QLatin1String(PersonScoreDAO::kShareGetScoreFunction) ||
                function == QLatin1String(PersonScoreDAO::kBuyBorrowShareGetScoreFunction)) {
                found.append(entry);
            }
        }
        return found;
    }
};

} // namespace

// Lengths are in UTF-16 units, where the emoji takes two. After 139 letters its halves are units
// 140 and 141, so a plain cut would leave half a character, and 139 letters plus the ellipsis are
// sent. After 138 letters the pair ends exactly at unit 140 and stays; just the "d" goes.
TEST(MicroblogStatusText, CutsAt140UnitsWithoutSplittingACharacterThenAddsTheLink) {
    const QString emoji = QString::fromUtf8("😀");
    const struct {
        const char* name;
        QString text;
        QString url;
        QString sent;
    } cases[] = {
        {"140 sent whole", repeated('a', 140), utf8(kLink),
         repeated('a', 140) + u' ' + utf8(kLink)},
        {"141 cut, the link after the ellipsis", repeated('a', 141), utf8(kLink),
         repeated('a', 140) + QString::fromUtf8("… ") + utf8(kLink)},
        {"no link, no blank", repeated('b', 20), QString(), repeated('b', 20)},
        {"a pair across the cut is dropped whole", repeated('c', 139) + emoji + u'd', QString(),
         repeated('c', 139) + QString::fromUtf8("…")},
        {"a pair just inside stays", repeated('c', 138) + emoji + u'd', QString(),
         repeated('c', 138) + emoji + QString::fromUtf8("…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZOZuruDelegate::statusText(c.text, c.url), c.sent);
    }
}

// The type of the second argument picks the overload: an image goes to the upload path, or to the
// plain update when it is null; an address goes to the upload-by-address path, or to the plain
// update when it is empty.
TEST_F(MicroblogShares, EachShareGoesToItsPathWithItsParameters) {
    authorise();
    const QString longText = repeated('x', 141);
    const struct {
        const char* name;
        // Held as a function so that the posts run one by one in the loop. The lambdas capture by
        // reference, so longText has to outlive the table.
        std::function<void()> share;
        const char* path;
        QString text;
        QString picUrl;
        // Zero where no picture was uploaded, which is also what toInt() gives for a status
        // without that value.
        int picWidth;
    } cases[] = {
        {"text only",
         [&] {
             hub().shareContentToSinaWeibo(QStringLiteral("只有字"), platform::Image(), QString());
         },
         ZOZuruDelegate::kUpdatePath, QStringLiteral("只有字"), QString(), 0},
        {"a picture with an empty link",
         [&] { hub().shareContentToSinaWeibo(QStringLiteral("有图"), picture(64, 48), QString()); },
         ZOZuruDelegate::kUploadPath, QStringLiteral("有图"), QString(), 64},
        {"a picture with a long text and a link",
         [&] { hub().shareContentToSinaWeibo(longText, picture(10, 5), utf8(kLink)); },
         ZOZuruDelegate::kUploadPath, repeated('x', 140) + QString::fromUtf8("… ") + utf8(kLink),
         QString(), 10},
        {"a picture address",
         [&] {
             hub().shareContentToSinaWeibo(QStringLiteral("地址"),
                                           QStringLiteral("https://pics.test/a.png"), utf8(kLink));
         },
         ZOZuruDelegate::kUploadUrlTextPath, QStringLiteral("地址 ") + utf8(kLink),
         QStringLiteral("https://pics.test/a.png"), 0},
        {"no picture address",
         [&] { hub().shareContentToSinaWeibo(QStringLiteral("无图"), QString(), utf8(kLink)); },
         ZOZuruDelegate::kUpdatePath, QStringLiteral("无图 ") + utf8(kLink), QString(), 0},
    };
    // The number of statuses expected so far. The reader starts with none, and each case adds
    // exactly one.
    int kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the last case's success text; shareAnswer() would otherwise accept it at
        // once, before the new post is answered.
        platform::ProgressHud::dismiss();
        c.share();
        // A post without an answer in time gives an empty text here, so a timeout shows as a
        // mismatch.
        EXPECT_EQ(shareAnswer(), utf8(ZOZuruDelegate::kShareSucceeded));
        const QVariantList list = statuses();
        // Stops the test when the count is off, since last() needs a non-empty list and would
        // otherwise return an earlier case's status.
        ASSERT_EQ(list.size(), ++kept);
        const QVariantMap status = list.last().toMap();
        EXPECT_EQ(status.value(QStringLiteral("source_path")).toString(), utf8(c.path));
        EXPECT_EQ(status.value(QStringLiteral("text")).toString(), c.text);
        EXPECT_EQ(status.value(QStringLiteral("pic_url")).toString(), c.picUrl);
        // The server decoded the uploaded picture.
        EXPECT_EQ(status.value(QStringLiteral("pic_width")).toInt(), c.picWidth);
    }
}

// The share kind is set before the post and used up by its result: an ordinary or borrowed share
// claims points at the gateway, a sent book marks its order locally, and a picture share earns
// nothing. Failed posts and posts with nobody logged in claim nothing either, yet the kind still
// returns to ordinary.
TEST_F(MicroblogShares, ASuccessfulPostEarnsThePointsOfItsKindAndTheKindGoesBackToOrdinary) {
    authorise();
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    const struct {
        const char* name;
        bool loggedIn;
        quint64 kind;
        // Set in the last case because the token is got once, before the loop, and is not renewed
        // after the server expires it.
        bool refusedToken;
        bool hugePicture;  // a picture over the microblog's 5 MB
        const char* claim; // the gateway function claimed, or none
        // Zero means that the claim's book is not checked, as for the ordinary share.
        qint64 bookId;     // the claim's "ebookId"
        bool orderMarked;  // "isSendOrder_id_77" set
        const char* hud;
    } cases[] = {
        {"ordinary", true, AcountScoreManager::kOrdinaryShare, false, false,
         PersonScoreDAO::kShareGetScoreFunction, 0, false, ZOZuruDelegate::kShareSucceeded},
        {"a borrowed book", true, AcountScoreManager::kBorrowShare, false, false,
         PersonScoreDAO::kBuyBorrowShareGetScoreFunction, 4321, false,
         ZOZuruDelegate::kShareSucceeded},
        {"a sent book", true, AcountScoreManager::kSendBookShare, false, false, nullptr, 0, true,
         ZOZuruDelegate::kShareSucceeded},
        {"a picture share", true, AcountScoreManager::kNoScoreShare, false, false, nullptr, 0,
         false, ZOZuruDelegate::kShareSucceeded},
        {"nobody logged in", false, AcountScoreManager::kOrdinaryShare, false, false, nullptr, 0,
         false, ZOZuruDelegate::kShareSucceeded},
        {"an oversized picture", true, AcountScoreManager::kOrdinaryShare, false, true, nullptr, 0,
         false, ZOZuruDelegate::kShareFailed},
        {"an expired token", true, AcountScoreManager::kBorrowShare, true, false, nullptr, 0, false,
         ZOZuruDelegate::kShareFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name stands for nobody logged in. The microblog authorisation is separate from
        // this login, so the post itself still succeeds.
        signIn(c.loggedIn ? name(QStringLiteral("r")) : QString());
        server().clearRequestLog();
        // The mark is kept in the user defaults, so the sent-book case would otherwise leave it
        // set for the cases after it, which expect it unset.
        platform::UserDefaults::standard().removeObjectForKey(
            PrintfFormat::format(AcountScoreManager::kSendOrderKeyFormat, {qint64(77)}));
        if (c.refusedToken) {
            // Expires the token on the server's side. The client still holds an expiry 30 days
            // ahead, so the post goes out and is refused there.
            ASSERT_TRUE(server().hook("POST", QStringLiteral("/microblog/expire")).ok());
        }
        // Needed in every round, since the previous result put the kind back to ordinary.
        points.setShareTpye(c.kind);
        // The book and the order are set whatever the kind, so the kind alone decides whether
        // either is used.
        points.setShareBookId(4321);
        points.setSentOrderId(77);
        platform::ProgressHud::dismiss();
        hub().shareContentToSinaWeibo(QStringLiteral("分享"),
                                      c.hugePicture ? noise(1400, 1400) : platform::Image(),
                                      QString());
        EXPECT_EQ(shareAnswer(), utf8(c.hud));
        // The HUD text can show while a claim is still on its way; reading the log earlier could
        // miss a claim or pass a case that expects none.
        ASSERT_TRUE(httpIdle());
        // Holds after a failure too: the expired-token case starts from the borrowed kind and must
        // still end at ordinary, so a later share cannot inherit it.
        EXPECT_EQ(points.shareTpye(), quint64(AcountScoreManager::kOrdinaryShare));
        const QVariantList claimed = claims();
        if (c.claim) {
            // Exactly one: a second claim for the same post fails here, and the index below needs
            // an entry.
            ASSERT_EQ(claimed.size(), 1);
            const QVariantMap claim = claimed[0].toMap();
            EXPECT_EQ(claim.value(QStringLiteral("functionId")).toString(), utf8(c.claim));
            if (c.bookId != 0) {
                EXPECT_EQ(claim.value(QStringLiteral("body"))
                              .toMap()
                              .value(QStringLiteral("ebookId"))
                              .toLongLong(),
                          c.bookId);
            }
        } else {
            EXPECT_TRUE(claimed.isEmpty());
        }
        EXPECT_EQ(AcountScoreManager::isSendOrderShared(77), c.orderMarked);
    }
}

// The hub is the delegate of these requests as well, so it has to tell a status post from anything
// else before it touches the HUD, the share kind or the points.
TEST_F(MicroblogShares, ResultsOfOtherMicroblogRequestsChangeNothing) {
    authorise();
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    signIn(name(QStringLiteral("r")));
    // A kind other than ordinary, so that an unwanted return to ordinary would be seen at the end.
    points.setShareTpye(AcountScoreManager::kSendBookShare);
    server().clearRequestLog();
    platform::ProgressHud::dismiss();
    const platform::MicroblogSettings& settings = hub().sina().settings();
    // One that fails on the wire (no such path) and one answered, neither a status post.
    platform::MicroblogRequest::requestWithAccessToken(
        hub().sina().accessToken(),
        platform::MicroblogSettings::join(settings.apiHost, QStringLiteral("/2/users/show.json")),
        QStringLiteral("GET"), {}, &hub())
        ->start();
    // The first request's failure has to reach the hub before the checks, or they would pass too
    // early.
    ASSERT_TRUE(httpIdle());
    // Not started: its callbacks are called by hand below, once as a success and once as a
    // failure. The address has a suffix after "update.json", so a comparison that merely looks for
    // the status path inside it would be fooled.
    const auto other = platform::MicroblogRequest::requestWithAccessToken(
        QString(), QUrl(QStringLiteral("https://m.test/2/statuses/update.json.bak")),
        QStringLiteral("POST"), {}, &hub());
    hub().requestDidFinishLoadingWithResult(*other, QVariantMap());
    hub().requestDidFailWithError(*other, platform::MicroblogError());
    // Lets work queued by the two callbacks run before the checks that nothing happened.
    settle();
    EXPECT_EQ(hudText(), QString());
    EXPECT_EQ(points.shareTpye(), quint64(AcountScoreManager::kSendBookShare));
    EXPECT_FALSE(AcountScoreManager::isSendOrderShared(77));
    EXPECT_TRUE(claims().isEmpty());
}

// Restoring needs both halves: the uid with its expiry from the user defaults and the token from
// the keychain. Each case spoils at most one of them.
TEST_F(MicroblogShares, TheSavedAuthorisationIsRestoredOnlyBeforeItsExpiry) {
    // Taken from the test clock, the one authorise() uses for its expiry too, so one second is
    // enough to tell valid from expired.
    const QDateTime now = testsupport::testClock().now();
    const struct {
        const char* name;
        QDateTime expires;
        bool tokenKept;
        bool valid;
    } cases[] = {
        {"a day left", now.addDays(1), true, true},
        {"expired a second ago", now.addSecs(-1), true, false},
        {"no token in the keychain", now.addDays(1), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the client in memory but not what is saved, so the next access to the client has
        // to restore from the store.
        hub().reset();
        // Clears the token of the case before, which a reset leaves in the keychain; the last case
        // needs it gone.
        platform::Keychain::shared().remove(utf8(ZOZuruDelegate::kTokenKeychainService),
                                            utf8(ZOZuruDelegate::kTokenKeychainAccount));
        if (c.tokenKept) {
            platform::Keychain::shared().add(utf8(ZOZuruDelegate::kTokenKeychainService),
                                             utf8(ZOZuruDelegate::kTokenKeychainAccount),
                                             "2.00kept");
        }
        // The token is left out on purpose: this dictionary has the same two keys that a login
        // saves.
        const QVariantMap saved{{utf8(ZOZuruDelegate::kUidKey), QStringLiteral("42")},
                                {utf8(ZOZuruDelegate::kExpiresInKey), c.expires}};
        platform::UserDefaults::standard().setDictionary(saved,
                                                         utf8(ZOZuruDelegate::kSinaUserInfoKey));
        // The first access since the reset, made after the store is filled; asking for the client
        // earlier would restore the previous case's state.
        const platform::MicroblogClient& client = hub().sina();
        EXPECT_EQ(client.isAuthValid(), c.valid);
        EXPECT_EQ(ShellManagers::shared().isSinaAuthValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(client.accessToken(), QStringLiteral("2.00kept"));
            EXPECT_EQ(client.userID(), QStringLiteral("42"));
            EXPECT_EQ(client.expirationDate(), c.expires);
        } else {
            // In the expired case the keychain does hold a token, so this shows that the client is
            // not given one past its expiry.
            EXPECT_TRUE(client.accessToken().isEmpty());
        }
        // A stale entry stays until a logout.
        EXPECT_EQ(savedUserInfo(), saved);
    }
}

// The steps build on each other: a denied login must leave nothing, the allowed one fills the
// store, a reset restores from it, and the logout empties it again.
TEST_F(MicroblogShares, LoginAndLogoutThroughTheMicroblogsPage) {
    // Gives the page once it is ready for input, or null when no login page was opened or it did
    // not load within 30 seconds. The HUD is cleared first, so a text seen afterwards belongs to
    // this login.
    const auto openPage = [&]() -> platform::MicroblogAuthorizeController* {
        platform::ProgressHud::dismiss();
        // The shell's login, as the composer starts it.
        ShellManagers::shared().sinaLogIn();
        platform::MicroblogAuthorizeController* page = hub().sina().authorizeController();
        if (!page) {
            return nullptr;
        }
        const bool loaded = testsupport::waitUntil(
            [&] {
                // The web view may not exist at first, hence the null check. The title is compared
                // too, because a view that has not begun to load is not loading either.
                return page->webView() && !page->webView()->isLoading() &&
                       page->webView()->title() == QStringLiteral("微博授权");
            },
            30000);
        return loaded ? page : nullptr;
    };
    // Fills in the form and clicks in one script, so the fields are set before the button acts.
    // The three-argument arg() replaces all places in one pass, so a percent sign in a value is
    // not taken for a place.
    const auto press = [](platform::MicroblogAuthorizeController* page, const QString& button) {
        page->webView()->evaluateJavaScript(
            QStringLiteral("document.getElementById('userId').value = '%1';"
                           "document.getElementById('passwd').value = '%2';"
                           "document.getElementById('%3').click();")
                .arg(utf8(hubsharetest::kReader), utf8(hubsharetest::kReaderPassword), button));
    };

    // Denied on the page: the failure with the microblog's reason, nothing saved.
    platform::MicroblogAuthorizeController* page = openPage();
    ASSERT_NE(page, nullptr);
    press(page, QStringLiteral("deny"));
    ASSERT_TRUE(testsupport::waitUntil([] { return !hudText().isEmpty(); }, 15000));
    EXPECT_EQ(hudText(),
              utf8(ZOZuruDelegate::kLoginFailedFormat).arg(QStringLiteral("用户拒绝授权")));
    EXPECT_FALSE(hub().sina().isAuthValid());
    EXPECT_TRUE(savedUserInfo().isEmpty());
    // Lets the denied login finish going away before the next one opens its page.
    settle(1000);

    // Allowed: the token in the keychain, only the uid and the expiry in the user defaults.
    page = openPage();
    ASSERT_NE(page, nullptr);
    press(page, QStringLiteral("allow"));
    ASSERT_TRUE(testsupport::waitUntil([] { return hub().sina().isAuthValid(); }, 15000));
    // Read without a further wait, so the success text has to be up as soon as the authorisation
    // counts as valid.
    EXPECT_EQ(hudText(), utf8(ZOZuruDelegate::kLoginSucceeded));
    const platform::MicroblogClient& client = hub().sina();
    EXPECT_EQ(client.userID(), utf8(hubsharetest::kReaderUid));
    const QVariantMap saved = savedUserInfo();
    // A QVariantMap gives its keys sorted, so the expected list is in key order, not in the order
    // of saving. Equality also rules out a third entry, such as the token.
    EXPECT_EQ(saved.keys(),
              (QStringList{utf8(ZOZuruDelegate::kExpiresInKey), utf8(ZOZuruDelegate::kUidKey)}));
    EXPECT_EQ(saved.value(utf8(ZOZuruDelegate::kUidKey)).toString(), client.userID());
    EXPECT_EQ(saved.value(utf8(ZOZuruDelegate::kExpiresInKey)).toDateTime(),
              client.expirationDate());
    EXPECT_EQ(tokenInKeychain(), client.accessToken());
    // Looks through the top-level values of the whole user defaults; the entries inside the saved
    // dictionary are covered by the key check above.
    EXPECT_FALSE(platform::UserDefaults::standard().dictionaryRepresentation().values().contains(
        QVariant(client.accessToken())));

    // The next run restores it, and the share goes through with it.
    hub().reset();
    // The client in memory was dropped, so this validity comes from the keychain and the user
    // defaults alone.
    EXPECT_TRUE(hub().sina().isAuthValid());
    platform::ProgressHud::dismiss();
    hub().shareContentToSinaWeibo(QStringLiteral("登录后"), platform::Image(), QString());
    EXPECT_EQ(shareAnswer(), utf8(ZOZuruDelegate::kShareSucceeded));

    // The account's cache clearing logs out: nothing saved is left.
    MicroblogLogOutProvider::current()->logOutMicroblog();
    EXPECT_FALSE(hub().sina().isLoggedIn());
    EXPECT_TRUE(savedUserInfo().isEmpty());
    EXPECT_TRUE(tokenInKeychain().isEmpty());
    // A second reset shows that the logout emptied the store and not just the client: a new client
    // finds nothing to restore.
    hub().reset();
    EXPECT_FALSE(hub().sina().isAuthValid());
}

// The same link share opens the composer when the client is authorised, so the missing
// authorisation is what leads to the login here.
TEST_F(MicroblogShares, ALinksMicroblogShareWithoutAuthorisationStartsTheLogin) {
    hub().reset();
    ShellManagers::shared().shareToSinaWithParam(
        {{utf8(ZOZuruDelegate::kTitleParam), QStringLiteral("A")},
         {utf8(ZOZuruDelegate::kContentParam), QStringLiteral("B")},
         {utf8(ZOZuruDelegate::kUrlParam), utf8(kLink)},
         {utf8(ZOZuruDelegate::kShareTypeParam), utf8(ZOZuruDelegate::kShareTypeSina)}});
    // No wait comes before this, so the login page has to be there when the share call returns.
    platform::MicroblogAuthorizeController* page = hub().sina().authorizeController();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stage_->window->rootViewController()->presentedViewController(), page);

    // The "sina…" address the app is handed goes to the client; others are not its.
    EXPECT_FALSE(ShellManagers::shared().sinaHandleOpenURL(
        QUrl(QStringLiteral("sinaweibosso.1://response?code=x&state=wrong"))));
    // Turned down for its scheme, before its code could matter.
    EXPECT_FALSE(ShellManagers::shared().sinaHandleOpenURL(
        QUrl(QStringLiteral("zurozad.oruzoza://response?code=x"))));
}

// The guid is put into the path percent-encoded, so its reserved characters cannot end the path or
// start a new segment: "?" goes out as %3F, "=" as %3D, "/" as %2F and "#" as %23. The dots of
// "a/../b" stay as they are but no longer form a segment of their own.
TEST_F(MicroblogShares, APostsGuidIsOnePathSegmentOfItsReload) {
    // A community server that records what it is asked.
    testsupport::LoopbackHttpServer community;
    // Set before the reload, which takes its base address from here; the "/c" is the prefix of the
    // expected paths.
    platform::UserDefaults::standard().setString(community.url(QStringLiteral("/c")).toString(),
                                                 QStringLiteral("ServerCommunity"));
    signIn(name(QStringLiteral("r")));
    const struct {
        const char* name;
        QString guid;
        QByteArray path; // as sent
    } cases[] = {
        {"a query in the guid", QStringLiteral("tw01?x=1"), "/c/entities/tw01%3Fx%3D1"},
        {"a slash in the guid", QStringLiteral("a/../b"), "/c/entities/a%2F..%2Fb"},
        {"a blank and a hash", QStringLiteral("c d#e"), "/c/entities/c%20d%23e"},
    };
    // One request per reload: a repeated or extra request would break the count as much as an
    // absent one.
    int asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hub().updateSingleTweetInfo(RXTweetInfo::initWithGuid(c.guid));
        // Waits for the answer, since the request may not have reached the server when the reload
        // call returns.
        ASSERT_TRUE(hubAnswered());
        const QList<testsupport::LoopbackHttpServer::Request> requests = community.requests();
        ASSERT_EQ(requests.size(), ++asked);
        EXPECT_EQ(requests.last().path(), c.path);
    }
}

// An authorised client takes the other way from the login test: the link's picture is fetched and
// the composer comes up over the tablet root, filled from the link's parameters.
TEST_F(MicroblogShares, ALinksMicroblogShareOpensTheComposerPrefilledAndNotEditable) {
    // The tablet root the app's screens present from.
    struct Roots : platform::ApplicationDelegate, AppDelegateRoots {
        // Borrowed from the stage, which owns the window and its root, so they may be used only
        // while the stage lives.
        platform::Window* shown = nullptr;
        platform::ViewController* root = nullptr;
        platform::Window* window() const override { return shown; }
        // Null because the test runs as a tablet, where the screens present from the side tab
        // bar's controller instead.
        MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
        platform::ViewController* leftSideTabBarVC() const override { return root; }
        platform::ViewController* rootTabBarController() override { return root; }
    };
    // Kept as a local so that the device choice lasts for the whole test.
    const hubtest::Device tablet("tablet");
    auto roots = std::make_shared<Roots>();
    roots->shown = stage_->window.get();
    roots->root = stage_->window->rootViewController();
    platform::Application::shared().setDelegate(roots);
    testsupport::LoopbackHttpServer pictures;
    // Four to one and unlike a square icon, so the size checked at the end shows that the link's
    // picture arrived.
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    pictures.setReply(
        QStringLiteral("/wide.png"),
        testsupport::LoopbackHttpServer::Reply::ok(platform::Image(wide).pngData(), "image/png"));
    // Without this the share would open the login page and the composer would not come.
    authorise();
    const QString address = pictures.url(QStringLiteral("/wide.png")).toString();
    ShellManagers::shared().shareToSinaWithParam(
        {{utf8(ZOZuruDelegate::kTitleParam), QStringLiteral("A")},
         {utf8(ZOZuruDelegate::kContentParam), QStringLiteral("B")},
         {utf8(ZOZuruDelegate::kUrlParam), utf8(kLink)},
         {utf8(ZOZuruDelegate::kImgURLParam), address},
         {utf8(ZOZuruDelegate::kShareTypeParam), utf8(ZOZuruDelegate::kShareTypeSina)}});
    ShareWithImgVC* composer = nullptr;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // A cast of null gives null, so polling before anything is presented is harmless; the
            // composer is assigned anew at each poll and cannot hold an old value.
            auto* navigation = qobject_cast<platform::NavigationController*>(
                roots->root->presentedViewController());
            composer = navigation ? qobject_cast<ShareWithImgVC*>(navigation->topViewController())
                                  : nullptr;
            return composer != nullptr;
        },
        15000));
    // Title and content joined by a colon, the form that the timeline share has too.
    EXPECT_EQ(composer->saying(), QStringLiteral("A:B"));
    EXPECT_TRUE(composer->isCanNotEditor());
    EXPECT_EQ(composer->shareChannel(), ShareWithImgVC::kSinaChannel);
    EXPECT_EQ(composer->linkURL(), QUrl(utf8(kLink)));
    EXPECT_EQ(composer->appendImgURL(), QUrl(address));
    // Checked without a further wait, so the composer has to come up with the picture already in
    // it, at full size and not as a thumbnail.
    EXPECT_EQ(composer->toShareImg().qimage().size(), QSize(400, 100));
    EXPECT_EQ(roots->root->presentedViewController()->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::FormSheet);
    // The authorisation was valid, so no login was started beside the composer.
    EXPECT_EQ(hub().sina().authorizeController(), nullptr);
    // The composer goes first, while the delegate and its roots are still in place; the delegate
    // is taken off last, as it points into the stage's window, which the fixture destroys after
    // the test.
    roots->root->dismissViewControllerAnimated(false);
    settle(1000);
    platform::Application::shared().setDelegate(nullptr);
}

} // namespace microblogsharestest
