/*
 * Declares a controller whose work is split between tap handlers, which send requests, and
 * overridden callbacks, which receive the login service's answers. What has to survive between the
 * two is kept in members: the number last submitted, the captcha key and which prompt was
 * confirmed. The views are created when the screen loads, so handlers that touch them must not be
 * called before that.
 */
#pragma once
// Step 1 of registering by mobile phone: the number, a picture captcha when the login service
// asks for one, and the ticked user agreement. Next has the service check number and captcha,
// confirms that an SMS code will be sent and has it sent; a number bound to another account
// may be detached from it instead (after a warning). Either road leads to step 2 with the
// code's expiry time. Main thread only.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "src/account/RegisterBaseViewController.h"
#include "src/ui/DuoStateButton.h"

#include "platform/components/RichTextLabel.h"

namespace platform {
// A forward declaration is enough, because the notification is used here only by reference.
struct Notification;
} // namespace platform

// The login answers arrive through the first base and link taps through the delegate base, so the
// same object receives both and can act on shared state without locks on the main thread.
class RegisterVerifyPhoneViewController : public RegisterBaseViewController,
                                          public platform::RichTextLabelDelegate {
    Q_OBJECT

public:
    static constexpr char kPhonePlaceholder[] = "请输入手机号";
    static constexpr char kCaptchaPlaceholder[] = "请输入图片验证码";
    static constexpr char kUncheckedImage[] = "Icon_List_Unselected";
    static constexpr char kCheckedImage[] = "Icon_List_Selected";
    static constexpr char kCaptchaPlaceholderImage[] = "capthca_placeholder";
    // Must begin with kAgreementPrefix: the link starts at that prefix's length and runs to the
    // end of this text.
    static constexpr char kAgreementText[] = "同意Quiva用户注册协议";
    static constexpr char kAgreementPrefix[] = "同意";
    static constexpr char kAgreementLinkKey[] = "agreement";
    static constexpr char kNextTitle[] = "下一步";
    static constexpr char kPageName[] = "账户注册验证手机_iOS";
    // Eleven digits: one of four two-digit openings and nine more. 13000000000 passes; 14000000000
    // and a number with a country code in front do not.
    static constexpr char kPhonePattern[] = "^(13|15|17|18)[0-9]{9}$";
    // Three to six ASCII letters or digits in either case: "aB3" passes, "a1" and "abc-12" do not.
    static constexpr char kCaptchaPattern[] = "^[a-zA-Z0-9]{3,6}$";

    static constexpr char kPhoneFormatMessage[] = "手机号格式错误";
    static constexpr char kCaptchaFormatMessage[] = "图片验证码格式错误";
    static constexpr char kNoCaptchaKeyMessage[] = "验证码图片签名为空";
    // %1 is filled with the submitted number when the prompt is built, so a changed text has to
    // keep it.
    static constexpr char kSendQuestion[] = "我们将发送验证码短信至:%1";
    static constexpr char kBoundQuestion[] =
        "该手机号已被使用，继续注册将会与原账号解绑。如果您希望使用原账号，请返回登录页直接登录。"
        "是否继续注册？";
    static constexpr char kSendFailedMessage[] = "短信验证码获取失败，请点击下一步重新获取。";
    static constexpr char kUnbindFailedMessage[] = "解绑手机失败，请点击重试";
    // The login service's answer to a check of a number that another account holds.
    static constexpr qint32 kPhoneBoundStatus = 22;

    explicit RegisterVerifyPhoneViewController(QObject* parent = nullptr);
    ~RegisterVerifyPhoneViewController() override;

    // This and the other view accessors return null until viewDidLoad() has built the views.
    platform::TextField* phoneTextField() const { return phoneTextField_; }
    // The trimmed number from the last accepted tap on Next. It is stored before the format check,
    // so it may be one that was refused.
    QString phoneNumber() const { return phoneNumber_; }
    QString encryptKey() const { return encryptKey_; }
    platform::ImageView* authCodeView() const { return authCodeView_; }
    platform::TextField* authCodeTextField() const { return authCodeTextField_; }
    platform::Button* authCodeButton() const { return authCodeButton_; }
    bool agreementChecked() const { return agreementChecked_; }
    DuoStateButton* checkButton() const { return checkButton_; }
    platform::RichTextLabel* agreementAttributedLabel() const { return agreementAttributedLabel_; }
    platform::View* nextView() const { return nextView_; }
    platform::Button* nextButton() const { return nextButton_; }
    platform::RichTextLabel* csAttributedLabel() const { return csAttributedLabel_; }
    bool isRegister() const { return isRegister_; }

    void initAuthCode();
    void onRefreshAuthCode(platform::Button* sender);
    void refreshAuthCodeAndClearText();
    void onVerifyPhoneAndCode(platform::Button* sender);
    // Besides the two fields, this requires the agreement to be ticked, which the name does not
    // say.
    bool phoneAndAuthCodeNotEmpty() const;
    void onToggleCheckButton();
    void onJumpAgreement();
    void back();

    // ---- Login client answers ----
    void onNoNeedAuthCode() override;
    void onNeedAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                             const QByteArray& picData) override;
    void onNeedAuthCodeFailed(qint32 status, const QString& errorMessage) override;
    void onNeedAuthCodeError(const NetError& error) override;
    void onRefreshAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                                const QByteArray& picData) override;
    void onRefreshAuthCodeFailed(qint32 status, const QString& errorMessage) override;
    void onRefreshAuthCodeError(const NetError& error) override;
    void refreshRequestAuthCodeTooFast(const QString& errorMessage) override;
    void onVerifyCodeAndPhoneSuccess() override;
    // Only status and errorMessage are used; the key, picture and times that come with the answer
    // are ignored.
    void onVerifyCodeAndPhoneFailed(qint32 status, const QString& errorMessage,
                                    const QString& encryptedKey, const QByteArray& picData,
                                    qint32 expireTime, qint32 limitTime) override;
    void onVerifyCodeAndPhoneError(const NetError& error) override;
    void onGetMessageCodeSuccessWithExpireTime(qint32 expireTime) override;
    void onGetMessageCodeFailed(qint32 status, const QString& errorMessage, qint32 expireTime,
                                qint32 limitTime) override;
    void onGetMessageCodeError(const NetError& error) override;
    void onUnbindPhoneSuccessWithExpireTime(qint32 expireTime) override;
    void onUnbindPhoneFailed(qint32 status, const QString& errorMessage, qint32 expireTime,
                             qint32 limitTime) override;
    void onUnbindPhoneError(const NetError& error) override;

    void attributedLabelDidSelectLinkWithAddress(platform::RichTextLabel* label,
                                                 const QVariantMap& addressComponents) override;
    void attributedLabelDidSelectLinkWithPhoneNumber(platform::RichTextLabel* label,
                                                     const QString& phoneNumber) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupHeadView();
    void setupConstraintLayout();
    void updateConstraintLayout();
    void onTextDidChange(const platform::Notification& notification);
    void showCaptcha(const QByteArray& picData);
    void hideCaptcha();
    void openStep2(qint32 expireTime);

    // The view members are weak pointers: they delete nothing and read null once their view is
    // destroyed.
    QPointer<platform::TextField> phoneTextField_;
    QString phoneNumber_;
    // Empty until the service has sent a captcha, then replaced with each new picture.
    QString encryptKey_;
    // Its hidden flag is state as well as looks: hidden means that no captcha answer is required
    // or sent.
    QPointer<platform::ImageView> authCodeView_;
    QPointer<platform::TextField> authCodeTextField_;
    QPointer<platform::View> separatorView_;
    QPointer<platform::Button> authCodeButton_;
    // Starts true, so Next depends only on the fields until the user unticks the box.
    bool agreementChecked_ = true;
    QPointer<DuoStateButton> checkButton_;
    QPointer<platform::RichTextLabel> agreementAttributedLabel_;
    QPointer<platform::View> nextView_;
    QPointer<platform::Button> nextButton_;
    QPointer<platform::RichTextLabel> csAttributedLabel_;
    // True after the user confirms sending the SMS, false after confirming the detachment of a
    // bound number. Written just before the request and read by openStep2().
    bool isRegister_ = true;
};
