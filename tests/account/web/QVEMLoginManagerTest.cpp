// The login bridge against the local store server: what is asked for, which address comes back
// for each kind of reply, and the requests that never answer.

#include "src/account/QVEMLoginManager.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include "platform/net/CookieStore.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qvemloginmanagertest {

namespace {

// Drives the shared login manager against a local store server and checks the address and success
// flag that its callback receives. Most cases queue a scripted loginBridge reply, send a request
// through the fixture and pump events until the callback has filled answers_. The server's request
// log gives the other half of the proof: whether a call went out and with which code it was
// answered. As the manager is one shared object, a reset for it is registered here.
const bool registered =
    testsupport::addProcessReset([] { QVEMLoginManager::resetSharedManager(); });

// One callback's arguments. They are kept in order of arrival, so a case can count the answers as
// well as read them.
struct Answer {
    QString url;
    bool success = false;
};

class LoginBridge : public ::testing::Test {
protected:
    // A fatal failure here keeps the case's body from running, so the cases may take a running
    // server for granted.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }

    QString storePage(const QString& pathAndQuery) const {
        QString root = server_.httpsUrl().toString();
        while (root.endsWith(u'/')) {
            root.chop(1);
        }
        return root + pathAndQuery;
    }

    // The next bridge reply is `body`.
    void queueReply(const QString& body) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("loginBridge")},
                                        {QStringLiteral("kind"), QStringLiteral("body")},
                                        {QStringLiteral("body"), body}}));
    }

    // The callback may run before this returns, as for a refused address, or later while events
    // are pumped. It writes into the fixture, so an answer still due must arrive while the fixture
    // lives.
    void request(const QString& url, const QString& type = QString()) {
        QVEMLoginManager::sharedManager().requestTokenForUrl(
            url, type, [this](const QString& answer, bool success) {
                answers_.push_back({answer, success});
            });
    }

    // Satisfied by more answers than asked for too. A case that needs exactly one therefore calls
    // settle() afterwards and compares the size.
    bool waitForAnswers(size_t count) {
        return testsupport::waitUntil([&] { return answers_.size() >= count; }, 20000);
    }

    // Pumps for a short while to show that nothing more comes.
    static void settle() {
        // The condition is never true, so waitUntil runs to its limit and serves as a plain event
        // pump.
        testsupport::waitUntil([] { return false; }, 300);
    }

    // The reply code of each bridge call the server saw.
    QStringList replyCodes() const {
        QStringList codes;
        // The log holds calls of other functions too, so entries are picked by functionId. The
        // code is read as text, which makes a numeric 0 and "0" compare alike.
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap call = entry.toMap();
            if (call.value(QStringLiteral("functionId")).toString() == u"loginBridge") {
                codes << call.value(QStringLiteral("code")).toString();
            }
        }
        return codes;
    }

    // Counts calls, not successes: an entry without a code still adds an empty string to the list.
    int bridgeCalls() const { return int(replyCodes().size()); }

    // The test framework builds a new fixture object for each case, so each one starts with its
    // own server and no answers.
    testsupport::StoreServer server_;
    std::vector<Answer> answers_;
};

