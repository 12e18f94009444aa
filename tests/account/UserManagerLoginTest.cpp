// Logging in on both roads against the store server: duplicate taps, the gateway body, what a
// success saves and starts, what a failure forgets, captcha and risk answers, the messaging
// platform, the automatic login with and without a ticket, and a switch that flips mid-login.

#include "tests/account/AccountTestSupport.h"
#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/UserDefaults.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Window.h"

namespace usermanagerlogintest {

using namespace accounttest;
using Fields = testsupport::StoreServer::Fields;

namespace {

// Drives the shared UserManager through logins on its two roads and checks the traces each attempt
// leaves. The gateway road sends unionLoginNew and can answer through a completion; the login
// service road uses numbered commands such as 2/6 and answers through notifications. Each test
// picks its road by the switch or by the method it calls, acts, waits for an outcome, then reads
// the events, the server's request log, the recorded service calls and the saved state. Events add
// up within a test, so a wait names a total, and the request log is cleared just before the step
// under test.
class Login : public AccountServerTest {
protected:
    void addAccount(const QString& name, const QString& password) {
        // ASSERT_TRUE leaves only this helper, not the test that called it: a refused hook is
        // recorded as a fatal failure while the caller runs on with an account the server does not
        // know.
        ASSERT_TRUE(
            server_
                .hook("POST", QStringLiteral("/login/accounts"),
                      {{QStringLiteral("account"), name}, {QStringLiteral("password"), password}})
                .ok());
    }

    // Closes the window in which the first outcome of the process is treated apart.
    void passFirstOutcomeWindow() {
        // The test clock is moved instead of sleeping. Events are then processed so that work now
        // due can run, and the manager's own flag, not the time passed, tells that the window has
        // closed.
        testsupport::testClock().advance(2100);
        testsupport::processEvents();
        ASSERT_TRUE(testsupport::waitUntil([] { return manager().isHasPerformAutoLogined(); }));
    }

