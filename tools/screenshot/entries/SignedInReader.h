#pragma once
// The reader signed in, in the app and on the store server, while an entry draws: the server
// knows the account, and the app's current user and pin are the reader's until it goes.

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/data/UserPinProvider.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QString>

#include <memory>

namespace screenshot {

class SignedInReader : public UserPinProvider {
public:
    SignedInReader(const LoopbackStoreServer& server, const char* pin)
        : pin_(QString::fromLatin1(pin))
        , previous_(UserManager::sharedUserManager().currentLoginUser()) {
        server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), pin_}});
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin_);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
    }
    ~SignedInReader() override { UserManager::sharedUserManager().setCurrentLoginUser(previous_); }
    SignedInReader(const SignedInReader&) = delete;
    SignedInReader& operator=(const SignedInReader&) = delete;
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return true; }

private:
    QString pin_;
    std::shared_ptr<QVUserModel> previous_;
};

} // namespace screenshot
