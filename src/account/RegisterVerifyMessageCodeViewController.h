#pragma once
// Step 2 of registering by mobile phone: the SMS code sent to the number. A countdown on the
// resend button runs from the code's expiry time; a new code comes from the same road as the
// first (a registration code, or the detaching of a number another account holds). A code of
// three to six letters or digits is checked with the login service and leads to step 3. The
// stack under this step keeps only the login screen, so going back never returns to step 1.
// Main thread only.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "src/account/RegisterBaseViewController.h"

#include "platform/components/RichTextLabel.h"

#include <memory>

namespace platform {
class Timer;
struct Notification;
} // namespace platform

class RegisterVerifyMessageCodeViewController : public RegisterBaseViewController,
                                                public platform::RichTextLabelDelegate {
    Q_OBJECT

public:
    static constexpr char kPromptFormat[] = "请输入%1收到的短信验证码";
    static constexpr char kCodePlaceholder[] = "请输入验证码";
    static constexpr char kCountdownFormat[] = "重新发送(%1)";
    static constexpr char kResendTitle[] = "获取验证码";
    static constexpr char kNextTitle[] = "下一步";
    static constexpr char kRightButtonFont[] = "Helvetica Neue";
    static constexpr char kCodeFormatMessage[] = "短信验证码格式错误";
    static constexpr char kCodePattern[] = "^[a-zA-Z0-9]{3,6}$";
    static constexpr char kPageName[] = "账户注册验证验证码_iOS";
    static constexpr qint64 kTickMs = 1000;

    explicit RegisterVerifyMessageCodeViewController(QObject* parent = nullptr);
    ~RegisterVerifyMessageCodeViewController() override;

    QString phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(const QString& phoneNumber) { phoneNumber_ = phoneNumber; }
    qint32 expireTime() const { return expireTime_; }
    void setExpireTime(qint32 expireTime) { expireTime_ = expireTime; }
    bool isRegister() const { return isRegister_; }
    void setIsRegister(bool isRegister) { isRegister_ = isRegister; }

    platform::TextField* codeTextField() const { return codeTextField_; }
    platform::Button* rightButton() const { return rightButton_; }
    platform::Button* nextButton() const { return nextButton_; }
    platform::RichTextLabel* csAttributedLabel() const { return csAttributedLabel_; }

    void onRequestMessageCode(platform::Button* sender);
    void onVerifyMessageCode(platform::Button* sender);
    void backButtonClicked();
    void showTime();
    void addTimerToMessageCodeButton();

    void onGetMessageCodeSuccessWithExpireTime(qint32 expireTime) override;
    void onGetMessageCodeFailed(qint32 status, const QString& errorMessage, qint32 expireTime,
                                qint32 limitTime) override;
    void onGetMessageCodeError(const NetError& error) override;
    void onUnbindPhoneSuccessWithExpireTime(qint32 expireTime) override;
    void onUnbindPhoneFailed(qint32 status, const QString& errorMessage, qint32 expireTime,
                             qint32 limitTime) override;
    void onUnbindPhoneError(const NetError& error) override;
    void onVerifyMessageCodeSuccess() override;
    void onVerifyMessageCodeFailed(qint32 status, const QString& errorMessage) override;
    void onVerifyMessageCodeError(const NetError& error) override;

    void attributedLabelDidSelectLinkWithPhoneNumber(platform::RichTextLabel* label,
                                                     const QString& phoneNumber) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void onTextDidChange(const platform::Notification& notification);
    void startTimer(bool fireNow);

    QString phoneNumber_;
    qint32 expireTime_ = 0;
    bool isRegister_ = true;
    QPointer<platform::Label> promptLabel_;
    QPointer<platform::TextField> codeTextField_;
    QPointer<platform::Button> rightButton_;
    QPointer<platform::Button> nextButton_;
    QPointer<platform::RichTextLabel> csAttributedLabel_;
    std::shared_ptr<platform::Timer> timer_;
};