    // Waits for the gateway completion; the reply and error it got.
    struct Completed {
        // A count and not a flag, so a completion that runs twice and one that is dropped both
        // show in an exact comparison.
        int calls = 0;
        QVariantMap reply;
        NetError error;
    };
    // The returned closure shares ownership of the record, so a completion that is kept and run
    // after the test body has ended still writes to live memory. A second run would overwrite
    // reply and error but leave the count at 2.
    UserManager::LoginCompletion completion(std::shared_ptr<Completed> completed) {
        return [completed](const QVariantMap& reply, const NetError& error) {
            ++completed->calls;
            completed->reply = reply;
            completed->error = error;
        };
    }
};

// Both calls are made before the test waits for anything, so the second finds the first still
// under way. The account is registered with the plain password and the model carries it plain too;
// the hashing is left to the manager, and the login succeeds only if the server accepts what it
// sent.
TEST_F(Login, TwoTapsSendOneGatewayLoginWithTheHashedPassword) {
    EXPECT_EQ(ZODOdevUtils::MD5Encode(QStringLiteral("123456")),
              QStringLiteral("e10adc3949ba59abbe56e057f20f883e"));
    addAccount(QStringLiteral("sixdigits"), QStringLiteral("123456"));
    useJointLogin(false);
    server_.clearRequestLog();

    const QVUserModel user = [] {
        QVUserModel u;
        u.setUserName(QStringLiteral("sixdigits"));
        u.setPassword(QStringLiteral("123456"));
        return u;
    }();
    auto first = std::make_shared<Completed>();
    auto second = std::make_shared<Completed>();
    manager().loginWithUser(user, completion(first));
    manager().loginWithUser(user, completion(second));
    ASSERT_TRUE(waitForOutcomes());
    // The outcome notification and the completion are two signals, so the completion gets its own
    // wait. The result of this wait is not asserted because the exact count below reports a miss,
    // and by then a completion for the second tap would have had its chance as well.
    testsupport::waitUntil([&] { return first->calls > 0; });

    EXPECT_EQ(first->calls, 1);
    EXPECT_TRUE(first->error.isNull());
    EXPECT_EQ(second->calls, 0) << "the second tap is dropped without its completion";
    const QList<QVariantMap> sent = logged(QStringLiteral("unionLoginNew"));
    ASSERT_EQ(sent.size(), 1);
    const QVariantMap body = sent.front().value(QStringLiteral("body")).toMap();
    EXPECT_EQ(body.value(QStringLiteral("loginname")).toString(), QStringLiteral("sixdigits"));
    EXPECT_EQ(body.value(QStringLiteral("giftCardInfo")).toString(),
              QStringLiteral("promotionVersion"));
    EXPECT_FALSE(body.contains(QStringLiteral("validateCode")));
    EXPECT_TRUE(manager().isLoggedIn()) << "the server took the MD5 of 123456";
    EXPECT_EQ(events_.count(QVMsgUserLoginCallback), 0) << "the gateway road posts no callback";
}

// The rule behind the table: a key that is not empty wins, otherwise an answer that is not empty
// is sent, otherwise the field is left out altogether. With answer "1234" and key "" the body
// carries "1234"; with both empty it has no validateCode at all, not an empty one.
TEST_F(Login, ValidateCodeTable) {
    struct Case {
        const char* name;
        const char* authCode;
        const char* encryptKey;
        const char* sent; // nullptr: absent
    };
    const Case cases[] = {
        {"both set: the key", "1234", "k-5678", "k-5678"},
        {"only the answer", "1234", nullptr, "1234"},
        {"only the key", nullptr, "k-5678", "k-5678"},
        {"empty key: the answer", "1234", "", "1234"},
        {"both empty", "", "", nullptr},
        {"both missing", nullptr, nullptr, nullptr},
    };
    useJointLogin(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequestLog();
        QVUserModel user = account(kPictureUser, "wrong-password");
        // A null pointer leaves the setter uncalled, while "" calls it with empty text. The table
        // thus tries a value never set and a value set to nothing apart, and expects the same body
        // from both.
        if (c.authCode) {
            user.setAuthCode(text(c.authCode));
        }
        if (c.encryptKey) {
            user.setEncryptKey(text(c.encryptKey));
        }
        // Outcomes from earlier rows are still counted, so each row waits for one more than it
        // found. A fixed total of 1 would be met at once from the second row on, and the log would
        // be read before the request got there.
        const int before = events_.outcomes();
        manager().loginWithUser(user);
        ASSERT_TRUE(waitForOutcomes(before + 1));
        const QList<QVariantMap> sent = logged(QStringLiteral("unionLoginNew"));
        ASSERT_EQ(sent.size(), 1);
        const QVariantMap body = sent.front().value(QStringLiteral("body")).toMap();
        if (c.sent) {
            EXPECT_EQ(body.value(QStringLiteral("validateCode")).toString(), text(c.sent));
        } else {
            EXPECT_FALSE(body.contains(QStringLiteral("validateCode")));
        }
    }
}

// Two logins with a logout between them: the first covers what is saved and the full list of
// follow-up calls, the second shows which of those calls belong only to the first account a device
// ever has.
TEST_F(Login, ASuccessSavesTheAccountAndStartsWhatFollowsInOrder) {
    useJointLogin(false);
    server_.clearRequestLog();
    logIn(kPhoneUser, kPhonePassword);

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString pin = defaults.stringForKey(text(UserManager::kUserPinKey));
    EXPECT_FALSE(pin.isEmpty());
    EXPECT_EQ(UserManager::currentUserPin(), pin);
    EXPECT_EQ(defaults.stringForKey(text(UserManager::kUserNameKey)), text(kPhoneUser));
    // If there is no configuration yet, the empty map makes the lookups below yield empty values,
    // so the expectations fail with a message instead of the test reading a missing optional.
    const QVariantMap configs = QVConfigManager::sharedManager().configs().value_or(QVariantMap());
    EXPECT_EQ(configs.value(QStringLiteral("userName")).toString(), text(kPhoneUser));
    EXPECT_EQ(configs.value(QStringLiteral("autoLogin")), QVariant(true));
    EXPECT_EQ(savedPassword(kPhoneUser), text(kPhonePassword));
    EXPECT_FALSE(manager().tempUser());

    // The first login ever on this device takes the guest's orders, cart and cards along.
    EXPECT_EQ(services_->calls,
              (QStringList{QStringLiteral("requestbindThumbOrders"),
                           QStringLiteral("syncAnonymousCartItems"), QStringLiteral("syncZestCard"),
                           QStringLiteral("requestRXUserID"),
                           QStringLiteral("requestRXUserPublic:") + pin,
                           QStringLiteral("reloadAllCartItems"),
                           QStringLiteral("updateTimelineNotification")}));
    // The change of user kind comes after the login has already ended, so it needs a wait of its
    // own. The service calls above are compared without one: they must all have been made, in that
    // order, by the time logIn returns.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return events_.count(QVMsgUserChangeUserisKreLineUser) == 1; }, 10000));
    EXPECT_TRUE(manager().currentLoginUser()->isCollegeKrelineUser());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QStringList sent = requests();
        return sent.contains(u"checkKolkol") && sent.contains(u"switchInfos");
    }));
    const QStringList sent = requests();
    // indexOf gives -1 for a function that was not requested. A follow-up that was never sent
    // therefore fails the comparisons below, just as one sent ahead of the login does.
    const auto at = [&](const char* function) { return sent.indexOf(text(function)); };
    EXPECT_LT(at("unionLoginNew"), at("userBasicInfo"));
    EXPECT_LT(at("unionLoginNew"), at("switchInfos"));
    EXPECT_LT(at("unionLoginNew"), at("checkKolkol"));

    // Another account after a logout: the device had an account before, nothing is bound.
    manager().logout();
    // Without clearing, the three binding calls of the first login would still be in the list and
    // the absence checks below would fail whatever the second login did.
    services_->calls.clear();
    logIn(kPlainUser, kPlainPassword);
    EXPECT_FALSE(services_->calls.contains(u"requestbindThumbOrders"));
    EXPECT_FALSE(services_->calls.contains(u"syncAnonymousCartItems"));
    EXPECT_FALSE(services_->calls.contains(u"syncZestCard"));
    EXPECT_TRUE(services_->calls.contains(u"requestRXUserID"));
    EXPECT_EQ(defaults.stringForKey(text(UserManager::kUserNameKey)), text(kPlainUser));
}

