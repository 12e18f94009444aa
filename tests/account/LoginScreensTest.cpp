// The two login screens offscreen: the login button follows the account and password fields,
// the messages of a missing password or captcha answer, the outcomes of a login-service login
// (success, captcha, binding and risk codes), the risky gateway logins, the pushed-out mode of
// a tablet pane, the register entry, the last account name and the WeChat entry.

#include "tests/account/LoginScreenTestSupport.h"

#include "src/account/AccountNotifications.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/JointLoginViewController.h"
#include "src/account/LoginScreenNotifications.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterVerifyPhoneViewController.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/net/ServerAddresses.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace loginscreenstest {

using logintest::Caught;
using logintest::present;
using logintest::settle;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Encodes a real 20 by 10 image instead of handing out arbitrary bytes, because the captcha cases
// later check that the button got a non-null background picture, which needs data that decodes.
QByteArray pngBytes() {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Plays the manager's part: it posts the login outcome itself, with no sender, so a screen's
// reaction to a code can be tested without a server. The code and the response travel under
// separate keys, and a case without details still sends an empty map. Events are processed before
// it returns, but the test clock does not move, so callers that look for a dialog settle
// afterwards.
void postOutcome(qint64 code, const QVariantMap& response = {}) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgUserLoginCallback), nullptr,
        QVariantMap{{QString::fromLatin1(kLoginCallbackCodeKey), code},
                    {QString::fromLatin1(kLoginCallbackResponseKey), response}});
    testsupport::processEvents();
}

// Picture and key go together. Passing an empty key gives the incomplete answer that must not
// bring up the captcha row.
QVariantMap captchaResponse(const QString& key) {
    return {{QString::fromLatin1(kLoginCallbackPicDataKey), pngBytes()},
            {QString::fromLatin1(kLoginCallbackEncryptKeyKey), key}};
}

// The store's servers as a deployment names them (the login service's host among them).
void useServerRoot() {
    platform::UserDefaults::standard().setString(
        QStringLiteral("https://127.0.0.1:8443"),
        QString::fromLatin1(ServerAddresses::kRootDefaultsKey));
}

// The server root is set first because ServerAddresses::login() is read for the address right
// after. A jump address has to be on that host to be accepted, so with a fixed good address the
// token is the only thing a caller varies; an empty token makes the response unusable.
QVariantMap jumpResponse(const QString& token) {
    useServerRoot();
    return {{QString::fromLatin1(kLoginCallbackJumpUrlKey),
             QVariant(ServerAddresses::login() + QStringLiteral("/check"))},
            {QString::fromLatin1(kLoginCallbackJumpTokenKey), QVariant(token)}};
}

TEST(JointLoginScreen, TheLoginButtonFollowsAccountAndPasswordOnly) {
    auto* screen = new JointLoginViewController;
    auto shown = present(screen);
    ASSERT_NE(screen->loginButton(), nullptr);
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    logintest::type(screen->tf_account(), QStringLiteral("reader"));
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    logintest::type(screen->tf_pwd(), QStringLiteral("secret"));
    EXPECT_TRUE(screen->loginButton()->isEnabled());
    logintest::clear(screen->tf_account());
    EXPECT_FALSE(screen->loginButton()->isEnabled());

    // With the captcha row, its field plays no part.
    postOutcome(7, captchaResponse(QStringLiteral("key-1")));
    // These are assertions, not expectations, because the lines below dereference the captcha
    // field, which would crash the whole run if the row had not come.
    ASSERT_TRUE(screen->isNeedAuthCode());
    ASSERT_NE(screen->tf_authCode(), nullptr);
    logintest::type(screen->tf_authCode(), QStringLiteral("ab12"));
    // The account was cleared above, so a filled captcha answer alone must not enable the button.
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    logintest::type(screen->tf_account(), QStringLiteral("reader"));
    logintest::type(screen->tf_pwd(), QStringLiteral("secret"));
    EXPECT_TRUE(screen->loginButton()->isEnabled());
    // An empty answer leaves the button enabled on purpose: it is refused when login is attempted,
    // as the next test shows, not by disabling the button.
    logintest::clear(screen->tf_authCode());
    EXPECT_TRUE(screen->loginButton()->isEnabled());
}

