// A whole phone registration through the store server's login service, offscreen with
// synthetic taps and the test clock: the number, captcha and SMS-code rules, the SMS code read
// back through the server's test hook, the countdown titles, the trimmed stack, the refused
// swipe back, the password rule, the detaching of a number another account holds, and the new
// account logged in with the flow closed.

#include "tests/account/LoginScreenTestSupport.h"

#include "src/account/AccountNotifications.h"
#include "src/account/JointLoginViewController.h"
#include "src/account/RegisterSetPasswordViewController.h"
#include "src/account/RegisterVerifyMessageCodeViewController.h"
#include "src/account/RegisterVerifyPhoneViewController.h"
#include "src/account/UserManager.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginCustomInfoHelper.h"
#include "src/login-protocol/UQLoginServiceBase.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestIsolation.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"

#include <gtest/gtest.h>

namespace registrationflowtest {

using logintest::settle;
using Fields = testsupport::StoreServer::Fields;

namespace {

const bool registered =
    testsupport::addCaseSetup([] { UQLoginCustomInfoHelper::forgetLastClick(); });

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool waitExchanges() {
    return testsupport::waitUntil([] { return UQLoginServiceBase::exchangesInFlight() == 0; },
                                  20000);
}

// A tap that the shared debounce lets through: the clock moves past its interval first.
void tapOnce(platform::Window* window, const platform::View* view) {
    platform::EventInjector::advance(600);
    logintest::tap(window, view);
}

template <class T>
T* waitForTop(platform::NavigationController* navigation) {
    waitExchanges();
    T* found = nullptr;
    testsupport::waitUntilWithClock(
        [&] {
            found = qobject_cast<T*>(navigation->topViewController());
            return found != nullptr;
        },
        [] { settle(100); }, 20000);
    // The push ends before anything on the new screen takes touches.
    settle();
    return found;
}

class RegistrationFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }

    void TearDown() override { EXPECT_TRUE(waitExchanges()); }

    QVariantMap hook(const QByteArray& method, const QString& path, const Fields& fields = {}) {
        const auto reply = server_.hook(method, path, fields);
        EXPECT_TRUE(reply.ok()) << path.toStdString() << " " << reply.body.toStdString();
        return reply.json;
    }

    QString smsCode(const QString& phone) {
        return hook("GET", QStringLiteral("/login/sms"), {{QStringLiteral("phone"), phone}})
            .value(QStringLiteral("smsCode"))
            .toString();
    }

    // The HUD's message after `action`, or "" when none came within a few seconds.
    QString messageAfter(const std::function<void()>& action) {
        platform::ProgressHud::dismiss();
        settle(100);
        action();
        QString text;
        testsupport::waitUntil(
            [&] {
                testsupport::processEvents();
                text = logintest::hudText();
                return !text.isEmpty();
            },
            3000);
        return text;
    }

    // Waits for the option dialog titled `title`; true when it came.
    bool waitForDialog(platform::Window* window, const QString& title) {
        // The exchange ends on real time: the test clock must not run past its time-out.
        waitExchanges();
        return testsupport::waitUntilWithClock(
            [&] {
                QVOptionalToastView* toast = logintest::dialog(window);
                return toast && toast->title() == title;
            },
            [] { settle(100); }, 20000);
    }

    // The login of the new account ends in the session manager's outcome (after its gateway
    // calls, on real time); true when it came.
    bool waitForLoginOutcome() {
        return testsupport::waitUntil([&] { return !outcomes_->posts.empty(); }, 20000);
    }

    testsupport::StoreServer server_;
    std::unique_ptr<logintest::Caught> outcomes_;
};