TEST_F(Login, AWrongPasswordDropsTheSavedOneARiskAnswerKeepsIt) {
    useJointLogin(false);
    // Both passwords are put into the keychain by hand, since neither account logs in during this
    // test. Without them there would be nothing to drop or keep, and the two refusals could not be
    // told apart.
    savePassword(kPlainUser, kPlainPassword);
    savePassword(kRiskyUser, kRiskyPassword);

    auto wrong = std::make_shared<Completed>();
    manager().loginWithUser(account(kPlainUser, "not-the-password"), completion(wrong));
    ASSERT_TRUE(testsupport::waitUntil([&] { return wrong->calls == 1; }, 15000));
    EXPECT_TRUE(wrong->error.isQVEAPIError());
    EXPECT_EQ(wrong->error.code, 52);
    EXPECT_TRUE(savedPassword(kPlainUser).isEmpty());

    auto risky = std::make_shared<Completed>();
    manager().loginWithUser(account(kRiskyUser, kRiskyPassword), completion(risky));
    ASSERT_TRUE(testsupport::waitUntil([&] { return risky->calls == 1; }, 15000));
    EXPECT_EQ(risky->error.code, 31);
    // The reply reaches the completion along with the error, so a caller can use the phone number
    // that belongs to a risk answer even though the login failed.
    EXPECT_EQ(risky->reply.value(QStringLiteral("phone")).toString(),
              QStringLiteral("13812345678"));
    EXPECT_EQ(savedPassword(kRiskyUser), text(kRiskyPassword));

    // Each refusal posts the failure notification, whether or not it forgets the password, and
    // afterwards no half-finished account is left behind in tempUser.
    EXPECT_EQ(events_.count(QVMsgUserLoginFailed), 2);
    EXPECT_FALSE(manager().isLoggedIn());
    EXPECT_FALSE(manager().tempUser());
}