TEST(JointLoginScreen, AMissingPasswordOrCaptchaAnswerIsSaidAndNothingIsSent) {
    struct Case {
        bool captcha;
        const char* account;
        const char* password;
        const char* answer;
        const char* message; // nullptr: the login goes out
    };
    // The order of the checks shows in the captcha cases. With both password and answer empty, the
    // captcha message wins; only once the answer is "ab12" does the empty password get its own
    // message. Without the row, the password is the only field tested, so an empty account with
    // "secret" goes out.
    const Case cases[] = {
        {false, "reader", "", "", LoginFormViewController::kMissingPasswordMessage},
        {false, "", "", "", LoginFormViewController::kMissingPasswordMessage},
        {false, "", "secret", "", nullptr}, // the account name is not tested here
        {true, "reader", "", "", JointLoginViewController::kMissingAuthCodeMessage},
        {true, "reader", "secret", "", JointLoginViewController::kMissingAuthCodeMessage},
        {true, "reader", "", "ab12", LoginFormViewController::kMissingPasswordMessage},
        {true, "reader", "secret", "ab12", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password + "/" + c.answer);
        // A login still running from the previous case would leave its user in the shared manager
        // and make this case look as if it had been handed over, so each case starts with a fresh
        // manager, before its screen exists.
        UserManager::resetSharedUserManager();
        auto* screen = new JointLoginViewController;
        auto shown = present(screen);
        if (c.captcha) {
            postOutcome(7, captchaResponse(QStringLiteral("key-7")));
            logintest::type(screen->tf_authCode(), utf8(c.answer));
        }
        // Account and password are typed after the captcha row has appeared. Bringing in the row
        // rebuilds the form from the last captured login, so text typed earlier without a login
        // tap would be lost.
        logintest::type(screen->tf_account(), utf8(c.account));
        logintest::type(screen->tf_pwd(), utf8(c.password));
        // Listening starts before the login call, since the attempt can fail inside that call and
        // a later observer would miss the post.
        Caught failed(QVMsgUserLoginFailed);
        screen->loginAccount();
        // Without a login service the manager may end the attempt at once: it was handed
        // over when it is running or has failed.
        const std::optional<QVUserModel> running = UserManager::sharedUserManager().tempUser();
        // Sampled before settling: settle moves the test clock by 600 ms twice, in which a running
        // attempt could end and no longer be visible in the manager.
        const bool handedOver = running.has_value() || !failed.posts.empty();
        settle(600);
        QVOptionalToastView* toast = logintest::dialog(shown.window.get());
        const std::optional<QVUserModel> sent =
            handedOver ? std::optional<QVUserModel>(screen->loginUser()) : std::nullopt;
        if (c.message) {
            // A failed assertion returns from the test function, so a missing dialog ends the
            // remaining cases too, not just this one.
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->title(), utf8(LoginFormViewController::kMessageTitle));
            EXPECT_EQ(toast->subTitle(), utf8(c.message));
            EXPECT_FALSE(sent.has_value());
            logintest::answer(shown.window.get(), true);
        } else {
            EXPECT_EQ(toast, nullptr);
            ASSERT_TRUE(sent.has_value());
            EXPECT_EQ(sent->userName(), utf8(c.account));
            EXPECT_EQ(sent->authCode(), utf8(c.answer));
            // Without the captcha row the key must be empty; a null and an empty QString compare
            // equal, so either passes.
            EXPECT_EQ(sent->encryptKey(), c.captcha ? QStringLiteral("key-7") : QString());
        }
    }
}

