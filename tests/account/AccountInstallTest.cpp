// The account in its places in the app: the pin provider, the shell's hooks (the automatic
// login once the session key exists, the re-login after a lost cookie) and the screens.

#include "tests/account/AccountTestSupport.h"

#include "src/account/AccountScreenFactory.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/data/UserPinProvider.h"

#include "platform/net/Reachability.h"

namespace accountinstalltest {

using namespace accounttest;

namespace {

class AccountInstall : public AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        UserManager::installIntoApp();
        // The services the app installs make real community requests; these cases record.
        AccountServices::install(services_);
    }
    void TearDown() override {
        platform::Reachability::shared().setOverride(std::nullopt);
        AccountServerTest::TearDown();
    }
};

TEST_F(AccountInstall, ThePinProviderAndTheShellAnswerForTheSession) {
    EXPECT_EQ(UserPinProvider::current(), QStringLiteral(""));
    EXPECT_FALSE(UserPinProvider::loggedIn());
    EXPECT_EQ(&ScreenFactory::shared(), &AccountScreenFactory::account());

    useJointLogin(false);
    logIn(kPlainUser, kPlainPassword);
    EXPECT_EQ(UserPinProvider::current(), UserManager::currentUserPin());
    EXPECT_FALSE(UserPinProvider::current().isEmpty());
    EXPECT_TRUE(UserPinProvider::loggedIn());
    services_->userID = 321;
    manager().didLearnRXUserID(321);
    EXPECT_EQ(UserPinProvider::userID(), 321);
    EXPECT_EQ(ShellManagers::shared().currentUserID(), 321);

    // A lost login cookie: the shell's hook starts the login again.
    EXPECT_FALSE(ShellManagers::shared().checkAndHandleLocalCookieError());
    UserManager::clearnCookieByCookiesForURL(UserManager::loginCookieURL(),
                                             text(UserManager::kAppLoginCookie));
    EXPECT_FALSE(UserPinProvider::loggedIn());
    EXPECT_TRUE(ShellManagers::shared().checkAndHandleLocalCookieError());
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginSuccess));
    EXPECT_TRUE(UserPinProvider::loggedIn());
}

TEST_F(AccountInstall, TheAppManagerLogsTheSavedAccountInOnceOnline) {
    useJointLogin(false);
    logIn(kPlainUser, kPlainPassword);
    // A new launch with the saved account, online.
    UserManager::resetSharedUserManager();
    ASSERT_FALSE(UserPinProvider::loggedIn());
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    server_.clearRequestLog();

    AppManager::sharedManager().onAppStateChanged();
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_EQ(events_.lastOutcome(), text(QVMsgUserLoginSuccess));
    EXPECT_TRUE(UserPinProvider::loggedIn());
    EXPECT_EQ(logged(QStringLiteral("unionLoginNew")).size(), 1);
}

} // namespace

} // namespace accountinstalltest