TEST_F(Login, TheLoginServiceForgetsThePasswordOnARefusalOnly) {
    // The window is up for both attempts, so the missing message of the first one cannot be put
    // down to having nowhere to show it.
    platform::Window window;
    window.makeKeyAndVisible();
    savePassword(kPlainUser, kPlainPassword);
    // A broken exchange is no answer about the password.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), QStringLiteral("/applogin_v2")},
                                    {QStringLiteral("kind"), QStringLiteral("status")},
                                    {QStringLiteral("status"), QStringLiteral("503")}}));
    // The right password is used on purpose: the attempt fails only because of the queued 503, and
    // what was saved must survive it. This failure is the first outcome, so it sets the automatic
    // login mark without showing a message.
    manager().jointLoginWithUser(account(kPlainUser, kPlainPassword));
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginFailed));
    EXPECT_EQ(savedPassword(kPlainUser), text(kPlainPassword));
    EXPECT_FALSE(platform::ProgressHud::isVisible()) << "the first outcome shows no message";
    EXPECT_TRUE(manager().autoLoginFailed());

    // After the first-outcome window the refusal's message shows, and the mark stays.
    passFirstOutcomeWindow();
    // The first failure set the mark, so it is cleared by hand here. Finding it still clear after
    // the second failure shows that a refusal outside the first-outcome window does not set it.
    manager().setAutoLoginFailed(false);
    manager().jointLoginWithUser(account(kPlainUser, "not-the-password"));
    ASSERT_TRUE(waitForOutcomes(2));
    ASSERT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->mode(), platform::ProgressHud::Mode::Error);
    EXPECT_FALSE(platform::ProgressHud::sharedView()->status().isEmpty());
    EXPECT_FALSE(manager().autoLoginFailed());

    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginFailed));
    EXPECT_TRUE(savedPassword(kPlainUser).isEmpty());
    EXPECT_FALSE(manager().tempUser());
}

TEST_F(Login, ACaptchaAnswerFailsFirstThenHandsThePictureOver) {
    // The server is told to answer the password login, command 2/6, with status 7 and a picture,
    // although name and password are right. The same 7 then has to come out as the code of the
    // callback.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/login/queue"),
                          {{QStringLiteral("command"), QStringLiteral("2/6")},
                           {QStringLiteral("status"), QStringLiteral("7")},
                           {QStringLiteral("captcha"), QStringLiteral("1")}})
                    .ok());
    manager().jointLoginWithUser(account(kPlainUser, kPlainPassword));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return events_.count(QVMsgUserLoginCallback) == 1; }, 15000));
    // Further events get a chance to arrive before the list is compared exactly, so a repeated
    // failure or callback would show up as an extra entry.
    testsupport::processEvents();
    EXPECT_EQ(events_.loginNames(),
              (QStringList{text(QVMsgUserLoginFailed), text(QVMsgUserLoginCallback)}));
    const QVariantMap info = events_.lastCallback();
    EXPECT_EQ(info.value(QStringLiteral("code")).toInt(), 7);
    const QVariantMap response = info.value(QStringLiteral("response")).toMap();
    // The escape ends after 89 because P is not a hexadecimal digit, so the literal is the first
    // four bytes of every PNG file. This checks that the picture arrives as raw image bytes and
    // not as encoded text.
    EXPECT_TRUE(response.value(QStringLiteral("picData")).toByteArray().startsWith("\x89PNG"));
    EXPECT_FALSE(response.value(QStringLiteral("encryptKey")).toString().isEmpty());
    EXPECT_FALSE(platform::ProgressHud::isVisible()) << "no message during the first outcome";
}

// The account that gets error 31 through a completion on the gateway road is reported here by
// notifications: a failure first, then a callback with code 128 whose response holds the token and
// address of the page.
TEST_F(Login, ARiskyLoginHandsTheVerificationPageOver) {
    manager().jointLoginWithUser(account(kRiskyUser, kRiskyPassword));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return events_.count(QVMsgUserLoginCallback) == 1; }, 15000));
    EXPECT_EQ(events_.loginNames(),
              (QStringList{text(QVMsgUserLoginFailed), text(QVMsgUserLoginCallback)}));
    const QVariantMap info = events_.lastCallback();
    EXPECT_EQ(info.value(QStringLiteral("code")).toInt(), 128);
    const QVariantMap response = info.value(QStringLiteral("response")).toMap();
    EXPECT_FALSE(response.value(QStringLiteral("jumpToken")).toString().isEmpty());
    EXPECT_FALSE(response.value(QStringLiteral("jumpUrl")).toString().isEmpty());
    EXPECT_EQ(savedPassword(kRiskyUser), QString()) << "nothing was saved for a risky login";
}