TEST_F(RegistrationFlow, AFreeNumberRegistersAndTheNewAccountIsLoggedIn) {
    auto* login = new JointLoginViewController;
    auto shown = logintest::present(login);
    platform::Window* window = shown.window.get();
    login->openRegister();
    auto* step1 = waitForTop<RegisterVerifyPhoneViewController>(shown.navigation);
    ASSERT_NE(step1, nullptr);
    // Pushed on a login screen: a back item, and the swipe back refused.
    EXPECT_NE(step1->navigationItem()->leftBarButtonItem(), nullptr);
    platform::PanGestureRecognizer* swipe = shown.navigation->interactivePopGestureRecognizer();
    EXPECT_FALSE(swipe->isEnabled());
    EXPECT_FALSE(swipe->delegate()->gestureRecognizerShouldBegin(swipe));

    // The service asks for a captcha: the box shows with the picture.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            testsupport::processEvents();
            return !step1->authCodeView()->isHidden();
        },
        20000));
    EXPECT_FALSE(step1->encryptKey().isEmpty());
    EXPECT_FALSE(step1->authCodeButton()->imageForState(platform::Control::StateNormal).isNull());
    EXPECT_GT(step1->nextView()->frame().top(), step1->authCodeView()->frame().bottom());

    // Next needs a number, an answer and the ticked agreement.
    EXPECT_FALSE(step1->nextButton()->isEnabled());
    logintest::type(step1->phoneTextField(), QStringLiteral(" 12812345678 "));
    EXPECT_FALSE(step1->nextButton()->isEnabled());
    logintest::type(step1->authCodeTextField(), QStringLiteral("ab"));
    EXPECT_TRUE(step1->nextButton()->isEnabled());
    logintest::tap(window, step1->checkButton());
    EXPECT_FALSE(step1->agreementChecked());
    EXPECT_FALSE(step1->nextButton()->isEnabled());
    logintest::tap(window, step1->checkButton());
    EXPECT_TRUE(step1->nextButton()->isEnabled());

    struct Rule {
        const char* phone;
        const char* answer;
        const char* message;
    };
    const Rule rules[] = {
        {"12812345678", "abc1", RegisterVerifyPhoneViewController::kPhoneFormatMessage},
        {"16612345678", "abc1", RegisterVerifyPhoneViewController::kPhoneFormatMessage},
        {"1381234567", "abc1", RegisterVerifyPhoneViewController::kPhoneFormatMessage},
        {"13812345678", "ab", RegisterVerifyPhoneViewController::kCaptchaFormatMessage},
        {"13812345678", "abcdefg", RegisterVerifyPhoneViewController::kCaptchaFormatMessage},
        {"13812345678", "ab-1", RegisterVerifyPhoneViewController::kCaptchaFormatMessage},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(std::string(rule.phone) + "/" + rule.answer);
        logintest::clear(step1->phoneTextField());
        logintest::clear(step1->authCodeTextField());
        logintest::type(step1->phoneTextField(), utf8(rule.phone));
        logintest::type(step1->authCodeTextField(), utf8(rule.answer));
        EXPECT_EQ(messageAfter([&] { tapOnce(window, step1->nextButton()); }), utf8(rule.message));
    }
    EXPECT_TRUE(waitExchanges());

    // The real answer, with blanks around the number: checked, then the send is confirmed.
    const QString phone = QStringLiteral("13700137001");
    const QString answer = hook("GET", QStringLiteral("/login/captcha"),
                                {{QStringLiteral("key"), step1->encryptKey()}})
                               .value(QStringLiteral("answer"))
                               .toString();
    logintest::clear(step1->phoneTextField());
    logintest::clear(step1->authCodeTextField());
    logintest::type(step1->phoneTextField(), QStringLiteral("  ") + phone + QStringLiteral("\n"));
    logintest::type(step1->authCodeTextField(), answer);
    tapOnce(window, step1->nextButton());
    ASSERT_TRUE(
        waitForDialog(window, utf8(RegisterVerifyPhoneViewController::kSendQuestion).arg(phone)));
    EXPECT_EQ(step1->phoneNumber(), phone);
    logintest::answer(window, true);

    // Step 2 replaces step 1 above the login screen and counts down.
    auto* step2 = waitForTop<RegisterVerifyMessageCodeViewController>(shown.navigation);
    ASSERT_NE(step2, nullptr);
    EXPECT_TRUE(step2->isRegister());
    EXPECT_EQ(step2->phoneNumber(), phone);
    ASSERT_EQ(shown.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(shown.navigation->viewControllers().front(), login);
    EXPECT_FALSE(swipe->isEnabled());
    const qint32 counting = step2->expireTime();
    EXPECT_GT(counting, 1);
    EXPECT_FALSE(step2->rightButton()->isEnabled());
    platform::EventInjector::advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(step2->rightButton()->titleForState(platform::Control::StateDisabled),
              utf8(RegisterVerifyMessageCodeViewController::kCountdownFormat).arg(counting));
    EXPECT_FALSE(step2->rightButton()->isEnabled());

    // Code rules, then the code the server sent, with blanks around it.
    EXPECT_FALSE(step2->nextButton()->isEnabled());
    for (const char* bad : {"12", "1234567", "12 34", "12_4"}) {
        SCOPED_TRACE(bad);
        logintest::clear(step2->codeTextField());
        logintest::type(step2->codeTextField(), utf8(bad));
        EXPECT_TRUE(step2->nextButton()->isEnabled());
        EXPECT_EQ(messageAfter([&] { tapOnce(window, step2->nextButton()); }),
                  utf8(RegisterVerifyMessageCodeViewController::kCodeFormatMessage));
    }
    logintest::clear(step2->codeTextField());
    logintest::type(step2->codeTextField(), QStringLiteral(" ") + smsCode(phone) + u' ');
    tapOnce(window, step2->nextButton());

    // Step 3 replaces step 2; a password that breaks the rule never leaves the screen.
    auto* step3 = waitForTop<RegisterSetPasswordViewController>(shown.navigation);
    ASSERT_NE(step3, nullptr);
    EXPECT_TRUE(step3->isRegister());
    ASSERT_EQ(shown.navigation->viewControllers().size(), 2u);
    EXPECT_EQ(shown.navigation->viewControllers().front(), login);
    EXPECT_FALSE(step3->completeButton()->isEnabled());
    logintest::type(step3->passwdTextField(), QStringLiteral("abcdef"));
    EXPECT_TRUE(step3->completeButton()->isEnabled());
    EXPECT_EQ(messageAfter([&] { tapOnce(window, step3->completeButton()); }),
              utf8(RegisterSetPasswordViewController::kFormatMessage));
    // Typing after the eye shows the text keeps what was typed before.
    logintest::tap(window, step3->eyesButton());
    EXPECT_FALSE(step3->passwdTextField()->isSecureTextEntry());
    logintest::type(step3->passwdTextField(), QStringLiteral("12"));
    EXPECT_EQ(step3->passwdTextField()->text(), u"abcdef12");

    // The password registers the number; the new account logs in and the flow closes.
    outcomes_ = std::make_unique<logintest::Caught>(QVMsgUserLoginCallback);
    const QString registered = messageAfter([&] { tapOnce(window, step3->completeButton()); });
    EXPECT_EQ(registered, utf8(RegisterSetPasswordViewController::kRegisteredMessage));
    EXPECT_TRUE(waitForLoginOutcome());
    settle();
    EXPECT_TRUE(shown.dismissed());
    EXPECT_TRUE(UserManager::sharedUserManager().isLoggedIn());
    EXPECT_EQ(UserManager::sharedUserManager().loginService()->account(), phone);
}