TEST(JointLoginScreen, OutcomeCodesOfTheLoginService) {
    // The results exclude one another, and each is told by what is on screen: whether the
    // presentation has ended, which question the dialog asks, and whether the table has three or
    // four rows. Nothing means still presented, three rows and no dialog.
    enum class Seen { Closed, BindQuestion, RiskQuestion, CaptchaRow, Nothing };
    struct Case {
        qint64 code;
        QVariantMap response;
        Seen seen;
    };
    // The code alone does not decide the result. Code 33 asks the binding question with token
    // "t33" but does nothing with an empty token, and code 7 does nothing when the picture and key
    // are missing or the key is empty. Code 128 appears twice, once with an address on the login
    // service's host and once with a foreign one.
    const std::vector<Case> cases = {
        {0, {}, Seen::Closed},
        {33, jumpResponse(QStringLiteral("t33")), Seen::BindQuestion},
        {33, jumpResponse(QString()), Seen::Nothing},
        {128, jumpResponse(QStringLiteral("t128")), Seen::RiskQuestion},
        {143, jumpResponse(QStringLiteral("t143")), Seen::RiskQuestion},
        {127, captchaResponse(QStringLiteral("k127")), Seen::CaptchaRow},
        {144, captchaResponse(QStringLiteral("k144")), Seen::CaptchaRow},
        {7, {}, Seen::Nothing},
        {7, captchaResponse(QString()), Seen::Nothing},
        // A jump address off the login service's host is no page to hand a token to.
        {128,
         {{QString::fromLatin1(kLoginCallbackJumpUrlKey), QStringLiteral("https://else.example/c")},
          {QString::fromLatin1(kLoginCallbackJumpTokenKey), QStringLiteral("t")}},
         Seen::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto* screen = new JointLoginViewController;
        auto shown = present(screen);
        postOutcome(c.code, c.response);
        settle(600);
        QVOptionalToastView* toast = logintest::dialog(shown.window.get());
        EXPECT_EQ(shown.dismissed(), c.seen == Seen::Closed);
        EXPECT_EQ(screen && screen->isNeedAuthCode(), c.seen == Seen::CaptchaRow);
        if (c.seen == Seen::Closed) {
            EXPECT_EQ(logintest::hudText(), utf8(LoginFormViewController::kSuccessMessage));
            continue;
        }
        // For example, code 127 with key "k127" adds the captcha row and gives four rows, while
        // code 33 leaves the usual three whether or not a question is asked.
        EXPECT_EQ(screen->tableView()->numberOfRows(0), c.seen == Seen::CaptchaRow ? 4 : 3);
        if (c.seen == Seen::BindQuestion || c.seen == Seen::RiskQuestion) {
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->title(),
                      utf8(c.seen == Seen::BindQuestion ? JointLoginViewController::kBindQuestion
                                                        : JointLoginViewController::kRiskQuestion));
            // Cancel is chosen so that the case ends at the question and no check page is opened.
            logintest::answer(shown.window.get(), false);
        } else {
            EXPECT_EQ(toast, nullptr);
        }
        if (c.seen == Seen::CaptchaRow) {
            // The literal name has to equal kLoginCallbackEncryptKeyKey, under which
            // captchaResponse stored the key; otherwise the lookup yields an invalid variant and
            // the comparison fails.
            EXPECT_EQ(screen->encryptKey(), c.response.value(QStringLiteral("encryptKey")));
            ASSERT_NE(screen->authCodeButton(), nullptr);
            EXPECT_FALSE(screen->authCodeButton()
                             ->backgroundImageForState(platform::Control::StateNormal)
                             .isNull());
        }
    }
}

TEST(JointLoginScreen, ARebuiltFormShowsWhatTheLastLoginTapCaptured) {
    auto* screen = new JointLoginViewController;
    auto shown = present(screen);
    logintest::type(screen->tf_account(), QStringLiteral("reader"));
    logintest::type(screen->tf_pwd(), QStringLiteral("secret"));
    // This call is what captures "reader" and "secret". The text typed into the account field
    // afterwards is not part of the capture, so when the captcha row rebuilds the form the field
    // goes back to "reader".
    screen->loginAccount();
    logintest::type(screen->tf_account(), QStringLiteral("-typed-later"));
    postOutcome(7, captchaResponse(QStringLiteral("k")));
    EXPECT_EQ(screen->tf_account()->text(), u"reader");
    EXPECT_EQ(screen->tf_pwd()->text(), u"secret");
}