// The state ties an answer to the request that asked for it. The test makes two requests, offers
// answers that must be refused, then the right one, and last the right one again. An accepted
// answer whose account is not bound leads to a single callback and to no failure notification.
TEST_F(Login, AnUnboundMessagingAccountPostsOnlyTheBindingCallback) {
    platform::MessagingPlatformClient& platformApp = platform::MessagingPlatformClient::shared();
    ASSERT_TRUE(platformApp.registerApp(QStringLiteral("wx-zozuru")));
    manager().weiXinLogin();
    EXPECT_TRUE(manager().pendingAuthorizationState().isEmpty()) << "no platform app, no request";

    platformApp.setAppPresence(true, true);
    manager().weiXinLogin();
    const QString state = manager().pendingAuthorizationState();
    ASSERT_EQ(state.size(), 32);
    ASSERT_TRUE(platformApp.pendingAuthRequest());
    EXPECT_EQ(platformApp.pendingAuthRequest()->scope, QStringLiteral("snsapi_userinfo"));
    EXPECT_EQ(platformApp.pendingAuthRequest()->state, state);
    manager().weiXinLogin();
    // The second request replaces the state of the first. The older one is kept to be offered
    // below, where it must be refused although it once was the valid state.
    const QString live = manager().pendingAuthorizationState();
    EXPECT_NE(live, state) << "a fresh state per request";

    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/login/platform-code"),
                          {{QStringLiteral("platform"), QStringLiteral("wechat")},
                           {QStringLiteral("code"), QStringLiteral("wx-code-1")},
                           {QStringLiteral("open_id"), QStringLiteral("open-1")}})
                    .ok());
    EXPECT_FALSE(manager().onMessagingAuthorization(0, QStringLiteral("wx-code-1"), state))
        << "an old state";
    EXPECT_FALSE(manager().onMessagingAuthorization(0, QStringLiteral("wx-code-1"),
                                                    QStringLiteral("vazeviv_izadidov")))
        << "the old fixed state";
    // The state is right here but the platform reports an error, so the answer is refused. The
    // refusal must not use the state up: the injected answer that follows carries the same one and
    // is still accepted.
    EXPECT_FALSE(manager().onMessagingAuthorization(-2, QStringLiteral("wx-code-1"), live));
    // The platform app's answer reaches the manager through the platform client.
    ASSERT_TRUE(platformApp.injectAuthResponse({0, QStringLiteral("wx-code-1"), live}));
    EXPECT_TRUE(manager().pendingAuthorizationState().isEmpty()) << "a state answers once";
    EXPECT_FALSE(manager().onMessagingAuthorization(0, QStringLiteral("wx-code-1"), live));

    ASSERT_TRUE(
        testsupport::waitUntil([&] { return events_.count(QVMsgUserLoginCallback) == 1; }, 15000));
    // The callback alone does not show that the road has come to rest. Waiting until no exchange
    // runs and then processing events lets a late failure or success arrive before the exact
    // comparison of the list.
    EXPECT_TRUE(
        testsupport::waitUntil([] { return UQLoginServiceBase::exchangesInFlight() == 0; }));
    testsupport::processEvents();
    EXPECT_EQ(events_.loginNames(), QStringList{text(QVMsgUserLoginCallback)});
    EXPECT_EQ(events_.lastCallback().value(QStringLiteral("code")).toInt(), 33);
    const QVariantMap response = events_.lastCallback().value(QStringLiteral("response")).toMap();
    EXPECT_FALSE(response.value(QStringLiteral("jumpToken")).toString().isEmpty());
    EXPECT_FALSE(response.value(QStringLiteral("jumpUrl")).toString().isEmpty());
}

