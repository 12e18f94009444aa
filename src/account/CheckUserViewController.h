/*
 * Holds the screen's texts, codes and measures beside the state that ties its callbacks together.
 * The check type is fixed at construction, while the views come into being in viewDidLoad, so the
 * view accessors return null until then. Text changes, SMS outcomes and login replies arrive
 * separately and meet in loginUser_, timeout_ and the QPointers to the views.
 */
#pragma once
// Proves a login the gateway found risky before it is sent again: a code sent by SMS to the
// account's phone (check type 0) or a picture code fetched from the gateway (type 1). The
// submit logs in again through the session manager with the code attached and closes the
// login flow on success. Main thread; the countdown runs on the platform clock.

#include "account/SmsMsgDao.h"
#include "app/ModalVC.h"

#include "platform/views/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QVUserModel;
struct NetError;

namespace platform {
class Button;
class Label;
class TableView;
class Timer;
class View;
} // namespace platform

// The roles of table data source and scroll delegate, which the form also uses, come in through a
// base class.
class CheckUserViewController : public ModalVC,
                                public platform::TextFieldDelegate,
                                public DAODelegate {
    Q_OBJECT

public:
    // The constructor takes one of these two as checkType; getVerifyCode does nothing for another
    // value.
    static constexpr int kSmsCheck = 0;
    static constexpr int kPictureCheck = 1;

    static constexpr char kTitle[] = "登录验证";
    static constexpr char kPageName[] = "账户验证登录_iOS";
    // %1 receives the result of maskedPhone, so the full number is not shown.
    static constexpr char kSmsMessageFormat[] = "您的账号%1存在安全风险，请进行验证码登录验证。";
    static constexpr char kPictureMessage[] = "您的账号存在安全风险，请输入验证码进行登录验证。";
    static constexpr char kCodePlaceholder[] = "请输入验证码";
    static constexpr char kGetCodeTitle[] = "获取验证码";
    static constexpr char kResendReadyTitle[] = "发送手机验证码";
    // %1 receives the seconds left, as a whole number.
    static constexpr char kCountdownFormat[] = "重新发送(%1s)";
    static constexpr char kSubmitTitle[] = "提  交";
    static constexpr char kCodeButtonFont[] = "Helvetica Neue";
    static constexpr char kPhoneMask[] = "****";
    static constexpr char kSmsSentText[] = "验证码已成功发送～";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kDialogTitle[] = "提示";
    static constexpr char kDialogButton[] = "好";
    static constexpr char kSmsAlreadySentText[] = "手机验证码已经发送过，请耐心等待";
    static constexpr char kSmsFailedText[] = "手机验证码获取失败，请稍后重试哈～";
    // Kept as text because they are compared with the string form of the failed send's message
    // code.
    static constexpr char kSmsAlreadySentCode[] = "41";
    static constexpr char kSmsFailedCode[] = "2";
    // An empty submit is answered with the field's own prompt.
    static constexpr const char* kEmptyCodeText = kCodePlaceholder;
    static constexpr char kLoginSucceededText[] = "登录成功";
    static constexpr char kWrongCodeText[] = "输入的验证码不正确，请重新输入。";
    static constexpr char kExpiredCodeText[] = "验证码已失效，请点击重新获取";
    static constexpr char kPictureFunctionId[] = "getValidateImgCode";
    static constexpr char kPictureBodyKey[] = "body";
    static constexpr char kLoginNameKey[] = "loginName";
    static constexpr char kReplyCodeKey[] = "code";

    // Compared with NetError::code in loginFinished, and just when isQVEAPIError() holds.
    static constexpr int kWrongCodeError = 42;
    static constexpr int kExpiredCodeError = 43;
    // Enforced while typing, by refusing the edit; the submit does not check the length again.
    static constexpr qsizetype kMaxCodeLength = 10;
    // Belongs together with kTickMs: a tick always takes 1 off, so ticks of 500 ms would end the
    // 120 after 60 seconds.
    static constexpr double kCountdownSeconds = 120;
    static constexpr qint64 kTickMs = 1000;

    static constexpr int kBackgroundGrey = 242;
    static constexpr int kMessageGrey = 165;
    static constexpr int kBusyGrey = 204;
    static constexpr int kDisabledSubmitGrey = 229;
    static constexpr int kEnabledTitleGrey = 252;
    static constexpr qreal kMargin = 16;
    static constexpr qreal kRowHeight = 44;
    // Height and gap differ from the field's but share its centre line: 17 + 42 / 2 and 16 + 44 /
    // 2 both lie 38 below the label.
    static constexpr qreal kPictureRowHeight = 42;
    static constexpr qreal kPictureTopGap = 17;
    static constexpr qreal kPictureRightGap = 18;
    static constexpr qreal kPhoneCodeButtonWidth = 100;
    static constexpr qreal kPadCodeButtonWidth = 120;
    static constexpr qreal kButtonCornerRadius = 3;

    CheckUserViewController(const QVUserModel& user, int checkType, QObject* parent = nullptr);
    ~CheckUserViewController() override;

    // "138****5678": the 4th to 7th characters masked; a shorter number has what it holds
    // from the 4th character on masked (all of it when it has three or fewer); none: "".
    static QString maskedPhone(const QString& phone);

    int checkType() const { return checkType_; }
    // Hands out the object itself, not a copy, so after a submit the caller sees the code written
    // into it.
    const std::shared_ptr<QVUserModel>& loginUser() const { return loginUser_; }
    const QString& verifyCode() const { return verifyCode_; }
    // The number the next tick will show, one less than the button reads now; -1 after the gateway
    // called the code expired.
    double timeout() const { return timeout_; }
    SmsMsgDao& smsMsgDao() { return smsMsgDao_; }
    platform::TableView* tableView() const { return tableView_; }
    platform::View* headView() const { return headView_; }
    platform::Label* messageLabel() const { return messageLabel_; }
    platform::TextField* tf_code() const { return tf_code_; }
    platform::Button* rightButton() const { return rightButton_; }
    platform::Button* comfirmButton() const { return comfirmButton_; }

    void getVerifyCode();
    void getSmsVerifyCode();
    void getImageVerifyCode();
    void comfirmLoginAccount();
    void onTextDidChange();
    void back();

    bool textFieldShouldChangeCharactersInRange(platform::TextField* textField,
                                                const platform::TextRange& range,
                                                const QString& replacement) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // buildForm creates the views and then calls layoutForm, which uses them unchecked.
    void buildForm();
    void layoutForm();
    void tick();
    void showCodeButtonReady(const QString& title);
    void showCodeButtonCounting();
    void loginFinished(const QVariantMap& reply, const NetError& error);
    static void centreHud();
    static void endEditingInKeyWindow();

    int checkType_;
    std::shared_ptr<QVUserModel> loginUser_;
    // The text of the latest submit, untrimmed; it is stored even when the submit is then refused
    // as blank.
    QString verifyCode_;
    double timeout_ = 0;
    SmsMsgDao smsMsgDao_;
    // Null until the first SMS request and again once the countdown has run out; a new request or
    // the destructor invalidates a running one.
    std::shared_ptr<platform::Timer> countdown_;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::View> headView_;
    QPointer<platform::Label> messageLabel_;
    QPointer<platform::TextField> tf_code_;
    QPointer<platform::Button> rightButton_;
    QPointer<platform::Button> comfirmButton_;
};