TEST_F(RegistrationFlow, ANumberAnotherAccountHoldsIsDetachedAndRegisteredAnew) {
    const QString phone = QStringLiteral("13900139000");
    hook("POST", QStringLiteral("/login/accounts"),
         {{QStringLiteral("account"), QStringLiteral("holder")},
          {QStringLiteral("password"), QStringLiteral("holder-pass1")},
          {QStringLiteral("phone"), phone}});
    hook("POST", QStringLiteral("/login/registration-captcha"),
         {{QStringLiteral("required"), QStringLiteral("0")}});
    auto* step1 = new RegisterVerifyPhoneViewController;
    auto shown = logintest::present(step1);
    platform::Window* window = shown.window.get();
    ASSERT_TRUE(waitExchanges());
    settle(100);
    EXPECT_TRUE(step1->authCodeView()->isHidden());
    // The first screen of its stack closes the flow.
    EXPECT_NE(step1->navigationItem()->leftBarButtonItem(), nullptr);

    logintest::type(step1->phoneTextField(), phone);
    EXPECT_TRUE(step1->nextButton()->isEnabled());
    const QString bound = utf8(RegisterVerifyPhoneViewController::kBoundQuestion);
    tapOnce(window, step1->nextButton());
    ASSERT_TRUE(waitForDialog(window, bound));
    // "取消" without a captcha key only updates Next.
    logintest::answer(window, false);
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(step1->nextButton()->isEnabled());
    tapOnce(window, step1->nextButton());
    ASSERT_TRUE(waitForDialog(window, bound));
    logintest::answer(window, true);

    auto* step2 = waitForTop<RegisterVerifyMessageCodeViewController>(shown.navigation);
    ASSERT_NE(step2, nullptr);
    EXPECT_FALSE(step2->isRegister());
    // No login screen under it: step 2 is all that is left.
    EXPECT_EQ(shown.navigation->viewControllers().size(), 1u);

    // The countdown ends in the resend title one second after showing 1.
    const qint32 counting = step2->expireTime();
    for (qint32 tick = 0; tick < counting; ++tick) {
        platform::EventInjector::advance(1000);
    }
    testsupport::processEvents();
    EXPECT_EQ(step2->rightButton()->titleForState(platform::Control::StateDisabled),
              utf8(RegisterVerifyMessageCodeViewController::kCountdownFormat).arg(1));
    EXPECT_FALSE(step2->rightButton()->isEnabled());
    platform::EventInjector::advance(1000);
    testsupport::processEvents();
    EXPECT_TRUE(step2->rightButton()->isEnabled());
    EXPECT_EQ(step2->rightButton()->titleForState(platform::Control::StateNormal),
              utf8(RegisterVerifyMessageCodeViewController::kResendTitle));

    logintest::type(step2->codeTextField(), smsCode(phone));
    tapOnce(window, step2->nextButton());
    auto* step3 = waitForTop<RegisterSetPasswordViewController>(shown.navigation);
    ASSERT_NE(step3, nullptr);
    EXPECT_FALSE(step3->isRegister());
    logintest::type(step3->passwdTextField(), QStringLiteral("moved^^1"));

    // The taken-over number asks first; "取消" sends nothing.
    const QString question = utf8(RegisterSetPasswordViewController::kUnbindQuestion);
    tapOnce(window, step3->completeButton());
    ASSERT_TRUE(waitForDialog(window, question));
    logintest::answer(window, false);
    EXPECT_TRUE(waitExchanges());
    EXPECT_FALSE(UserManager::sharedUserManager().isLoggedIn());
    tapOnce(window, step3->completeButton());
    ASSERT_TRUE(waitForDialog(window, question));
    outcomes_ = std::make_unique<logintest::Caught>(QVMsgUserLoginCallback);
    const QString done = messageAfter([&] {
        platform::EventInjector::advance(600);
        logintest::answer(window, true);
    });
    EXPECT_EQ(done, utf8(RegisterSetPasswordViewController::kUnboundRegisteredMessage));
    EXPECT_TRUE(waitForLoginOutcome());
    settle();
    EXPECT_TRUE(shown.dismissed());
    EXPECT_EQ(UserManager::sharedUserManager().loginService()->account(), phone);
}