TEST_F(Login, AutomaticLoginReusesALiveTicketWithoutThePassword) {
    logIn(kPlainUser, kPlainPassword);
    // A new launch: the saved name, the ticket in the keychain, no password.
    UserManager::resetSharedUserManager();
    platform::Keychain::shared().remove(text(UserManager::kKeychainService), text(kPlainUser));
    platform::CookieStore::shared().deleteAllCookies();
    server_.clearRequestLog();

    ASSERT_TRUE(manager().autoLoginSavedUser());
    // The recorded events outlive the reset of the manager, so the first login still counts as one
    // outcome and the automatic one is the second.
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginSuccess));
    EXPECT_TRUE(manager().isLoggedIn());
    // The cookies were deleted above, so a wskey found here was set anew by the automatic login.
    EXPECT_TRUE(loginCookie(UserManager::kWskeyCookie));
    const QStringList sent = requests();
    EXPECT_TRUE(sent.contains(u"SyncLoginInfo"));
    EXPECT_FALSE(sent.contains(u"2/6")) << "no password login";
    EXPECT_FALSE(sent.contains(u"3/2")) << "no renewal of a live ticket";
}

TEST_F(Login, AutomaticLoginRenewsATicketDueForRefresh) {
    // The intervals are set before the login that obtains the ticket: due for refresh after 60
    // seconds, expired after 86400. The clock later moves 120 seconds, past the first limit and
    // far from the second, so a renewal is expected and not a login with the password.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/login/intervals"),
                          {{QStringLiteral("refresh"), QStringLiteral("60")},
                           {QStringLiteral("expire"), QStringLiteral("86400")}})
                    .ok());
    logIn(kPlainUser, kPlainPassword);
    UserManager::resetSharedUserManager();
    testsupport::testClock().advance(120 * 1000);
    server_.clearRequestLog();

    ASSERT_TRUE(manager().autoLoginSavedUser());
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginSuccess));
    const QStringList sent = requests();
    // This has to be asserted before the order is compared. For a missing 3/2 indexOf gives -1,
    // which would pass as earlier than SyncLoginInfo.
    ASSERT_TRUE(sent.contains(u"3/2"));
    EXPECT_LT(sent.indexOf(u"3/2"), sent.indexOf(u"SyncLoginInfo"));
    EXPECT_FALSE(sent.contains(u"2/6"));
}

// The mark set by a blank password outlasts the blank itself: a good password put back later does
// not help until a lost cookie clears the mark. The password put back midway is also what the
// final login needs in order to succeed.
TEST_F(Login, ABlankSavedPasswordStopsAutomaticLoginUntilALostCookieReArmsIt) {
    useJointLogin(false);
    logIn(kPlainUser, kPlainPassword);
    passFirstOutcomeWindow();
    platform::Keychain::shared().update(text(UserManager::kKeychainService), text(kPlainUser),
                                        QByteArray(" \t "));
    server_.clearRequestLog();

    EXPECT_FALSE(manager().autoLoginSavedUser());
    EXPECT_TRUE(manager().autoLoginFailed());
    // A password typed since changes nothing while the mark is set.
    platform::Keychain::shared().update(text(UserManager::kKeychainService), text(kPlainUser),
                                        QByteArray(kPlainPassword));
    EXPECT_FALSE(manager().autoLoginSavedUser());
    EXPECT_FALSE(manager().checkAndHandleLocalCookieError()) << "no cookie was lost";
    testsupport::processEvents();
    EXPECT_FALSE(requests().contains(u"unionLoginNew"));
    // The one outcome is the login at the start. Neither refused start posted a failure, so
    // callers have only the false return value and the mark to go by.
    EXPECT_EQ(events_.outcomes(), 1);

    // A lost login cookie re-arms the automatic login.
    UserManager::clearnCookieByCookiesForURL(UserManager::loginCookieURL(),
                                             text(UserManager::kAppLoginCookie));
    EXPECT_FALSE(manager().isLoggedIn());
    // One call does three things: it takes up the cookie error, clears the mark that blocked the
    // automatic login, and starts that login, whose success arrives as the second outcome.
    EXPECT_TRUE(manager().checkAndHandleLocalCookieError());
    EXPECT_FALSE(manager().autoLoginFailed());
    EXPECT_FALSE(manager().cookieErrorHappened());
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginSuccess));
    EXPECT_TRUE(manager().isLoggedIn());
}

