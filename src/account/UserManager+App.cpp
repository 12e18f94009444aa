// How the session manager takes its places in the app: the pin provider of the data and
// request layers, the shell's account hooks, the requests a login starts, and the account's
// screen factory.

#include "src/account/AccountRequestServices.h"
#include "src/account/AccountScreenFactory.h"
#include "src/account/AccountShellManagers.h"
#include "src/account/UserManager.h"
#include "src/data/UserPinProvider.h"

namespace {

class AccountPinProvider : public UserPinProvider {
public:
    QString currentUserPin() const override { return UserManager::currentUserPin(); }
    bool isLoggedIn() const override { return UserManager::sharedUserManager().isLoggedIn(); }
    qint64 currentUserID() const override { return UserManager::currentUserID(); }
};

} // namespace

void UserManager::installIntoApp() {
    UserPinProvider::install(std::make_shared<AccountPinProvider>());
    ShellManagers::install(std::make_shared<AccountShellManagers>());
    AccountServices::install(std::make_shared<AccountRequestServices>());
    auto screens = std::make_shared<AccountScreenFactory>();
    AccountScreenFactory::install(screens);
    ScreenFactory::install(screens);
}