TEST(JointLoginScreen, TheCheckUserAddressEscapesItsValuesOnTheLoginServicesHostOnly) {
    constexpr auto kRisk = JointCheckUserViewController::PageKind::Risk;
    constexpr auto kBinding = JointCheckUserViewController::PageKind::Binding;
    useServerRoot();
    // The base already carries a query, so the page's own parameters have to be joined to it
    // without losing x or starting a second query.
    const QString base = ServerAddresses::login() + QStringLiteral("/risk?x=1");
    const QString risk = JointCheckUserViewController::pageAddress(
        base, UserManager::kLoginServiceAppID, QStringLiteral("a+b&c=d"), kRisk);
    ASSERT_FALSE(risk.isEmpty());
    const QUrlQuery query{QUrl(risk)};
    EXPECT_EQ(query.queryItemValue(QStringLiteral("x")), u"1");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("appid"), QUrl::FullyDecoded),
              QString::number(UserManager::kLoginServiceAppID));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), u"a+b&c=d");
    // The decoded comparison above is not enough on its own. QUrlQuery leaves a plus sign as it
    // is, so an unescaped "a+b" would still read back correctly there, while a server that takes
    // plus for a space would see another token. The raw text shows that plus, ampersand and equals
    // sign became %2B, %26 and %3D.
    EXPECT_TRUE(risk.contains(QStringLiteral("token=a%2Bb%26c%3Dd"))) << risk.toStdString();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("returnurl"), QUrl::FullyDecoded),
              QString::fromLatin1(kLoginCallbackAddress));
    const QUrlQuery bind{QUrl(JointCheckUserViewController::pageAddress(
        base, UserManager::kLoginServiceAppID, QStringLiteral("t"), kBinding))};
    // The binding page takes the return address under succcb, where the risk page takes it under
    // returnurl.
    EXPECT_EQ(bind.queryItemValue(QStringLiteral("succcb"), QUrl::FullyDecoded),
              QString::fromLatin1(kLoginCallbackAddress));
    // In turn: another host, a scheme that is not a web address, an empty string and a path
    // without a host. Each must give an empty address, so that no token is attached to it.
    for (const char* foreign : {"https://evil.example/risk", "javascript:alert(1)", "", "/risk"}) {
        EXPECT_TRUE(JointCheckUserViewController::pageAddress(
                        utf8(foreign), UserManager::kLoginServiceAppID, QStringLiteral("t"), kRisk)
                        .isEmpty())
            << foreign;
    }
}

// A pushed-out screen does not navigate by itself. Registration and the check page are asked for
// by notification, and the navigation stack must still hold one controller after each of them.
TEST(JointLoginScreen, PushedOutItAsksTheRootForRegistrationAndTheCheckPage) {
    auto* screen = new JointLoginViewController;
    screen->setIsPushOut(true);
    auto shown = present(screen);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), nullptr);

    Caught registration(QVMSGUserModal_Register);
    screen->openRegister();
    settle();
    EXPECT_EQ(registration.posts.size(), 1u);
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u);

    Caught check(QVMSGUserModal_checkUser);
    logintest::type(screen->tf_account(), QStringLiteral("reader"));
    logintest::type(screen->tf_pwd(), QStringLiteral("secret"));
    // The login call fills the user that the later notification carries; the outcome posted next
    // only supplies the code and the jump address. Without this call the root would receive a user
    // without the name "reader".
    screen->loginAccount();
    postOutcome(130, jumpResponse(QStringLiteral("tok")));
    settle(600);
    logintest::answer(shown.window.get(), true);
    // Asserted before the first post is read, as indexing an empty vector is undefined.
    ASSERT_EQ(check.posts.size(), 1u);
    const platform::Notification& post = check.posts[0];
    // The sender is the screen itself, so a receiver can tell which login screen asks for the
    // page.
    EXPECT_EQ(post.object.qobject(), screen);
    const QVUserModel user = post.userInfo.value(QStringLiteral("loginUser")).value<QVUserModel>();
    EXPECT_EQ(user.userName(), u"reader");
    EXPECT_TRUE(post.userInfo.value(QStringLiteral("baseLoadUrl"))
                    .toString()
                    .startsWith(ServerAddresses::login()));
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u);
}