TEST_F(Login, ABlankSavedAccountStartsNothing) {
    for (const bool joint : {true, false}) {
        SCOPED_TRACE(joint ? "joint" : "gateway");
        // The first round leaves the mark set, and a set mark alone makes the automatic login
        // return false. A new manager makes the second round depend on the blank password again.
        UserManager::resetSharedUserManager();
        AppManager::sharedManager().setISOpenJointLogin(joint);
        QVConfigManager& config = QVConfigManager::sharedManager();
        // The name is added to the configuration already there, so other settings in it are kept.
        // It is written directly because no login runs here that could have saved it.
        QVariantMap configs = config.configs().value_or(QVariantMap());
        configs.insert(QStringLiteral("userName"), text(kPlainUser));
        config.setConfigs(configs);
        savePassword(kPlainUser, " ");
        server_.clearRequestLog();
        EXPECT_FALSE(manager().autoLoginSavedUser());
        EXPECT_TRUE(manager().autoLoginFailed());
        EXPECT_FALSE(manager().tempUser());
        testsupport::processEvents();
        EXPECT_TRUE(requests().isEmpty());
        EXPECT_EQ(events_.outcomes(), 0) << "no notification";
    }
}

TEST_F(Login, AProfileOfAnotherAccountIsIgnored) {
    useJointLogin(false);
    // The profile differs from the account in both its id, 9002 against 9001, and its user name.
    // Both have to differ, since a match in either one is enough for a profile to be accepted.
    services_->userID = 9001;
    services_->profile = QVariantMap{{QStringLiteral("id"), 9002},
                                     {QStringLiteral("qv_user_name"), QStringLiteral("someone")},
                                     {QStringLiteral("name"), QStringLiteral("别人")}};
    logIn(kPlainUser, kPlainPassword);
    EXPECT_EQ(UserManager::currentUserID(), 9001);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(text(UserManager::kUserIDKey)),
              9001);
    EXPECT_EQ(manager().rxUserInfo(), nullptr);
    EXPECT_EQ(events_.count(QVMsgUserChangeUserInfoLogined), 0);

    // The same id is enough, and so is the same pin.
    manager().didLoadRXUserProfile(
        {{QStringLiteral("id"), 9001}, {QStringLiteral("name"), QStringLiteral("我")}});
    ASSERT_NE(manager().rxUserInfo(), nullptr);
    EXPECT_EQ(manager().rxUserInfo()->userID(), 9001);
    EXPECT_EQ(events_.count(QVMsgUserChangeUserInfoLogined), 1);
    manager().didLoadRXUserProfile(
        {{QStringLiteral("id"), 5},
         {QStringLiteral("qv_user_name"), UserManager::currentUserPin()}});
    // Accepted by its pin, the profile replaces the earlier one whole, its id 5 included, although
    // the account itself was given 9001.
    EXPECT_EQ(manager().rxUserInfo()->userID(), 5);
    EXPECT_TRUE(platform::UserDefaults::standard()
                    .stringForKey(text(UserManager::kRXUserJsonKey))
                    .contains(UserManager::currentUserPin()));
}

TEST_F(Login, TheSwitchFlippedMidLoginEndsInOneOutcomeOnTheRoadOfTheAttempt) {
    // Begun on the login service, the switch turned off while it runs.
    manager().jointLoginWithUser(account(kPlainUser, kPlainPassword));
    // The login has been started but nothing has been waited for, so the switch changes while the
    // attempt is under way. The callback ahead of the success below shows that the attempt stayed
    // on the login service road.
    AppManager::sharedManager().setISOpenJointLogin(false);
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_TRUE(
        testsupport::waitUntil([] { return UQLoginServiceBase::exchangesInFlight() == 0; }));
    testsupport::processEvents();
    EXPECT_EQ(events_.loginNames(),
              (QStringList{text(QVMsgUserLoginCallback), text(QVMsgUserLoginSuccess)}));
    EXPECT_TRUE(manager().isLoggedIn());
    EXPECT_FALSE(manager().tempUser());
    EXPECT_EQ(savedPassword(kPlainUser), text(kPlainPassword));

    // Begun on the gateway, the switch turned on while it runs; the same account may try again.
    manager().logout();
    // The success of the first half would otherwise satisfy the wait for one outcome below before
    // the gateway login had answered.
    events_.events.clear();
    // The switch is set again although it was turned off above, because the answer to a login's
    // own request for the switches may have changed it since.
    AppManager::sharedManager().setISOpenJointLogin(false);
    manager().loginWithUser(account(kPhoneUser, kPhonePassword));
    AppManager::sharedManager().setISOpenJointLogin(true);
    ASSERT_TRUE(waitForOutcomes(1));
    testsupport::processEvents();
    EXPECT_EQ(events_.count(QVMsgUserLoginSuccess), 1);
    EXPECT_EQ(events_.count(QVMsgUserLoginCallback), 0);
    EXPECT_FALSE(manager().tempUser());
    EXPECT_EQ(UserManager::currentUserPin().isEmpty(), false);
}