TEST(RegistrationSteps, ThePasswordRule) {
    struct Case {
        const char* password;
        bool valid;
    };
    const Case cases[] = {
        {"abcdef", false},
        {"123456", false},
        {"!@#$%^", false},
        {"abc123", true},
        {"abc!@#", true},
        {"123!@#", true},
        {"aB3c5", false},
        {"abcdefghij0123456789", true},
        {"abcdefghij01234567890", false},
        {"abc 123", false},
        {"abc_123", false},
        {"abc~123", false},
        {"abc^^^", true},
        {"ABCdef", false},
        {"Abc\xe4\xb8\xad"
         "12",
         false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegisterSetPasswordViewController::isValidPassword(utf8(c.password)), c.valid)
            << c.password;
    }
}

TEST(RegistrationSteps, LeavingStepTwoAfterTheQuestionClosesTheFlowOverTheLoginScreen) {
    auto* login = new JointLoginViewController;
    auto shown = logintest::present(login);
    auto* step2 = new RegisterVerifyMessageCodeViewController;
    step2->setPhoneNumber(QStringLiteral("13800138000"));
    step2->setExpireTime(60);
    shown.navigation->pushViewController(step2, false);
    settle();
    step2->backButtonClicked();
    settle(600);
    // "取消" keeps the step.
    logintest::answer(shown.window.get(), false);
    EXPECT_EQ(shown.navigation->topViewController(), step2);
    step2->backButtonClicked();
    settle(600);
    logintest::answer(shown.window.get(), true);
    settle();
    EXPECT_TRUE(shown.dismissed());
}

TEST(RegistrationSteps, AStepWithoutANumberSaysSoAndSendsNothing) {
    auto* step2 = new RegisterVerifyMessageCodeViewController;
    auto shown = logintest::present(step2);
    logintest::type(step2->codeTextField(), QStringLiteral("1234"));
    platform::ProgressHud::dismiss();
    step2->onVerifyMessageCode(nullptr);
    EXPECT_EQ(logintest::hudText(), utf8(RegisterBaseViewController::kEmptyPhoneMessage));
    EXPECT_EQ(UQLoginServiceBase::exchangesInFlight(), 0);
}

} // namespace

} // namespace registrationflowtest