TEST(JointLoginScreen, CancelTellsThePhonesRootAndCloses) {
    auto* screen = new JointLoginViewController;
    auto shown = present(screen);
    Caught phone(QVMSGCANCELLOGINFORiPhone);
    Caught pad(QVMSGCANCELLOGINFORIPAD);
    // Both names are watched so that the test also proves the other device's root is left alone.
    // No device profile is overridden here; the tablet test further down expects the opposite
    // pair.
    screen->dismiss();
    settle();
    EXPECT_EQ(phone.posts.size(), 1u);
    EXPECT_TRUE(pad.posts.empty());
    EXPECT_TRUE(shown.dismissed());
}

TEST(JointLoginScreen, ASwitchOfTheLoginRoadClosesTheScreen) {
    auto* screen = new JointLoginViewController;
    auto shown = present(screen);
    Caught phone(QVMSGCANCELLOGINFORiPhone);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgServerLoginTypeChange));
    settle();
    // The screen leaves by the same way as a cancel, telling the phone's root exactly once,
    // although nobody tapped anything.
    EXPECT_EQ(phone.posts.size(), 1u);
    EXPECT_TRUE(shown.dismissed());
}

TEST(LoginScreens, RegisterOnALoginScreenAboveStepOnePopsBackToIt) {
    auto* step1 = new RegisterVerifyPhoneViewController;
    auto shown = present(step1);
    auto* login = new LoginViewController;
    shown.navigation->pushViewController(login, false);
    settle();
    // The stack holds step one and the login screen. Registering from here must drop from two
    // controllers to one and show the same step-one object again, not push a second copy on top.
    login->openRegister();
    settle();
    ASSERT_EQ(shown.navigation->viewControllers().size(), 1u);
    EXPECT_EQ(shown.navigation->topViewController(), step1);

    // From a login screen of its own, registration is pushed.
    auto* joint = new JointLoginViewController;
    auto other = present(joint);
    joint->openRegister();
    settle();
    ASSERT_EQ(other.navigation->viewControllers().size(), 2u);
    EXPECT_NE(
        qobject_cast<RegisterVerifyPhoneViewController*>(other.navigation->topViewController()),
        nullptr);
}

TEST(LoginScreens, TheLastAccountIsItsNameOrElseItsPin) {
    // This screen and the next are never presented: loading the last name works on the account
    // value alone and needs no view.
    JointLoginViewController none;
    none.loadLastUserAccountName();
    EXPECT_TRUE(none.account().isEmpty());

    UserManager::saveUserPin(QStringLiteral("pin-77"), QString());
    // The reset follows the save so that the next shared manager starts from the stored pin. With
    // an empty name the pin "pin-77" is what the screen offers; below, "reader78" takes precedence
    // over "pin-78".
    UserManager::resetSharedUserManager();
    LoginViewController pinOnly;
    pinOnly.loadLastUserAccountName();
    EXPECT_EQ(pinOnly.account(), u"pin-77");

    UserManager::saveUserPin(QStringLiteral("pin-78"), QStringLiteral("reader78"));
    UserManager::resetSharedUserManager();
    auto* named = new JointLoginViewController;
    // Loaded before the screen is presented, so the account field already shows the name when the
    // form is first looked at.
    named->loadLastUserAccountName();
    auto shown = present(named);
    EXPECT_EQ(named->tf_account()->text(), u"reader78");
}

