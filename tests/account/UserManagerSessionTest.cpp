// The session state: the saved account across logouts, the login cookie the manager sets and
// watches, and where the password is kept.

#include "tests/account/AccountTestSupport.h"

#include "src/data/RXUser.h"

#include "platform/core/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>

namespace usermanagersessiontest {

using namespace accounttest;

namespace {

// Checks what the manager remembers of an account between logins and when it decides that a
// session is over. Each login leaves a cookie belonging to its road, and the manager ends the
// session when that cookie is lost or changed in the store. The tests change the shared cookie
// store directly and then ask the manager for its state. The store, defaults, keychain and manager
// are shared objects, so tests with several cases put them back at the start of each one.
class Session : public AccountServerTest {};

TEST_F(Session, AFreshDeviceHasNoAccount) {
    EXPECT_EQ(UserManager::currentUserPin(), QStringLiteral(""));
    // A null QString compares equal to an empty one, so the line above cannot tell them apart.
    // This one holds the promise that callers get empty text and not null.
    EXPECT_FALSE(UserManager::currentUserPin().isNull());
    EXPECT_EQ(UserManager::currentUserID(), 0);
    EXPECT_EQ(manager().currentLoginUser(), nullptr);
    EXPECT_FALSE(manager().isLoggedIn());
    EXPECT_EQ(manager().rxUserInfo(), nullptr);
}

TEST_F(Session, LogoutKeepsThePinButForgetsPasswordAndCookies) {
    useJointLogin(false);
    logIn(kPlainUser, kPlainPassword);
    ASSERT_TRUE(manager().isLoggedIn());
    const QString pin = UserManager::currentUserPin();
    ASSERT_FALSE(pin.isEmpty());
    // The password and the cookie are asserted to be there before the logout. Without that, their
    // absence afterwards would prove nothing.
    ASSERT_EQ(savedPassword(kPlainUser), text(kPlainPassword));
    ASSERT_TRUE(loginCookie(UserManager::kAppLoginCookie));
    platform::CookieStore& store = platform::CookieStore::shared();
    const QUrl elsewhere(QStringLiteral("https://books.example.org/"));
    // Two cookies on a host that has nothing to do with the login: one without an expiry date,
    // which makes it a session cookie, and one that lasts 30 days. Logout must remove the first
    // and keep the second.
    QNetworkCookie lasting("remembered", "1");
    lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    ASSERT_TRUE(store.setCookie(QNetworkCookie("session", "1"), elsewhere));
    ASSERT_TRUE(store.setCookie(lasting, elsewhere));

    manager().logout();

    EXPECT_FALSE(manager().isLoggedIn());
    EXPECT_EQ(UserManager::currentUserPin(), pin);
    // The account can still be had after the logout, rebuilt from what stays saved: it has its
    // name, but no password, since that was removed from the keychain.
    const std::shared_ptr<QVUserModel> rebuilt = manager().currentLoginUser();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->userName(), text(kPlainUser));
    EXPECT_TRUE(rebuilt->password().isEmpty());
    EXPECT_TRUE(savedPassword(kPlainUser).isEmpty());
    EXPECT_FALSE(loginCookie(UserManager::kAppLoginCookie));
    EXPECT_FALSE(loginCookie(UserManager::kWskeyCookie));
    QList<QByteArray> left;
    for (const QNetworkCookie& cookie : store.cookies(elsewhere)) {
        left << cookie.name();
    }
    EXPECT_EQ(left, QList<QByteArray>{"remembered"}) << "the HTTP session ends, nothing more";
    EXPECT_EQ(events_.count(QVMsgUserLoginSuccess), 1) << "logout posts nothing";
    EXPECT_EQ(events_.count(QVMsgUserLoginFailed), 0);
}

// What happens to the login cookie, while logged in or not, and whether the session ends.
enum class CookieChange { Removed, GivenAnExpiry, Untouched };

// The rule behind the rows: only the cookie of the road in use counts, wskey for the login service
// and _applogin_ for the gateway. The session ends if that cookie goes away or gets an expiry date
// and so stops being a session cookie. The other road's cookie may go without effect.
struct WatcherCase {
    const char* name;
    bool joint;          // the switch, and the road of the login
    bool loggedIn;       // a login ran before the change
    // In the row with Untouched this names the cookie that stays; the change is made to an
    // unrelated one.
    const char* changed; // the cookie changed
    CookieChange change;
    // The opposite of this value is the expected cookie error flag, so a row cannot ask for an
    // ended session without an error.
    bool staysLoggedIn;
};

TEST_F(Session, CookieWatcherTable) {
    const WatcherCase cases[] = {
        {"joint: wskey removed", true, true, UserManager::kWskeyCookie, CookieChange::Removed,
         false},
        {"joint: wskey with an expiry", true, true, UserManager::kWskeyCookie,
         CookieChange::GivenAnExpiry, false},
        {"joint: the gateway cookie removed", true, true, UserManager::kAppLoginCookie,
         CookieChange::Removed, true},
        {"joint: another change, wskey kept", true, true, UserManager::kWskeyCookie,
         CookieChange::Untouched, true},
        {"gateway: _applogin_ removed", false, true, UserManager::kAppLoginCookie,
         CookieChange::Removed, false},
        {"gateway: _applogin_ with an expiry", false, true, UserManager::kAppLoginCookie,
         CookieChange::GivenAnExpiry, false},
        {"gateway: wskey removed", false, true, UserManager::kWskeyCookie, CookieChange::Removed,
         true},
    };
    for (const WatcherCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager goes before its cookies do. A row that keeps its session leaves a
        // logged-in manager behind, and clearing the store first would end that session as a side
        // effect.
        UserManager::resetSharedUserManager();
        platform::CookieStore::shared().deleteAllCookies();
        useJointLogin(c.joint);
        logIn(c.joint ? kPlainUser : kPhoneUser, c.joint ? kPlainPassword : kPhonePassword);
        ASSERT_TRUE(manager().isLoggedIn());
        // Each login asks the server for the switch again; the answer to the previous case's
        // login can arrive during this one and set the switch that case used. The switch of
        // this case is set again, as its server now answers.
        AppManager::sharedManager().setISOpenJointLogin(c.joint);
        // A wskey beside the gateway's cookie, so its removal is a change.
        if (!c.joint) {
            ASSERT_TRUE(platform::CookieStore::shared().setCookie(
                QNetworkCookie("wskey", "x"), QUrl(UserManager::loginCookieURL())));
        }
        platform::CookieStore& store = platform::CookieStore::shared();
        const std::optional<QNetworkCookie> cookie = loginCookie(c.changed);
        switch (c.change) {
        case CookieChange::Removed:
            // Removing a cookie that is not there would change nothing, and a row that expects the
            // session to survive would then pass without having tried anything.
            ASSERT_TRUE(cookie);
            UserManager::clearnCookieByCookiesForURL(UserManager::loginCookieURL(),
                                                     text(c.changed));
            break;
        case CookieChange::GivenAnExpiry: {
            ASSERT_TRUE(cookie);
            // The copy keeps name, domain, path and value, so storing it replaces the cookie in
            // place. The expiry date is all that differs.
            QNetworkCookie lasting = *cookie;
            lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
            ASSERT_TRUE(store.setCookie(lasting, QUrl(UserManager::loginCookieURL())));
            break;
        }
        case CookieChange::Untouched:
            // The store does change here, just not in the cookie that matters, so the manager must
            // look at its own cookie before it ends the session.
            ASSERT_TRUE(
                store.setCookie(QNetworkCookie("other", "1"), QUrl(UserManager::loginCookieURL())));
            break;
        }
        // Nothing is waited for and no events are processed between the change and this check, so
        // the manager has to react while the store is being changed.
        EXPECT_EQ(manager().isLoggedIn(), c.staysLoggedIn);
        EXPECT_EQ(manager().cookieErrorHappened(), !c.staysLoggedIn);
    }
}

TEST_F(Session, ALostCookieWhileLoggedOutChangesNothing) {
    for (const bool joint : {true, false}) {
        SCOPED_TRACE(joint ? "joint" : "gateway");
        AppManager::sharedManager().setISOpenJointLogin(joint);
        platform::CookieStore& store = platform::CookieStore::shared();
        const QUrl url(UserManager::loginCookieURL());
        // Both cookies are set first so that there is something to lose. The same removals end a
        // session in the table above; with nobody logged in they must not raise the error flag
        // either, as that flag can start an automatic login.
        ASSERT_TRUE(store.setCookie(QNetworkCookie("wskey", "a"), url));
        ASSERT_TRUE(store.setCookie(QNetworkCookie("_applogin_", "b"), url));
        UserManager::clearnCookieByCookiesForURL(url.toString(), QStringLiteral("wskey"));
        UserManager::clearnCookieByCookiesForURL(url.toString(), QStringLiteral("_applogin_"));
        EXPECT_FALSE(manager().isLoggedIn());
        EXPECT_FALSE(manager().cookieErrorHappened());
    }
}

TEST_F(Session, TheTicketCookieIsSecureSessionOnlyAndKeptOffForeignPlainHttp) {
    logIn(kPlainUser, kPlainPassword); // the login service's road: the client holds a ticket
    const QString url = UserManager::loginCookieURL();
    ASSERT_TRUE(url.startsWith(u"https://127.0.0.1")) << url.toStdString();

    const std::optional<QNetworkCookie> wskey = loginCookie(UserManager::kWskeyCookie);
    ASSERT_TRUE(wskey);
    EXPECT_TRUE(wskey->isSecure());
    EXPECT_TRUE(wskey->isSessionCookie());
    EXPECT_FALSE(wskey->domain().startsWith(u'.')) << "an IP host keeps a host-only cookie";
    EXPECT_EQ(wskey->path(), QStringLiteral("/"));
    // These are the characters in which standard Base64 differs from its unpadded form for URLs.
    // The ticket has to be in the cookie without them.
    EXPECT_FALSE(wskey->value().contains('=') || wskey->value().contains('+') ||
                 wskey->value().contains('/'));

    // The rule behind the table: https stores a secure cookie for any host shown, plain http
    // stores one only for the local machine and then not as secure, and other schemes or text that
    // is no address store nothing. A named host gets a leading dot, as in ".localhost", while an
    // IP address stays as it is.
    struct Case {
        const char* url;
        bool stored;
        bool secure;
        const char* domain;
    };
    const Case cases[] = {
        {"https://books.example.org/", true, true, ".books.example.org"},
        {"http://books.example.org/", false, false, ""},
        {"http://127.0.0.1:8080/", true, false, "127.0.0.1"},
        {"http://localhost/", true, false, ".localhost"},
        {"ftp://books.example.org/", false, false, ""},
        {"not an address", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // An empty store lets the count below speak for this case alone. The ticket itself is held
        // by the login client, so clearing the cookies does not take away what the next one is
        // made from.
        platform::CookieStore::shared().deleteAllCookies();
        EXPECT_EQ(manager().setCookieByCookiesForURL(text(c.url), QStringLiteral("wskey")),
                  c.stored);
        const QList<QNetworkCookie> held = platform::CookieStore::shared().storedCookies();
        ASSERT_EQ(held.size(), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(held.front().isSecure(), c.secure);
            EXPECT_EQ(held.front().domain(), text(c.domain));
            EXPECT_TRUE(held.front().isSessionCookie());
        }
    }
}

TEST_F(Session, ThePasswordLivesInTheKeychainOnly) {
    logIn(kPlainUser, kPlainPassword);
    EXPECT_EQ(savedPassword(kPlainUser), text(kPlainPassword));
    // The raw bytes of the file are searched, so the password would be found under any key and not
    // only where one expects it.
    const auto contains = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(kPlainPassword);
    };
    EXPECT_FALSE(contains(platform::UserDefaults::standard().filePath()));
    EXPECT_FALSE(contains(QVConfigManager::sharedManager().filePath()));
    const std::shared_ptr<QVUserModel> user = manager().currentLoginUser();
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->password().isEmpty()) << "the current account keeps no password in memory";
    // The text form of an account may end up in logs, so it is checked apart from the password
    // field.
    EXPECT_FALSE(user->description().contains(text(kPlainPassword)));
}

TEST_F(Session, SavedProfileTextAndEmptyTextKeepsIt) {
    UserManager::saveRXUserInfoWithJsonStr(
        QStringLiteral(R"({"id":77,"qv_user_name":"p77","name":"七七"})"));
    // Null and empty text are both tried after a good profile, and neither may overwrite it. No
    // login runs in this test, so the profile read back comes from the saved text.
    UserManager::saveRXUserInfoWithJsonStr(QString());
    UserManager::saveRXUserInfoWithJsonStr(QStringLiteral(""));
    const std::shared_ptr<RXUser> profile = manager().rxUserInfo();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->userID(), 77);
}

} // namespace

} // namespace usermanagersessiontest
