/*
 * Gives the registration steps their common screen, their link to the login client and their ways
 * out. The constructor registers a small forwarding object with the client, and answers travel
 * from the client through it to the methods a concrete step overrides. Loading the view builds a
 * table whose header is the form, and both loading and each appearance switch the swipe back off.
 * Leaving goes from the bar item, through a question if the step asks one, to a routine that
 * chooses between hiding a panel, dismissing and popping by the depth of the navigation stack.
 */
#include "src/account/RegisterBaseViewController.h"

#include "src/account/AccountFormView.h"
#include "src/account/JointLoginViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/Resizable.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

// Hands the login client's registration answers to the screen while it lives; the client
// holds its receivers weakly, the screen holds this one.
class RegisterBaseViewController::Receiver : public UQLoginNeedAuthCodeProtocol,
                                             public UQLoginRefreshRegisterAuthCodeProtocol,
                                             public UQLoginVerifyCodeAndPhoneProtocol,
                                             public UQLoginGetMessageCodeProtocol,
                                             public UQLoginVerifyMessageCodeProtocol,
                                             public UQLoginSetPasswordProtocol,
                                             public UQLoginUnbindPhoneProtocol {
public:
    // The screen is kept as a guarded pointer and not owned; an owning one would form a cycle, as
    // the screen owns this object.
    explicit Receiver(RegisterBaseViewController* screen)
        : screen_(screen) {}

    // Like every forwarder here, this does nothing once the screen is gone. The base screen
    // overrides none of these answer methods itself, so what happens is up to the concrete step.
    void onNoNeedAuthCode() override {
        if (screen_) {
            screen_->onNoNeedAuthCode();
        }
    }
    void onNeedAuthCodeSuccessWithEncryptKey(const QString& key, const QByteArray& pic) override {
        if (screen_) {
            screen_->onNeedAuthCodeSuccessWithEncryptKey(key, pic);
        }
    }
    // The answers follow one pattern: "Failed" carries a status and a message, "Error" carries a
    // NetError. They stay separate calls, so a step can treat the two differently.
    void onNeedAuthCodeFailed(qint32 status, const QString& message) override {
        if (screen_) {
            screen_->onNeedAuthCodeFailed(status, message);
        }
    }
    void onNeedAuthCodeError(const NetError& error) override {
        if (screen_) {
            screen_->onNeedAuthCodeError(error);
        }
    }
    void onRefreshAuthCodeSuccessWithEncryptKey(const QString& key,
                                                const QByteArray& pic) override {
        if (screen_) {
            screen_->onRefreshAuthCodeSuccessWithEncryptKey(key, pic);
        }
    }
    void onRefreshAuthCodeFailed(qint32 status, const QString& message) override {
        if (screen_) {
            screen_->onRefreshAuthCodeFailed(status, message);
        }
    }
    void onRefreshAuthCodeError(const NetError& error) override {
        if (screen_) {
            screen_->onRefreshAuthCodeError(error);
        }
    }
    void refreshRequestAuthCodeTooFast(const QString& message) override {
        if (screen_) {
            screen_->refreshRequestAuthCodeTooFast(message);
        }
    }
    void onVerifyCodeAndPhoneSuccess() override {
        if (screen_) {
            screen_->onVerifyCodeAndPhoneSuccess();
        }
    }
    // The failure also passes on a key and picture, followed by expire and limit. The last two are
    // both qint32, so swapping them would compile unnoticed.
    void onVerifyCodeAndPhoneFailed(qint32 status, const QString& message, const QString& key,
                                    const QByteArray& pic, qint32 expire, qint32 limit) override {
        if (screen_) {
            screen_->onVerifyCodeAndPhoneFailed(status, message, key, pic, expire, limit);
        }
    }
    void onVerifyCodeAndPhoneError(const NetError& error) override {
        if (screen_) {
            screen_->onVerifyCodeAndPhoneError(error);
        }
    }
    void onGetMessageCodeSuccessWithExpireTime(qint32 expire) override {
        if (screen_) {
            screen_->onGetMessageCodeSuccessWithExpireTime(expire);
        }
    }
    void onGetMessageCodeFailed(qint32 status, const QString& message, qint32 expire,
                                qint32 limit) override {
        if (screen_) {
            screen_->onGetMessageCodeFailed(status, message, expire, limit);
        }
    }
    void onGetMessageCodeError(const NetError& error) override {
        if (screen_) {
            screen_->onGetMessageCodeError(error);
        }
    }
    void onVerifyMessageCodeSuccess() override {
        if (screen_) {
            screen_->onVerifyMessageCodeSuccess();
        }
    }
    void onVerifyMessageCodeFailed(qint32 status, const QString& message) override {
        if (screen_) {
            screen_->onVerifyMessageCodeFailed(status, message);
        }
    }
    void onVerifyMessageCodeError(const NetError& error) override {
        if (screen_) {
            screen_->onVerifyMessageCodeError(error);
        }
    }
    void onSetPasswordSuccess() override {
        if (screen_) {
            screen_->onSetPasswordSuccess();
        }
    }
    void onSetPasswordFailed(qint32 status, const QString& message) override {
        if (screen_) {
            screen_->onSetPasswordFailed(status, message);
        }
    }
    void onSetPasswordError(const NetError& error) override {
        if (screen_) {
            screen_->onSetPasswordError(error);
        }
    }
    void onUnbindPhoneSuccessWithExpireTime(qint32 expire) override {
        if (screen_) {
            screen_->onUnbindPhoneSuccessWithExpireTime(expire);
        }
    }
    void onUnbindPhoneFailed(qint32 status, const QString& message, qint32 expire,
                             qint32 limit) override {
        if (screen_) {
            screen_->onUnbindPhoneFailed(status, message, expire, limit);
        }
    }
    void onUnbindPhoneError(const NetError& error) override {
        if (screen_) {
            screen_->onUnbindPhoneError(error);
        }
    }

private:
    // QPointer turns null when the screen is destroyed, which covers the case where somebody still
    // holds this receiver for a moment after that.
    QPointer<RegisterBaseViewController> screen_;
};

