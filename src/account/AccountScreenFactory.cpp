#include "src/account/AccountScreenFactory.h"

#include "src/account/CheckUserViewController.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/QVUserModel.h"
#include "src/account/ResetPwdViewController.h"

#include "platform/views/ViewController.h"

#include <utility>

namespace {

std::shared_ptr<AccountScreenFactory>& installed() {
    static std::shared_ptr<AccountScreenFactory> factory;
    return factory;
}

} // namespace

AccountScreenFactory& AccountScreenFactory::account() {
    auto& factory = installed();
    if (!factory) {
        factory = std::make_shared<AccountScreenFactory>();
    }
    return *factory;
}

void AccountScreenFactory::install(std::shared_ptr<AccountScreenFactory> factory) {
    installed() = std::move(factory);
}

// ---- The shell's places ----

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeUserProfileViewController() {
    return ScreenFactory::makeUserProfileViewController();
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeLoginViewController() {
    return ScreenFactory::makeLoginViewController();
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeJointLoginViewController() {
    return ScreenFactory::makeJointLoginViewController();
}

bool AccountScreenFactory::isLoginViewController(const platform::ViewController& controller) const {
    return ScreenFactory::isLoginViewController(controller);
}

bool AccountScreenFactory::isJointLoginViewController(
    const platform::ViewController& controller) const {
    return ScreenFactory::isJointLoginViewController(controller);
}

// ---- Places of the account's own screens ----

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makePushedOutLoginViewController(bool /*joint*/) {
    return nullptr;
}

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeCheckUserViewController(const QVUserModel& user, int checkType) {
    return std::make_unique<CheckUserViewController>(user, checkType);
}

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeJointCheckUserViewController(const QVUserModel& user,
                                                       const QString& baseLoadUrl) {
    return std::make_unique<JointCheckUserViewController>(platform::TableView::Style::Plain, user,
                                                          baseLoadUrl);
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeResetPwdViewController() {
    return std::make_unique<ResetPwdViewController>();
}

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeRegisterVerifyPhoneViewController() {
    return nullptr;
}