// The list is taken or dropped as a whole. With pins "someone" and "x" nothing starts; with
// "other" and the pin of the account both books start, the foreign one included. Either way the
// list is empty afterwards, so a later login does not find it again.
TEST_F(Login, PartnerBooksStartOnlyForTheAccountThatLoggedIn) {
    useJointLogin(false);
    const auto book = [](const QString& pin) {
        auto model = std::make_shared<BookModel>();
        model->setUserPin(pin);
        return model;
    };
    AppManager& appManager = AppManager::sharedManager();
    appManager.setPartnerNeedDownloadBooks(
        {book(QStringLiteral("someone")), book(QStringLiteral("x"))});
    logIn(kPlainUser, kPlainPassword);
    EXPECT_TRUE(services_->downloads.empty());
    EXPECT_TRUE(appManager.partnerNeedDownloadBooks().empty());

    const QString pin = UserManager::currentUserPin();
    manager().logout();
    appManager.setPartnerNeedDownloadBooks({book(QStringLiteral("other")), book(pin)});
    logIn(kPlainUser, kPlainPassword);
    EXPECT_EQ(services_->downloads.size(), 2u);
    EXPECT_TRUE(appManager.partnerNeedDownloadBooks().empty());
}

// A book read as a guest keeps its place after the first login on the device, and is among the
// account's recently read books; a later account takes nothing.
TEST_F(Login, TheFirstLoginCarriesWhatTheGuestRead) {
    useJointLogin(false);
    RXDBManager& database = RXDBManager::sharedInstance();
    // The rows are written directly to stand for a guest's reading: document 41, three quarters
    // read, with an empty user_pin in both the progress and the shelf table.
    ASSERT_TRUE(datatest::exec(
        QStringLiteral("INSERT INTO document (id, file_path) VALUES (41, 'a.epub')")));
    ASSERT_TRUE(datatest::exec(QStringLiteral("INSERT INTO ebookprogress (document_id, user_pin, "
                                              "total_percent, update_time) VALUES (41, '', 0.75, "
                                              "1000)")));
    ASSERT_TRUE(datatest::exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, seq, "
                                              "user_pin, access_time) VALUES (1, 41, 1, '', "
                                              "1000)")));
    // The same document can have one progress row for each pin, so the pin is a parameter: the
    // account's row and the guest's row are read with the same query.
    const auto percentOf = [](const QString& pin) {
        return datatest::real(QStringLiteral("SELECT total_percent FROM ebookprogress WHERE "
                                             "document_id=41 AND user_pin=?"),
                              {pin});
    };

    logIn(kPhoneUser, kPhonePassword);
    const QString pin = UserManager::currentUserPin();
    EXPECT_DOUBLE_EQ(percentOf(pin), 0.75);
    const auto recent = database.recentBookshelfItemsWithUserPin(pin, 5);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent.front()->itemID(), 41);
    // The text is empty and not null because the guest's rows hold ''. In SQL a comparison with
    // NULL matches no row.
    EXPECT_DOUBLE_EQ(percentOf(QStringLiteral("")), 0.75) << "the guest keeps its own rows";

    // The guest's rows are still in the database at this point, so the empty result for the second
    // account comes from the rule that only the first login carries them over, not from a lack of
    // anything to carry.
    manager().logout();
    logIn(kPlainUser, kPlainPassword);
    EXPECT_TRUE(database.recentBookshelfItemsWithUserPin(UserManager::currentUserPin(), 5).empty());
}

} // namespace

} // namespace usermanagerlogintest
