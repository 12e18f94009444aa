#pragma once
// Logs an account in for the download tests: the session manager's current user, and the pin
// the library data asks for, as the app has them after a login.

#include "tests/data/DataTestSupport.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"

#include <memory>

namespace downloadtest {

inline void logIn(const QString& pin) {
    auto user = std::make_shared<QVUserModel>();
    user->setUserPin(pin);
    UserManager::sharedUserManager().setCurrentLoginUser(user);
    datatest::setCurrentUserPin(pin);
}

} // namespace downloadtest
