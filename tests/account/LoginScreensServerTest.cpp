// The login screens against the store server: the seeded risky account on the gateway (code
// 31, an SMS check) and on the login service (status 128, the risk-check page), three wrong
// passwords bringing the captcha row, the WeChat road with the messaging platform's app stood
// in for, and the check whether a number has an account.

#include "tests/account/AccountTestSupport.h"
#include "tests/account/LoginScreenTestSupport.h"
#include "tests/support/ClockedWait.h"

#include "src/account/CheckPhoneNumberDAO.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/JointLoginViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/StoreHosts.h"

#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"

#include <gtest/gtest.h>

namespace loginscreensservertest {

using namespace accounttest;
using Fields = testsupport::StoreServer::Fields;
using logintest::settle;

namespace {

class LoginScreensServer : public AccountServerTest {
protected:
    // Taps login with `name` and `password` typed, and waits for the screen's answer: a
    // dialog, or the end of the presentation.
    void logInOn(LoginFormViewController* screen, logintest::Presented& shown, const char* name,
                 const char* password) {
        logintest::clear(screen->tf_account());
        logintest::clear(screen->tf_pwd());
        logintest::type(screen->tf_account(), text(name));
        logintest::type(screen->tf_pwd(), text(password));
        const int before = events_.outcomes();
        logintest::tap(shown.window.get(), screen->loginButton());
        ASSERT_TRUE(waitForOutcomes(before + 1)) << events_.names().join(u',').toStdString();
        // The screen's own answer comes after the manager's outcome.
        testsupport::waitUntil([] { return false; }, 300);
        settle(600);
    }
};

TEST_F(LoginScreensServer, TheRiskyGatewayAccountIsOfferedTheSmsCheck) {
    useJointLogin(false);
    auto* screen = new LoginViewController;
    auto shown = logintest::present(screen);
    logInOn(screen, shown, "riskyuser", "risky-1234");
    QVOptionalToastView* toast = logintest::dialog(shown.window.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->title(), QString::fromUtf8(LoginViewController::kRiskQuestion));
    EXPECT_EQ(screen->checkType(), 0);
    logintest::answer(shown.window.get(), true);
    settle();
    ASSERT_EQ(shown.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(screen->loginUser().phone(), u"13812345678");
}

TEST_F(LoginScreensServer, GoodLoginsCloseTheScreenOnBothRoads) {
    struct Case {
        bool joint;
        const char* name;
        const char* password;
    };
    for (const Case c :
         {Case{false, "plainuser", "plain-1234"}, Case{true, "zozuru", "zozuru-1234"}}) {
        SCOPED_TRACE(c.name);
        useJointLogin(c.joint);
        auto* screen = c.joint ? static_cast<LoginFormViewController*>(new JointLoginViewController)
                               : new LoginViewController;
        auto shown = logintest::present(screen);
        logInOn(screen, shown, c.name, c.password);
        EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginSuccess));
        testsupport::waitUntilWithClock([&] { return shown.dismissed(); }, [] { settle(100); },
                                        10000);
        EXPECT_TRUE(shown.dismissed());
        EXPECT_EQ(logintest::hudText(),
                  QString::fromUtf8(LoginFormViewController::kSuccessMessage));
        manager().logout();
    }
}

// The check kind follows the gateway's code: a picture code for the seeded picture account.
TEST_F(LoginScreensServer, ThePictureAccountIsOfferedThePictureCheck) {
    useJointLogin(false);
    auto* screen = new LoginViewController;
    auto shown = logintest::present(screen);
    logInOn(screen, shown, "pictureuser", "picture-1234");
    ASSERT_NE(logintest::dialog(shown.window.get()), nullptr);
    EXPECT_EQ(screen->checkType(), 1);
}

TEST_F(LoginScreensServer, AWrongPasswordSaysWhyOnTheGateway) {
    useJointLogin(false);
    auto* screen = new LoginViewController;
    auto shown = logintest::present(screen);
    logInOn(screen, shown, "riskyuser", "wrong-pass");
    QVOptionalToastView* toast = logintest::dialog(shown.window.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->title(), QString::fromUtf8(LoginViewController::kFailedTitle));
    EXPECT_FALSE(toast->subTitle().isEmpty());
    EXPECT_FALSE(shown.dismissed());
}

TEST_F(LoginScreensServer, TheRiskyAccountOnTheLoginServiceOpensTheRiskCheckPage) {
    useJointLogin(true);
    auto* screen = new JointLoginViewController;
    auto shown = logintest::present(screen);
    logInOn(screen, shown, "riskyuser", "risky-1234");
    QVOptionalToastView* toast = logintest::dialog(shown.window.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->title(), QString::fromUtf8(JointLoginViewController::kRiskQuestion));
    logintest::answer(shown.window.get(), true);
    settle();
    ASSERT_EQ(shown.navigation->viewControllers().size(), 2u);
    platform::ViewController* page = shown.navigation->topViewController();
    EXPECT_EQ(page->title(), QString::fromUtf8(JointCheckUserViewController::kRiskTitle));
}

TEST_F(LoginScreensServer, ThreeWrongPasswordsBringTheCaptchaRowThatTheNextLoginAnswers) {
    useJointLogin(true);
    auto* screen = new JointLoginViewController;
    auto shown = logintest::present(screen);
    for (int attempt = 0; attempt < 3 && !screen->isNeedAuthCode(); ++attempt) {
        logInOn(screen, shown, "riskyuser", "wrong-pass");
    }
    ASSERT_TRUE(screen->isNeedAuthCode());
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 4);
    ASSERT_FALSE(screen->encryptKey().isEmpty());
    // The answer is what the server drew; an empty answer is refused first.
    logintest::type(screen->tf_pwd(), QStringLiteral("x"));
    screen->loginAccount();
    settle(600);
    ASSERT_NE(logintest::dialog(shown.window.get()), nullptr);
    EXPECT_EQ(logintest::dialog(shown.window.get())->subTitle(),
              QString::fromUtf8(JointLoginViewController::kMissingAuthCodeMessage));
    logintest::answer(shown.window.get(), true);
}