TEST(JointLoginScreen, TheWeChatEntryNeedsTheAppAndItsApi) {
    platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
    // The client is shared by the whole process, so it is reset both here and at the end;
    // otherwise the registered app and its presence would carry over into other tests.
    client.reset();
    client.registerApp(QStringLiteral("wx0123456789abcdef"));
    struct Case {
        bool installed;
        bool api;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        client.setAppPresence(c.installed, c.api);
        auto* screen = new JointLoginViewController;
        auto shown = present(screen);
        // Only the last case, with the app installed and its API supported, has the button. An
        // installed app without the API gets none.
        EXPECT_EQ(screen->weiXinLoginBtn() != nullptr, c.installed && c.api);
        if (!screen->weiXinLoginBtn()) {
            continue;
        }
        EXPECT_EQ(screen->weiXinLoginBtn()->titleLab()->text(),
                  utf8(JointLoginViewController::kWeChatTitle));
        EXPECT_EQ(screen->weiXinLoginBtn()->frame().size(), QSizeF(80, 52));
        logintest::tap(shown.window.get(), screen->weiXinLoginBtn());
        // A non-empty state shows that the tap reached the manager and started an authorization
        // attempt, without waiting for the messaging app to answer.
        EXPECT_FALSE(UserManager::sharedUserManager().pendingAuthorizationState().isEmpty());
    }
    client.reset();
}

TEST(LoginScreen, RiskyGatewayLoginsChooseTheCheckKindOthersSayWhy) {
    struct Case {
        const char* domain;
        qint64 code;
        int checkType; // -1: "未能登录"
    };
    // The domain counts as much as the code: 31 is risky only in the gateway's domain, and the
    // same number from the HTTP client is an ordinary failure. Codes 30 and 33 check the
    // neighbours on both sides of the two risky ones.
    const Case cases[] = {
        {ZODOdevAPIErrorDomain, 31, 0},   {ZODOdevAPIErrorDomain, 32, 1},
        {ZODOdevAPIErrorDomain, 30, -1},  {ZODOdevAPIErrorDomain, 33, -1},
        {kHttpClientErrorDomain, 31, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto* screen = new LoginViewController;
        auto shown = present(screen);
        const NetError error{utf8(c.domain), c.code, QStringLiteral("why")};
        // The failure handler is called directly, so the choice of dialog is tested without a
        // request.
        screen->_onLoginFailed({{QStringLiteral("phone"), QStringLiteral("13812345678")}}, error);
        settle(600);
        QVOptionalToastView* toast = logintest::dialog(shown.window.get());
        ASSERT_NE(toast, nullptr);
        if (c.checkType < 0) {
            EXPECT_EQ(toast->title(), utf8(LoginViewController::kFailedTitle));
            EXPECT_EQ(toast->subTitle(), u"why");
        } else {
            EXPECT_EQ(screen->checkType(), c.checkType);
            EXPECT_EQ(toast->title(), utf8(LoginViewController::kRiskQuestion));
        }
        logintest::answer(shown.window.get(), false);
    }
}

TEST(LoginScreen, PushedOutTheConfirmedCheckGoesToTheRootWithItsKind) {
    auto* screen = new LoginViewController;
    screen->setIsPushOut(true);
    auto shown = present(screen);
    Caught check(QVMSGUserModal_checkUser);
    // A risky answer without "phone" still offers the page; the phone is then cleared.
    screen->_onLoginFailed({}, NetError{QString::fromLatin1(ZODOdevAPIErrorDomain), 32, {}});
    settle(600);
    logintest::answer(shown.window.get(), true);
    ASSERT_EQ(check.posts.size(), 1u);
    const QVariantMap details = check.posts[0].userInfo;
    // Gateway code 32 chooses check kind 1, and that kind must reach the root along with the user,
    // since the root is the one that opens the page.
    EXPECT_EQ(details.value(QStringLiteral("checkType")).toUInt(), 1u);
    EXPECT_TRUE(details.value(QStringLiteral("loginUser")).value<QVUserModel>().phone().isEmpty());
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u);
}

