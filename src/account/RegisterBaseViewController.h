#pragma once
// The base of the three phone-registration steps: on creation the screen becomes the login
// client's receiver of every registration answer (the client keeps one receiver per answer, so
// the newest registration screen gets them); it holds the form in the header of a plain table,
// titles the screen, ends editing on a touch outside the fields and on Return, gives the
// bordered picture of the input boxes and refuses the swipe back, so a step is left only
// through its bar item. Main thread only.

#include "src/app/ModalVC.h"
#include "src/login-protocol/UQLoginGetMessageCodeProtocol.h"
#include "src/login-protocol/UQLoginNeedAuthCodeProtocol.h"
#include "src/login-protocol/UQLoginRefreshRegisterAuthCodeProtocol.h"
#include "src/login-protocol/UQLoginSetPasswordProtocol.h"
#include "src/login-protocol/UQLoginUnbindPhoneProtocol.h"
#include "src/login-protocol/UQLoginVerifyCodeAndPhoneProtocol.h"
#include "src/login-protocol/UQLoginVerifyMessageCodeProtocol.h"

#include "platform/views/GestureRecognizer.h"
#include "platform/views/Image.h"
#include "platform/views/TextField.h"

#include <QtCore/QPointer>

#include <memory>

class AccountFormView;
class UQLoginClientService;

namespace platform {
class PanGestureRecognizer;
class ViewController;
} // namespace platform

class RegisterBaseViewController : public ModalVC,
                                   public UQLoginNeedAuthCodeProtocol,
                                   public UQLoginRefreshRegisterAuthCodeProtocol,
                                   public UQLoginVerifyCodeAndPhoneProtocol,
                                   public UQLoginGetMessageCodeProtocol,
                                   public UQLoginVerifyMessageCodeProtocol,
                                   public UQLoginSetPasswordProtocol,
                                   public UQLoginUnbindPhoneProtocol,
                                   public platform::TextFieldDelegate,
                                   public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "手机快速注册";
    static constexpr char kBorderImageName[] = "login_register_textBorder";
    static constexpr int kViewGrey = 252;
    static constexpr int kTableGrey = 242;
    // Taps that start login-service requests closer than this are dropped.
    static constexpr double kClickIntervalMs = 500;
    static constexpr double kMessageSeconds = 1;

    // Messages every step shows.
    static constexpr char kEmptyPhoneMessage[] = "手机号为空";
    static constexpr char kNoTelephonyMessage[] = "您的设备不支持电话功能";
    static constexpr char kLeaveQuestion[] = "点击\"返回\"将中断注册，是否返回?";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kConfirmTitle[] = "确认";
    // The help line under the form and its link to the customer-service hotline.
    static constexpr char kHelpText[] = "遇到问题？您可以联系客服。";
    static constexpr char kHelpLinkText[] = "联系客服";
    static constexpr char kCustomerServicePhone[] = "4006065500";

    explicit RegisterBaseViewController(QObject* parent = nullptr);
    ~RegisterBaseViewController() override;

    platform::TableView* tableView() const { return tableView_; }
    platform::View* headView() const;

    // The one login client of the app (the session manager's).
    static std::shared_ptr<UQLoginClientService> loginService();

    // The input boxes' border.
    static platform::Image setBorderImage();

    bool textFieldShouldReturn(platform::TextField* textField) override;
    // The swipe back never starts on a registration step.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    // Dragging the form ends editing in the key window.
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

    // Shows `message` as an error for a second (centred on a tablet).
    static void showMessage(const QString& message);
    // Opens the hotline when the device can call, else says it cannot.
    static void callCustomerService(const QString& phoneNumber);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The left bar item: a close item (dismiss) as the first screen of its stack, else a back
    // item running `back`.
    void setupLeftItem(std::function<void()> back);
    // Asks whether to leave the registration; "确认" runs backToPreVC().
    void askToLeave(platform::TextField* editing);
    // Pops this step (or hides the tablet panel it is alone in), then closes what is left by
    // the dismiss rule.
    void backToPreVC();
    // Keeps in the stack only the login screen of the current login switch and screens of
    // `keep`'s class, in their order.
    void processToTargetVC();

private:
    class Receiver;
    void initLoginService();
    void disableSwipeBack();

    std::shared_ptr<Receiver> receiver_;
    QPointer<platform::TableView> tableView_;
    QPointer<AccountFormView> headView_;
    QPointer<platform::PanGestureRecognizer> swipeBack_;
};