RegisterBaseViewController::RegisterBaseViewController(QObject* parent)
    : ModalVC(parent)
    , receiver_(std::make_shared<Receiver>(this)) {
    // Needs receiver_, which the initializer list has already created. Registering in the
    // constructor means that the newest screen created gets the answers, even before its view
    // loads.
    initLoginService();
    if (platform::DeviceProfile::current().isPad()) {
        platform::ProgressHud::resetDefaultOffsetFromCenter();
    }
}

RegisterBaseViewController::~RegisterBaseViewController() {
    // The navigation outlives this step: its swipe-back must not ask a screen that is gone.
    if (swipeBack_ && swipeBack_->delegate() == this) {
        swipeBack_->setDelegate(nullptr);
    }
}

std::shared_ptr<UQLoginClientService> RegisterBaseViewController::loginService() {
    return UserManager::sharedUserManager().loginService();
}

void RegisterBaseViewController::initLoginService() {
    // Without a login client the screen still works as a view but receives no answers, and the
    // registration is not tried again later.
    const std::shared_ptr<UQLoginClientService> service = loginService();
    if (!service) {
        return;
    }
    // One object serves all seven roles. A further kind of answer needs three changes: the
    // protocol as a base of Receiver, its forwarders there, and its setter in this list.
    service->setNeedAuthCodeDeleage(receiver_);
    service->setRefreshRegisterAuthCodeDelegate(receiver_);
    service->setVerifyCodeAndPhoneDelegate(receiver_);
    service->setGetMessageCodeDelegate(receiver_);
    service->setVerifyMessageCodeDelegate(receiver_);
    service->setUnbindPhoneDelegate(receiver_);
    service->setSetPasswordDelegate(receiver_);
}

platform::View* RegisterBaseViewController::headView() const {
    return headView_;
}

platform::Image RegisterBaseViewController::setBorderImage() {
    return Resizable::resizabledImage(platform::Image::named(QLatin1String(kBorderImageName)));
}

void RegisterBaseViewController::viewDidLoad() {
    ModalVC::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    view()->setBackgroundColor(QColor(kViewGrey, kViewGrey, kViewGrey));
    tableView_ = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    // Lets the table follow the size of the screen's view, for instance on rotation, since its
    // frame is set only once here.
    tableView_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(QColor(kTableGrey, kTableGrey, kTableGrey));
    tableView_->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    view()->addSubview(tableView_);
    // The form sits in the table's header, so it scrolls with the table and a drag on it reaches
    // scrollViewDidScroll.
    headView_ = new AccountFormView(tableView_->frame());
    tableView_->setTableHeaderView(headView_);
    disableSwipeBack();
}

void RegisterBaseViewController::viewWillAppear(bool animated) {
    ModalVC::viewWillAppear(animated);
    // Repeated on each appearance: the navigation may not have been there at loading, and another
    // screen of the stack may have enabled the recognizer or become its delegate in the meantime.
    disableSwipeBack();
}

void RegisterBaseViewController::disableSwipeBack() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation || !navigation->interactivePopGestureRecognizer()) {
        return;
    }
    // Remembered so that the destructor can find the recognizer without asking for the navigation
    // again. Disabling it and refusing in the delegate are two separate locks: if other code
    // enables it again, gestureRecognizerShouldBegin still says no.
    swipeBack_ = navigation->interactivePopGestureRecognizer();
    swipeBack_->setEnabled(false);
    swipeBack_->setDelegate(this);
}

bool RegisterBaseViewController::gestureRecognizerShouldBegin(platform::GestureRecognizer*) {
    // Refuses whichever recognizer asks, so this screen must not be made the delegate of a gesture
    // that is meant to work.
    return false;
}

bool RegisterBaseViewController::textFieldShouldReturn(platform::TextField* textField) {
    textField->resignFirstResponder();
    return true;
}

