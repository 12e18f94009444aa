/*
 * Checks which cookies the store accepts, which it returns for a URL, when it signals a change and
 * what it writes to disk. The first test sends real requests through the shared HTTP client and
 * the shared store to a loopback server. The others each build a store on a file in a temporary
 * directory, so they have no state in common. Persistence is checked by opening a second store on
 * the same path and comparing what it loads.
 */
#include "platform/net/CookieStore.h"

#include "platform/core/Paths.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace cookiestoretest {

using platform::CookieStore;
using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using Server = testsupport::LoopbackHttpServer;

namespace {

// A cookie set without a domain or path takes them from this URL: the host books.example.com and
// the path /store/.
const QUrl kSite(QStringLiteral("https://books.example.com/store/"));

// Without a valid expiry the cookie stays a session cookie, which the store keeps in memory but
// does not write to its file.
QNetworkCookie cookie(const QByteArray& name, const QByteArray& value,
                      const QDateTime& expires = {}) {
    QNetworkCookie c(name, value);
    if (expires.isValid()) {
        c.setExpirationDate(expires);
    }
    return c;
}

const QDateTime kFarFuture(QDate(2098, 1, 1), QTime(0, 0), Qt::UTC);

// Sorted, so that comparisons don't depend on the order in which the store returns its cookies.
// Expected lists have to be in alphabetical order too.
QStringList names(const QList<QNetworkCookie>& cookies) {
    QStringList out;
    for (const QNetworkCookie& c : cookies) {
        out.append(QString::fromUtf8(c.name()));
    }
    out.sort();
    return out;
}

} // namespace