// The table fixes the order of choice. An absolute url in the reply is loaded as it stands;
// without a usable one the token is appended to the requested address; a refused reply gives back
// the requested address with false.
TEST_F(LoginBridge, RepliesGiveTheAddressToLoad) {
    struct Case {
        const char* name;
        QString requested;
        QString reply;
        QString expected; // empty: the requested address
        bool success;
    };
    const QString page = storePage(QStringLiteral("/activity/draw.html"));
    const QString withQuery = storePage(QStringLiteral("/activity/draw.html?id=7"));
    // Differs from the requested page by its query, so the first row can tell that the reply's url
    // was taken. That reply carries a token as well, which must not be added to the url.
    const QString loggedIn = storePage(QStringLiteral("/activity/draw.html?sso=1"));
    const Case cases[] = {
        {"absolute url", page,
         QStringLiteral(R"({"code":"0","url":"%1","tokenKey":"tk"})").arg(loggedIn), loggedIn,
         true},
        {"token, no query", page, QStringLiteral(R"({"code":0,"tokenKey":"tk1"})"),
         page + QStringLiteral("?tokenKey=tk1"), true},
        {"token after a query", withQuery, QStringLiteral(R"({"code":"0","tokenKey":"tk2"})"),
         withQuery + QStringLiteral("&tokenKey=tk2"), true},
        {"url without scheme, token", page,
         QStringLiteral(R"({"code":"0","url":"/relative/page","tokenKey":"tk3"})"),
         page + QStringLiteral("?tokenKey=tk3"), true},
        {"token escaped whole", page, QStringLiteral(R"({"code":"0","tokenKey":"a&b=c"})"),
         page + QStringLiteral("?tokenKey=a%26b%3Dc"), true},
        {"url on a foreign host",
         page,
         QStringLiteral(R"({"code":"0","url":"https://example.com/x","tokenKey":"tk"})"),
         {},
         false},
        {"neither url nor token", page, QStringLiteral(R"({"code":"0"})"), {}, false},
        {"no code", page, QStringLiteral(R"({"url":"%1"})").arg(loggedIn), {}, false},
        {"non-zero code", page, QStringLiteral(R"({"code":"5","tokenKey":"tk"})"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers pile up across rows. Without this the wait below would end at once on the
        // previous row's answer.
        answers_.clear();
        queueReply(c.reply);
        request(c.requested);
        ASSERT_TRUE(waitForAnswers(1));
        // The wait ends on the first answer; this gives a second one time to arrive before the
        // count is checked.
        settle();
        ASSERT_EQ(answers_.size(), 1u);
        EXPECT_EQ(answers_[0].url, c.expected.isEmpty() ? c.requested : c.expected);
        EXPECT_EQ(answers_[0].success, c.success);
    }
}

TEST_F(LoginBridge, TheTypeGoesAsUrlKeyWithEbookMForNone) {
    const QString page = storePage(QStringLiteral("/gift/send.html"));
    // Looks the request up by the address it was made for, so it must be called after request(). A
    // second request for the page takes over the same entry, which is why the later call reads
    // "lottery".
    const auto sentType = [&] {
        const auto& request = QVEMLoginManager::sharedManager().requestInfo().at(page);
        return request->requestModel()->params().toMap().value(QStringLiteral("urlKey")).toString();
    };
    ASSERT_TRUE(server_.clearRequestLog());
    request(page, QString());
    EXPECT_EQ(sentType(), QStringLiteral("ebook-m"));
    // The first answer must be in before the same address is asked for again, since a new request
    // cancels one still under way.
    ASSERT_TRUE(waitForAnswers(1));
    request(page, QStringLiteral("lottery"));
    EXPECT_EQ(sentType(), QStringLiteral("lottery"));
    ASSERT_TRUE(waitForAnswers(2));
    // Both taken by the server, and a visitor has nothing to bridge: the page opens as it is.
    EXPECT_EQ(replyCodes(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(answers_[0].url, page);
    EXPECT_FALSE(answers_[0].success);
}

TEST_F(LoginBridge, ASignedInUserGetsTheTokenTheServerIssued) {
    const QByteArray session = server_.signIn(QStringLiteral("reader"));
    ASSERT_FALSE(session.isEmpty());
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(session);
    ASSERT_FALSE(cookies.isEmpty());
    // The session cookie in the shared store is what sets this request apart from the visitor's in
    // the case above.
    platform::CookieStore::shared().setCookie(cookies.first(), server_.httpsUrl());
    const QString page = storePage(QStringLiteral("/activity/draw.html?id=7"));
    request(page);
    ASSERT_TRUE(waitForAnswers(1));
    // The cookie store is shared by the process, so the session is removed before later cases run.
    platform::CookieStore::shared().deleteAllCookies();
    EXPECT_TRUE(answers_[0].success);
    // The token is the server's choice, so the checks cover its presence and place: id=7 is kept
    // and "&tokenKey=" follows it.
    const QUrlQuery query(QUrl(answers_[0].url).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("id")), QStringLiteral("7"));
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("tokenKey")).isEmpty());
    EXPECT_TRUE(answers_[0].url.startsWith(page + QStringLiteral("&tokenKey=")));
}

TEST_F(LoginBridge, NothingStartsWithoutAnAddressOrACallback) {
    ASSERT_TRUE(server_.clearRequestLog());
    request(QString());
    // With an empty callback no answer could be recorded even if a request went out. The server's
    // log and the manager's request table have to show that nothing started.
    QVEMLoginManager::sharedManager().requestTokenForUrl(storePage(QStringLiteral("/p")), {});
    settle();
    EXPECT_TRUE(answers_.empty());
    EXPECT_EQ(bridgeCalls(), 0);
    EXPECT_TRUE(QVEMLoginManager::sharedManager().requestInfo().empty());
}

TEST_F(LoginBridge, AddressesOffTheStoreHostsAreAnsweredAtOnceWithoutARequest) {
    ASSERT_TRUE(server_.clearRequestLog());
    // Each fails in its own way: a foreign host, a scheme that is not a web one, a script address
    // and text that is no address at all.
    const QString cases[] = {QStringLiteral("https://example.com/draw.html"),
                             QStringLiteral("ftp://127.0.0.1/draw.html"),
                             QStringLiteral("javascript:alert(1)"), QStringLiteral("not a url")};
    for (const QString& url : cases) {
        SCOPED_TRACE(url.toStdString());
        answers_.clear();
        request(url);
        ASSERT_EQ(answers_.size(), 1u); // before the call returns
        EXPECT_EQ(answers_[0].url, url);
        EXPECT_FALSE(answers_[0].success);
    }
    settle();
    EXPECT_EQ(bridgeCalls(), 0);
}

TEST_F(LoginBridge, ASecondRequestForTheSameAddressCancelsTheFirst) {
    const QString page = storePage(QStringLiteral("/activity/draw.html"));
    // Keeps the first request open at the server, so it is still unanswered when the second one
    // starts.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("loginBridge")},
                                    {QStringLiteral("kind"), QStringLiteral("hold")}}));
    // The first callback has its own list, so an answer can be traced to the request it belongs
    // to.
    std::vector<Answer> first;
    QVEMLoginManager::sharedManager().requestTokenForUrl(
        page, [&first](const QString& url, bool success) {
            first.push_back({url, success});
        });
    // The first request must have taken the queued hold before the next reply is queued, or the
    // second request could be the one held.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return server_.hook("GET", QStringLiteral("/held"))
                       .json.value(QStringLiteral("held"))
                       .toInt() > 0;
        },
        20000));
    queueReply(QStringLiteral(R"({"code":"0","tokenKey":"second"})"));
    request(page);
    ASSERT_TRUE(waitForAnswers(1));
    // Lets the first reply go after the second has been answered. A cancelled request must stay
    // silent even then.
    server_.releaseHeld();
    settle();
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].url, page + QStringLiteral("?tokenKey=second"));
    // The entry outlives its answer, and the manager can lead from the request back to the
    // address.
    EXPECT_EQ(QVEMLoginManager::sharedManager().urlOfRequest(
                  *QVEMLoginManager::sharedManager().requestInfo().at(page)),
              page);
}

// A dropped connection ends like a refused reply: one answer, the address unchanged and success
// false.
TEST_F(LoginBridge, ATransportFailureAnswersTheRequestedAddress) {
    const QString page = storePage(QStringLiteral("/activity/draw.html"));
    // Every attempt of the channel's budget fails.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("loginBridge")},
                                    {QStringLiteral("kind"), QStringLiteral("drop")},
                                    {QStringLiteral("times"), QStringLiteral("5")}}));
    request(page);
    ASSERT_TRUE(waitForAnswers(1));
    settle();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].url, page);
    EXPECT_FALSE(answers_[0].success);
}

} // namespace

} // namespace qvemloginmanagertest