void RegisterBaseViewController::scrollViewDidScroll(platform::ScrollView* scrollView) {
    // Only a drag by the user ends editing. A scroll made by code, such as one that brings a field
    // into view, must not close the keyboard.
    if (!scrollView->isDragging()) {
        return;
    }
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

void RegisterBaseViewController::showMessage(const QString& message) {
    if (platform::DeviceProfile::current().isPad()) {
        // The offset is a setting shared by all users of the progress display, so it is put back
        // before each message and not just once in the constructor.
        platform::ProgressHud::resetDefaultOffsetFromCenter();
    }
    RXExtention::showErrorWithStatusDuration(message, kMessageSeconds);
}

void RegisterBaseViewController::callCustomerService(const QString& phoneNumber) {
    const QUrl url(QStringLiteral("tel:") + phoneNumber);
    platform::Application& application = platform::Application::shared();
    // Asked first because a device without telephony cannot open a "tel:" address; the user then
    // gets a message instead of a tap without effect.
    if (application.canOpenURL(url)) {
        application.openURL(url);
    } else {
        showMessage(QString::fromUtf8(kNoTelephonyMessage));
    }
}

void RegisterBaseViewController::setupLeftItem(std::function<void()> back) {
    platform::NavigationController* navigation = navigationController();
    QPointer<RegisterBaseViewController> self(this);
    NaviBarItem* item = nullptr;
    // The kind of item is fixed at this call and does not follow later changes of the stack, so
    // call it when the screen is already in its navigation. With no navigation or a single screen
    // the close item is used and `back` is dropped.
    if (!navigation || navigation->viewControllers().size() < 2) {
        item = NaviBarItem::closeItemWithTarget(this, [self](auto*, auto*) {
            if (self) {
                self->dismiss();
            }
        });
    } else {
        // The check of `self` also protects `back`, which may itself refer to the screen and so
        // must not run after its end.
        item = NaviBarItem::backItemWithTarget(this, [self, back](auto*, auto*) {
            if (self) {
                back();
            }
        });
    }
    navigationItem()->setLeftBarButtonItem(item);
}

void RegisterBaseViewController::askToLeave(platform::TextField* editing) {
    // Ends editing before the question appears, so the keyboard does not stay up with it. A null
    // field is allowed and skips this.
    if (editing) {
        editing->resignFirstResponder();
    }
    // The question may outlive the screen, so its action holds a guarded pointer. Cancelling
    // carries no action, and the registration goes on.
    QPointer<RegisterBaseViewController> self(this);
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kLeaveQuestion), QVToastButtonItem{QString::fromUtf8(kCancelTitle), {}},
        QVToastButtonItem{QString::fromUtf8(kConfirmTitle),
                          [self] {
                              if (self) {
                                  self->backToPreVC();
                              }
                          }})
        ->show();
}

void RegisterBaseViewController::backToPreVC() {
    platform::NavigationController* navigation = navigationController();
    platform::ViewController* panelHost = RXRightSlideChild::slideParentVC(*this);
    // A screen alone in a slide panel has nothing to pop to: the panel is hidden and then the
    // screen dismissed. With more screens in the panel, the normal stack rules below apply.
    if (panelHost && navigation && navigation->viewControllers().size() == 1) {
        RXRightSlide::hideSlideVCAnimated(*panelHost, true);
        ModalVC::dismiss();
        return;
    }
    if (!navigation) {
        ModalVC::dismiss();
        return;
    }
    const std::vector<platform::ViewController*> stack = navigation->viewControllers();
    if (stack.size() <= 1) {
        ModalVC::dismiss();
        return;
    }
    // What is left after this step goes: alone in a presented flow it closes the flow, with
    // more under it one more screen goes.
    if (stack.size() == 2) {
        if (navigation->presentingViewController() && !navigation->isBeingDismissed()) {
            navigation->dismissViewControllerAnimated(true);
        } else {
            navigation->popViewControllerAnimated(true);
        }
        return;
    }
    // Removes two screens, this step being on top: [A, B, C] goes back to index 0, A, and [A, B,
    // C, D] to index 1, B. The index is unsigned and would wrap below three screens, so the
    // shorter stacks must be handled before this line.
    navigation->popToViewController(stack[stack.size() - 3], true);
}

void RegisterBaseViewController::processToTargetVC() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    // The switch decides which login screen counts; a login screen of the other kind is removed
    // like any other screen.
    const bool joint = AppManager::sharedManager().iSOpenJointLogin();
    std::vector<platform::ViewController*> kept;
    for (platform::ViewController* controller : navigation->viewControllers()) {
        const bool login = joint ? qobject_cast<JointLoginViewController*>(controller) != nullptr
                                 : qobject_cast<LoginViewController*>(controller) != nullptr;
        // The class must match exactly: comparing meta objects leaves out subclasses, whereas the
        // login test by qobject_cast accepts them. A step therefore needs its own Q_OBJECT, or it
        // would share the meta object of its base. For example, with joint login off, [X,
        // LoginViewController, first step, this step] becomes [LoginViewController, this step]
        // when X and the first step are of other classes.
        if (login || controller->metaObject() == metaObject()) {
            kept.push_back(controller);
        }
    }
    // The loop only leaves screens out and never reorders them, so equal sizes mean an unchanged
    // stack, and setting it again is spared.
    if (kept.size() != navigation->viewControllers().size()) {
        navigation->setViewControllers(kept, false);
    }
}
