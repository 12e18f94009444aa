// The agreement and password-recovery pages on the real web engine against the store server:
// where each loads from, its title and its way back.

#include "src/account/AccountScreenFactory.h"
#include "src/account/AgreementViewController.h"
#include "src/account/RegisterVerifyPhoneViewController.h"
#include "src/account/ResetPwdViewController.h"

#include "tests/account/AccountWebTestSupport.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"

#include <gtest/gtest.h>

namespace accountpagestest {

namespace {

using accountweb::kLoadWaitMs;

// Runs the real screens against a store server that is started anew for each test. A test pushes a
// screen onto stage_ and then polls its web view through waitForPage. stage_ is declared after
// server_, so it is torn down first, while the server still exists.
class AccountPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }

    // The three conditions cover each other's gaps: a view that has not started is not loading
    // either, the path can match while the page is still coming in, and a title exists only once
    // the document has been read.
    static bool waitForPage(platform::WebView* webView, const QString& path) {
        return testsupport::waitUntil(
            [&] {
                return !webView->isLoading() && webView->requestURL().path() == path &&
                       !webView->title().isEmpty();
            },
            kLoadWaitMs);
    }

    testsupport::StoreServer server_;
    accountweb::Stage stage_;
};

TEST_F(AccountPages, TheAgreementLoadsFromTheGatewayHostOverHttps) {
    auto* agreement = new AgreementViewController();
    stage_.push(agreement);
    EXPECT_EQ(agreement->title(), QString::fromUtf8("Quiva阅读用户协议"));
    ASSERT_NE(agreement->navigationItem()->leftBarButtonItem(), nullptr);
    const QUrl expected(accountweb::rootOf(server_) + QStringLiteral("/register_protocol.htm"));
    EXPECT_EQ(AgreementViewController::pageAddress(), expected);
    ASSERT_TRUE(waitForPage(agreement->webView(), QStringLiteral("/register_protocol.htm")));
    EXPECT_EQ(agreement->webView()->requestURL().scheme(), QStringLiteral("https"));
    // A phone's page reaches 50 points below the screen.
    EXPECT_EQ(agreement->webView()->frame().height(), agreement->view()->bounds().height() + 50);

    agreement->back();
    // Leaving the screen takes time on the test clock, so the clock is moved on by hand and the
    // queued events are run before the top screen is read.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_NE(stage_.top(), agreement);
}

// Counts the agreement pages it makes, so the test sees registration step 1 go through it.
class AgreementCountingFactory : public AccountScreenFactory {
public:
    std::unique_ptr<platform::ViewController> makeAgreementViewController() override {
        // Counting comes before the call to the base class, which still makes the real screen; the
        // test can therefore check both the count and the type of what ends up on top.
        ++made;
        return AccountScreenFactory::makeAgreementViewController();
    }
    int made = 0;
};

TEST_F(AccountPages, RegistrationStepOneOpensTheAgreementThroughTheAccountFactory) {
    const auto factory = std::make_shared<AgreementCountingFactory>();
    AccountScreenFactory::install(factory);
    auto* step = new RegisterVerifyPhoneViewController();
    stage_.push(step);
    step->onJumpAgreement();
    stage_.window->layoutIfNeeded();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(factory->made, 1);
    EXPECT_NE(qobject_cast<AgreementViewController*>(stage_.top()), nullptr);
    // The factory is installed through a static call and would outlive this test. The checks above
    // are EXPECTs, which do not return on failure, so this line is reached even when they fail.
    AccountScreenFactory::install(nullptr);
}

TEST_F(AccountPages, PasswordRecoveryLoadsTheLoginServicesPage) {
    auto* recovery = new ResetPwdViewController();
    stage_.push(recovery);
    EXPECT_EQ(recovery->title(), QString::fromUtf8("找回密码"));
    ASSERT_NE(recovery->navigationItem()->leftBarButtonItem(), nullptr);
    ASSERT_TRUE(waitForPage(recovery->webView(),
                            QStringLiteral("/findloginpassword/fillAccountName.action")));
    EXPECT_EQ(recovery->webView()->requestURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(recovery->webView()->requestURL().host(), server_.httpsUrl().host());
    // Every link inside the page is its own: the screen is no delegate of it.
    EXPECT_EQ(recovery->webView()->outerDelegate(), nullptr);
}

} // namespace

} // namespace accountpagestest
