#pragma once
// The account's screens as the app shell and the account's own screens make them: the two
// login screens, the "me" root, and the screens one account screen opens from another
// (verification, web verification, password recovery, registration). Each screen's body is
// filled in here once the screen exists; until then the shell's places get the shell's
// default page and the account-only places make nothing (the caller opens nothing).
//
// Installed by UserManager::installIntoApp as the app's ScreenFactory. Main thread only.

#include "src/app/ScreenFactory.h"

#include <QtCore/QString>

#include <memory>

class QVUserModel;

class AccountScreenFactory : public ScreenFactory {
public:
    // The account factory in use (the one installed into the app, or a default one).
    static AccountScreenFactory& account();
    // Replaces it (null: back to a default one); does not touch ScreenFactory::shared().
    static void install(std::shared_ptr<AccountScreenFactory> factory);

    // ---- The shell's places ----
    // The shelf tab's root (BookShelfVC2).
    std::unique_ptr<platform::ViewController> makeBookShelfVC2() override;
    std::unique_ptr<platform::ViewController> makeUserProfileViewController() override;
    std::unique_ptr<platform::ViewController> makeLoginViewController() override;
    std::unique_ptr<platform::ViewController> makeJointLoginViewController() override;
    bool isLoginViewController(const platform::ViewController& controller) const override;
    bool isJointLoginViewController(const platform::ViewController& controller) const override;

    // ---- The tablet root's places ----
    // The "me" screen shows its pages in the profile tab's detail column.
    void setSplitDelegate(platform::ViewController& menu,
                          QVSplitViewControllerDelegate* split) override;
    std::unique_ptr<platform::ViewController> makeCheckUserScreen(bool joint,
                                                                  const QVariant& loginUser,
                                                                  const QString& baseLoadUrl,
                                                                  int checkType) override;
    // ---- The shelf's library menu: the cloud disk and the borrowed books ----
    std::unique_ptr<platform::ViewController> makeYunPanVC() override;
    std::unique_ptr<platform::ViewController> makeBorrowBooksVC() override;

    // ---- The library lists: bought books ----
    // BoughtEbooksVC, for the shelf's library menu and the "me" tab.
    std::unique_ptr<platform::ViewController> makeBoughtEbooksVC() override;

    // ---- Places of the account's own screens; null: not built yet ----
    // A login screen embedded in a tablet pane (its pushed-out mode): the joint one or the
    // gateway one.
    virtual std::unique_ptr<platform::ViewController> makePushedOutLoginViewController(bool joint);
    // CheckUserViewController initWithUser:andType: (0 an SMS code to the bound phone, 1 a
    // picture code).
    virtual std::unique_ptr<platform::ViewController>
    makeCheckUserViewController(const QVUserModel& user, int checkType);
    // JointCheckUserViewController initWithStyle:loginUser:baseLoadUrl: (plain style).
    virtual std::unique_ptr<platform::ViewController>
    makeJointCheckUserViewController(const QVUserModel& user, const QString& baseLoadUrl);
    // ResetPwdViewController (the "找回密码" page).
    virtual std::unique_ptr<platform::ViewController> makeResetPwdViewController();
    // RegisterVerifyPhoneViewController (registration step 1).
    std::unique_ptr<platform::ViewController> makeRegisterVerifyPhoneViewController() override;
    // AgreementViewController (the registration agreement page registration step 1 opens).
    virtual std::unique_ptr<platform::ViewController> makeAgreementViewController();
};
