/*
 * Builds the account's screens and hands each to the caller as an owned base ViewController, so
 * callers need not know the concrete classes. One slot holds the factory in use and is filled with
 * a default one when account() finds it empty. The shell's verification entry unpacks its user and
 * goes on through the same virtual makers the account's own screens use, so a subclass overriding
 * one of those changes both routes. Login screens are also recognised here, by their type.
 */
#include "src/account/AccountScreenFactory.h"

#include "src/account/AgreementViewController.h"
#include "src/account/CheckUserViewController.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/JointLoginViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/QVUserModel.h"
#include "src/account/RegisterVerifyPhoneViewController.h"
#include "src/account/ResetPwdViewController.h"
#include "src/account/UserProfileViewController.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/library/BorrowBooksVC.h"
#include "src/library/BoughtEbooksVC.h"
#include "src/library/YunPanVC.h"

#include "platform/views/ViewController.h"

#include <utility>

namespace {

// The one slot shared by account() and install(). Being a function-local static, it is constructed
// on first use and does not depend on the initialisation order of other globals.
std::shared_ptr<AccountScreenFactory>& installed() {
    static std::shared_ptr<AccountScreenFactory> factory;
    return factory;
}

} // namespace

// The reference is to the factory in the slot; a later install() drops the slot's ownership, so
// fetch it again instead of keeping it.
AccountScreenFactory& AccountScreenFactory::account() {
    auto& factory = installed();
    if (!factory) {
        factory = std::make_shared<AccountScreenFactory>();
    }
    return *factory;
}

// With null the slot becomes empty, and the next account() call makes a new default factory.
void AccountScreenFactory::install(std::shared_ptr<AccountScreenFactory> factory) {
    installed() = std::move(factory);
}

// ---- The shell's places ----

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeBookShelfVC2() {
    return std::make_unique<BookShelfVC2>();
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeUserProfileViewController() {
    return std::make_unique<UserProfileViewController>();
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeLoginViewController() {
    // The false selects the ordinary mode; makePushedOutLoginViewController passes true for the
    // same two classes.
    return LoginFormViewController::makeWithLastAccount<LoginViewController>(false);
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeJointLoginViewController() {
    return LoginFormViewController::makeWithLastAccount<JointLoginViewController>(false);
}

// The cast is made on the address, so another type gives null and the answer is false; a subclass
// of LoginViewController also counts.
bool AccountScreenFactory::isLoginViewController(const platform::ViewController& controller) const {
    return qobject_cast<const LoginViewController*>(&controller) != nullptr;
}

bool AccountScreenFactory::isJointLoginViewController(
    const platform::ViewController& controller) const {
    return qobject_cast<const JointLoginViewController*>(&controller) != nullptr;
}

// ---- The tablet root's places ----

void AccountScreenFactory::setSplitDelegate(platform::ViewController& menu,
                                            QVSplitViewControllerDelegate* split) {
    // The profile screen takes the delegate itself. Any other menu goes to the base class, which
    // would otherwise lose its handling of those screens.
    if (auto* profile = qobject_cast<UserProfileViewController*>(&menu)) {
        profile->setDelegate(split);
    } else {
        ScreenFactory::setSplitDelegate(menu, split);
    }
}

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeCheckUserScreen(bool joint, const QVariant& loginUser,
                                          const QString& baseLoadUrl, int checkType) {
    // The shell passes the user as a QVariant. If it holds nothing convertible to QVUserModel,
    // value() gives a default-constructed user and the screen is still made.
    const QVUserModel user = loginUser.value<QVUserModel>();
    // Each kind uses just one of the last two arguments: with joint false and checkType 1 the
    // result is a CheckUserViewController for type 1 and baseLoadUrl is ignored; with joint true
    // the URL is used and checkType is ignored.
    return joint ? makeJointCheckUserViewController(user, baseLoadUrl)
                 : makeCheckUserViewController(user, checkType);
}

// ---- The shelf's library menu: the cloud disk and the borrowed books ----

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeYunPanVC() {
    return std::make_unique<YunPanVC>();
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeBorrowBooksVC() {
    return std::make_unique<BorrowBooksVC>();
}

// ---- The library lists: bought books ----

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeBoughtEbooksVC() {
    return std::make_unique<BoughtEbooksVC>();
}

// ---- Places of the account's own screens ----

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makePushedOutLoginViewController(bool joint) {
    return joint ? LoginFormViewController::makeWithLastAccount<JointLoginViewController>(true)
                 : LoginFormViewController::makeWithLastAccount<LoginViewController>(true);
}

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeCheckUserViewController(const QVUserModel& user, int checkType) {
    return std::make_unique<CheckUserViewController>(user, checkType);
}

std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeJointCheckUserViewController(const QVUserModel& user,
                                                       const QString& baseLoadUrl) {
    // The table style is fixed here, so callers supply only the user and the URL.
    return std::make_unique<JointCheckUserViewController>(platform::TableView::Style::Plain, user,
                                                          baseLoadUrl);
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeResetPwdViewController() {
    return std::make_unique<ResetPwdViewController>();
}

// Overrides a ScreenFactory maker, so this screen can also be asked for through the base type.
std::unique_ptr<platform::ViewController>
AccountScreenFactory::makeRegisterVerifyPhoneViewController() {
    return std::make_unique<RegisterVerifyPhoneViewController>();
}

std::unique_ptr<platform::ViewController> AccountScreenFactory::makeAgreementViewController() {
    return std::make_unique<AgreementViewController>();
}