TEST(CookieStore, CookiesAReplySetsGoBackOnTheNextRequest) {
    Server server;
    server.setReply("/login", Server::Reply::ok("welcome")
                                  .header("Set-Cookie", "sid=abc123; Path=/; HttpOnly")
                                  .header("Set-Cookie", "lang=zh; Path=/; Expires=Wed, 01 Jan "
                                                        "2098 00:00:00 GMT"));
    server.setReply("/shelf", Server::Reply::ok("books"));
    int changes = 0;
    // The shared store outlives the case: the connection ends with it.
    const QObject scope;
    QObject::connect(&CookieStore::shared(), &CookieStore::cookiesChanged, &scope,
                     [&] { ++changes; });

    // The status code stays 0 until the callback replaces this response, so the wait below uses it
    // as the sign that a reply has come.
    HttpResponse first;
    HttpClient::shared().send(HttpRequest(server.url("/login")),
                              [&](const HttpResponse& r) { first = r; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.statusCode != 0; }));
    // A lower bound, as the two cookies of one reply may be signalled together or one by one.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(names(CookieStore::shared().cookies(server.url("/"))), (QStringList{"lang", "sid"}));

    bool done = false;
    HttpClient::shared().send(HttpRequest(server.url("/shelf")),
                              [&](const HttpResponse&) { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    // The header is searched for each pair instead of being compared whole, so the order of the
    // cookies in it is left open.
    const QByteArray sent = server.requests("/shelf").front().header("Cookie");
    EXPECT_TRUE(sent.contains("sid=abc123")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("lang=zh")) << sent.toStdString();
    // The login request went out without cookies, so the ones sent to /shelf can only have come
    // from the login reply.
    EXPECT_FALSE(server.requests("/login").front().hasHeader("Cookie"));

    // Only the persistent one reaches the disk.
    CookieStore reloaded(CookieStore::shared().filePath());
    EXPECT_EQ(names(reloaded.storedCookies()), QStringList{"lang"});
    // The shared store is made once per process, under the library folder of the app home of
    // the case that first used it (not always this one).
    EXPECT_TRUE(
        CookieStore::shared().filePath().endsWith(QStringLiteral("/Library/Cookies/Cookies.json")))
        << CookieStore::shared().filePath().toStdString();
}

// The steps run in order on one store, and each relies on what the earlier ones left there. The
// answer and the signal count are separate: setting an identical cookie is accepted with true but
// changes nothing, so no signal follows.
TEST(CookieStore, ChangesAreSignalledOncePerRealChange) {
    QTemporaryDir dir;
    CookieStore store(dir.filePath("Cookies.json"));
    int changes = 0;
    QObject::connect(&store, &CookieStore::cookiesChanged, [&] { ++changes; });

    struct Step {
        const char* what;
        std::function<bool()> action;
        bool answer;
        int signals;
    };
    const Step steps[] = {
        {"set", [&] { return store.setCookie(cookie("a", "1"), kSite); }, true, 1},
        {"set the same again", [&] { return store.setCookie(cookie("a", "1"), kSite); }, true, 0},
        {"change its value", [&] { return store.setCookie(cookie("a", "2"), kSite); }, true, 1},
        {"set for a foreign domain",
         [&] {
             // The site books.example.com may not set a cookie for .elsewhere.org, so the store
             // refuses it and stays silent.
             QNetworkCookie c = cookie("x", "1");
             c.setDomain(".elsewhere.org");
             return store.setCookie(c, kSite);
         },
         false, 0},
        {"delete", [&] { return store.deleteCookie(store.cookies(kSite).value(0)); }, true, 1},
        {"delete again",
         [&] {
             // Rebuilt by hand with the domain and path the store filled in when "a" was set, so
             // it names the same cookie. The answer is false only because the previous step has
             // already removed it.
             QNetworkCookie c = cookie("a", "2");
             c.setDomain("books.example.com");
             c.setPath("/store/");
             return store.deleteCookie(c);
         },
         false, 0},
        {"set two",
         [&] {
             // Two real changes, so two signals. One cookie is a session cookie and the other
             // persistent, which lets the next step show that deleting all removes both kinds with
             // a single signal.
             return store.setCookie(cookie("b", "1"), kSite) &&
                    store.setCookie(cookie("c", "1", kFarFuture), kSite);
         },
         true, 2},
        {"delete all",
         [&] {
             store.deleteAllCookies();
             return true;
         },
         true, 1},
        {"delete all of nothing",
         [&] {
             store.deleteAllCookies();
             return true;
         },
         true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Reset for each step, so a step is compared with its own signals and not with the running
        // total.
        changes = 0;
        EXPECT_EQ(step.action(), step.answer);
        EXPECT_EQ(changes, step.signals);
    }
    EXPECT_TRUE(store.storedCookies().isEmpty());
}

TEST(CookieStore, LookupFollowsDomainPathAndSecure) {
    QTemporaryDir dir;
    CookieStore store(dir.filePath("Cookies.json"));
    // Has no domain or path of its own, so it belongs to books.example.com below /store/ and,
    // being secure, to https only.
    QNetworkCookie secure = cookie("token", "t");
    secure.setSecure(true);
    ASSERT_TRUE(store.setCookie(secure, kSite));
    QNetworkCookie wide = cookie("region", "cn");
    // The leading dot opens the cookie to subdomains, so api.example.com gets it as well.
    wide.setDomain(".example.com");
    wide.setPath("/");
    ASSERT_TRUE(store.setCookie(wide, kSite));

    struct Case {
        const char* url;
        QStringList expected;
    };
    // Each URL after the first takes away one condition. Plain http loses "token" because it is
    // secure, /other because of its path and api.example.com because of its host; example.org
    // matches neither cookie.
    const Case cases[] = {
        {"https://books.example.com/store/item", {"region", "token"}},
        {"http://books.example.com/store/item", {"region"}},
        {"https://books.example.com/other", {"region"}},
        {"https://api.example.com/", {"region"}},
        {"https://example.org/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(names(store.cookies(QUrl(QString::fromUtf8(c.url)))), c.expected);
    }
}

TEST(CookieStore, PersistsNonSessionCookiesPrivately) {
    QTemporaryDir dir;
    // The Cookies folder does not exist yet, so the store has to create it when it first saves.
    const QString path = dir.filePath("Cookies/Cookies.json");
    {
        CookieStore store(path);
        store.setCookie(cookie("session", "s"), kSite);
        EXPECT_FALSE(QFileInfo::exists(path)); // nothing worth keeping yet
        store.setCookie(cookie("kept", "k", kFarFuture), kSite);
    }
    // Masks the mode down to the read bits of group and others; an empty result means neither may
    // read the file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    CookieStore reloaded(path);
    const QList<QNetworkCookie> cookies = reloaded.cookies(kSite);
    // Fatal, because the lines below index the first element. A count of one also shows that the
    // session cookie was not saved.
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies[0].name(), "kept");
    EXPECT_EQ(cookies[0].value(), "k");
    EXPECT_EQ(cookies[0].domain(), "books.example.com");
    EXPECT_EQ(cookies[0].path(), "/store/");
    EXPECT_EQ(cookies[0].expirationDate(), kFarFuture);
}

TEST(CookieStore, LoadingDropsCookiesExpiredByThePlatformClock) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Cookies.json");
    {
        // The inner scope closes the file, which flushes the bytes before the store opens it. The
        // expected layout is a JSON object whose "cookies" array holds one Set-Cookie style string
        // per cookie.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The test clock reads 2026-01-01.
        file.write(
            R"({"cookies":[)"
            R"("old=1; expires=Sun, 01-Jun-2025 00:00:00 GMT; domain=books.example.com; path=/",)"
            R"("new=1; expires=Thu, 01-Jan-2099 00:00:00 GMT; domain=books.example.com; path=/"]})");
    }
    CookieStore store(path);
    EXPECT_EQ(names(store.storedCookies()), QStringList{"new"});
}

TEST(CookieStore, CorruptFileGivesAnEmptyStoreThatSavesAgain) {
    // An empty file, text that is not JSON, JSON cut off in the middle, an array where an object
    // belongs, and the right layout with entries that are no cookies: a number and a string
    // without a name.
    const QByteArray corrupt[] = {"", "not json at all", "{\"cookies\":[", "[1,2,3]",
                                  "{\"cookies\":[42, \"=;;\"]}"};
    for (const QByteArray& bytes : corrupt) {
        SCOPED_TRACE(bytes.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("Cookies.json");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        CookieStore store(path);
        EXPECT_TRUE(store.storedCookies().isEmpty());
        // Setting a persistent cookie must replace the damaged file with a readable one, which the
        // second store then proves by loading it.
        ASSERT_TRUE(store.setCookie(cookie("fresh", "1", kFarFuture), kSite));
        CookieStore reloaded(path);
        EXPECT_EQ(names(reloaded.storedCookies()), QStringList{"fresh"});
    }
}

} // namespace cookiestoretest