TEST_F(LoginScreensServer, TheWeChatRoadWithTheMessagingAppStoodInFor) {
    useJointLogin(true);
    platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
    client.reset();
    client.registerApp(QStringLiteral("wx0123456789abcdef"));
    client.setAppPresence(true, true);
    auto* screen = new JointLoginViewController;
    auto shown = logintest::present(screen);
    ASSERT_NE(screen->weiXinLoginBtn(), nullptr);
    logintest::tap(shown.window.get(), screen->weiXinLoginBtn());
    const QString state = manager().pendingAuthorizationState();
    ASSERT_FALSE(state.isEmpty());

    // The platform's app vouches for a code of an open id bound to the seeded reader.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/login/platform-code"),
                          {{QStringLiteral("platform"), QStringLiteral("wechat")},
                           {QStringLiteral("code"), QStringLiteral("wx-code-1")},
                           {QStringLiteral("open_id"), QStringLiteral("open-1")},
                           {QStringLiteral("account"), QStringLiteral("riskyuser")}})
                    .ok());
    // The request went to the platform's app with the login scope and the manager's state.
    ASSERT_TRUE(client.pendingAuthRequest().has_value());
    EXPECT_EQ(client.pendingAuthRequest()->scope, QStringLiteral("snsapi_userinfo"));
    EXPECT_EQ(client.pendingAuthRequest()->state, state);
    // The platform's app answers through the client: a forged state is refused and leaves the
    // attempt open; the right one logs in and closes the screen.
    logintest::Caught outcome(QVMsgUserLoginCallback);
    ASSERT_TRUE(
        client.injectAuthResponse({0, QStringLiteral("wx-code-1"), QStringLiteral("forged")}));
    settle(200);
    EXPECT_TRUE(outcome.posts.empty());
    EXPECT_EQ(manager().pendingAuthorizationState(), state);
    logintest::tap(shown.window.get(), screen->weiXinLoginBtn());
    const QString second = manager().pendingAuthorizationState();
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(client.injectAuthResponse({0, QStringLiteral("wx-code-1"), second}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !outcome.posts.empty(); }, 15000));
    settle();
    const qint64 code = outcome.posts.front().userInfo.value(QStringLiteral("code")).toLongLong();
    // The seeded reader is risky on the login service: the risk question, else closed.
    if (code == 0) {
        EXPECT_TRUE(shown.dismissed());
    } else {
        EXPECT_GE(code, 128);
        ASSERT_NE(logintest::dialog(shown.window.get()), nullptr);
    }
    client.reset();
}

class DaoAnswers : public DAODelegate {
public:
    int finished = 0;
    int failed = 0;
    QVariantMap last;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        ++finished;
        last = userInfo.value_or(QVariantMap());
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        ++failed;
        last = userInfo;
    }
};

TEST_F(LoginScreensServer, CheckPhoneNumberTellsWhetherANumberHasAnAccount) {
    struct Case {
        const char* phone;
        int finished;
        const char* isExist;
    };
    const Case cases[] = {{"13812345678", 1, "1"}, {"13700137009", 1, "0"}, {"12", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        DaoAnswers answers;
        CheckPhoneNumberDAO dao;
        dao.setDelegate(&answers);
        dao.checkPhoneNumber(text(c.phone));
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return answers.finished + answers.failed > 0; }, 15000));
        EXPECT_EQ(answers.finished, c.finished);
        if (c.isExist) {
            EXPECT_EQ(answers.last.value(QStringLiteral("isExist")).toString(), text(c.isExist));
        } else {
            EXPECT_FALSE(answers.last.value(QStringLiteral("code")).toString().isEmpty());
            EXPECT_FALSE(answers.last.contains(QStringLiteral("isExist")));
        }
    }
}

} // namespace

} // namespace loginscreensservertest