TEST(LoginScreen, HasThreeRowsWithThePasswordLastOfTheGroup) {
    auto* screen = new LoginViewController;
    auto shown = present(screen);
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 3);
    // The cast gives null for a missing cell or one of another class, which the assertion catches
    // before the inset is read.
    auto* password = qobject_cast<CustomSeperatorLineCell*>(
        screen->tableView()->cellForRow(platform::IndexPath(0, 2)));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->separatorLineInset(), 0);
    // The eye toggles hidden text and back.
    EXPECT_TRUE(screen->tf_pwd()->isSecureTextEntry());
    logintest::tap(shown.window.get(), screen->eyesButton());
    EXPECT_FALSE(screen->tf_pwd()->isSecureTextEntry());
    logintest::tap(shown.window.get(), screen->eyesButton());
    EXPECT_TRUE(screen->tf_pwd()->isSecureTextEntry());
}

} // namespace

namespace {

TEST(LoginScreensOnATablet, CancelTellsThePadsRootAndMovesTheHudOffTheDetailColumn) {
    // The override lasts as long as this object, so it has to be created before the screen and
    // stay in scope until the last check.
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* screen = new LoginViewController;
    auto shown = present(screen);
    Caught pad(QVMSGCANCELLOGINFORIPAD);
    Caught phone(QVMSGCANCELLOGINFORiPhone);
    screen->dismiss();
    settle();
    EXPECT_EQ(pad.posts.size(), 1u);
    EXPECT_TRUE(phone.posts.empty());
    const QPointF offset = platform::ProgressHud::defaultStyle().offsetFromCenter;
    // The expected shift is 704 * 0.6 * 0.41 = 173.184; the tolerance absorbs floating-point
    // rounding.
    EXPECT_NEAR(offset.x(), (768 - 64) * 0.6 * 0.41, 0.01);
    EXPECT_LT(offset.y(), 0);
    // The offset is part of the HUD's shared default style, so it would outlive this test and
    // displace the HUD in later ones if it were not reset.
    platform::ProgressHud::resetDefaultOffsetFromCenter();
}

TEST(LoginScreensOnATablet, PushedOutRowsAreOneCardWhoseLastRowFollowsTheCaptcha) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* screen = new JointLoginViewController;
    screen->setIsPushOut(true);
    auto shown = present(screen);
    // Asks the table for the cell on each call, so it also sees the rows after a rebuild. A row
    // without a cell, of another class or without the card style gives -1, which matches none of
    // the expected positions.
    const auto position = [&](int row) {
        auto* cell = qobject_cast<CustomSeperatorLineCell*>(
            screen->tableView()->cellForRow(platform::IndexPath(0, row)));
        return cell && cell->csStyle() ? cell->cellPosition() : -1;
    };
    EXPECT_EQ(position(0), 0);
    EXPECT_EQ(position(1), 1);
    EXPECT_EQ(position(2), 4);
    postOutcome(7, captchaResponse(QStringLiteral("k")));
    // Position 4 belongs to whichever row is last. With three rows the third has it; once the
    // captcha row is added, the third becomes an inner row with position 2 and the fourth takes
    // over 4.
    EXPECT_EQ(position(2), 2);
    EXPECT_EQ(position(3), 4);
    // Row accessories sit further in on a pushed-out tablet pane.
    const qreal right = screen->view()->frame().right();
    // Both offsets are measured from the right edge of the screen's view, so the check holds for
    // any pane width.
    EXPECT_EQ(screen->eyesImageView()->frame().left(), right - 80);
    EXPECT_EQ(screen->authCodeButton()->frame().left(), right - 126);
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 4);
}

} // namespace

} // namespace loginscreenstest
