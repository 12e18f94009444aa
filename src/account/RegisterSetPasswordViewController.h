#pragma once
// Step 3 of registering by mobile phone: the password of the new account. The login service
// completes the registration (or the detaching and new registration of a number another
// account held) when it receives the password; the screen then ends any current session, logs
// the new account in through the session manager and closes the whole presented flow.
// Main thread only.

#include "src/account/RegisterBaseViewController.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

namespace platform {
struct Notification;
} // namespace platform

class RegisterSetPasswordViewController : public RegisterBaseViewController {
    Q_OBJECT

public:
    static constexpr char kPrompt[] = "请设置登录密码";
    static constexpr char kPlaceholder[] = "请输入密码";
    static constexpr char kHint[] =
        "密码由6-20位字符组成，包含至少两种以上字母、数字、或者半角字符，区分大小写。";
    static constexpr char kCompleteTitle[] = "完 成";
    static constexpr char kHiddenImage[] = "Icon_Decipher";
    static constexpr char kShownImage[] = "Icon_Decipher_HL";
    static constexpr char kFormatMessage[] =
        "您的密码格式有误。请将密码位数设置为6-20位，建议不要使用过于简单的密码。";
    static constexpr char kUnbindQuestion[] = "确认解绑并注册";
    static constexpr char kRegisteredMessage[] = "注册成功";
    static constexpr char kUnboundRegisteredMessage[] = "解绑注册成功";
    static constexpr char kPageName[] = "账户注册设置密码_iOS";
    // The eight symbols a password may hold besides ASCII letters and digits.
    static constexpr char kSymbols[] = "!@#$%^&*";
    static constexpr int kMinLength = 6;
    static constexpr int kMaxLength = 20;

    explicit RegisterSetPasswordViewController(QObject* parent = nullptr);
    ~RegisterSetPasswordViewController() override;

    // 6 to 20 characters, each an ASCII letter, a digit or one of kSymbols, and not all of
    // one kind (letters, digits or symbols).
    static bool isValidPassword(const QString& password);

    QString phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(const QString& phoneNumber) { phoneNumber_ = phoneNumber; }
    bool isRegister() const { return isRegister_; }
    void setIsRegister(bool isRegister) { isRegister_ = isRegister; }

    platform::ImageView* passwdView() const { return passwdView_; }
    platform::TextField* passwdTextField() const { return passwdTextField_; }
    platform::Button* eyesButton() const { return eyesButton_; }
    platform::Button* completeButton() const { return completeButton_; }

    void onNearComplete(platform::Button* sender);
    void onComplete();
    void changePasswordShowType();
    void backButtonClicked();

    void onSetPasswordSuccess() override;
    void onSetPasswordFailed(qint32 status, const QString& errorMessage) override;
    void onSetPasswordError(const NetError& error) override;

    bool textFieldShouldChangeCharactersInRange(platform::TextField* textField,
                                                const platform::TextRange& range,
                                                const QString& replacement) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void onTextDidChange();
    void loginCallBack(const platform::Notification& notification);
    void closeFlow();

    QString phoneNumber_;
    bool isRegister_ = true;
    QPointer<platform::ImageView> passwdView_;
    QPointer<platform::TextField> passwdTextField_;
    QPointer<platform::Button> eyesButton_;
    QPointer<platform::Button> completeButton_;
    // The password sent to the login service, kept only until the registration succeeds.
    QString wd_tf_;
    // The controller that presented this flow, remembered when the new account logs in.
    QPointer<platform::ViewController> presenter_;
};
