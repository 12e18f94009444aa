/*
 * Builds the password form and carries one password from the text field, through the login
 * service, to the first login of the new account. A tap on the complete button goes to
 * onNearComplete, which checks the format and, when a number is being unbound, asks for consent,
 * and then to onComplete, which stores the password in wd_tf_ and sends it. The service answers
 * through the onSetPassword methods: success logs in with wd_tf_, the other two show a message and
 * leave the form open. The login result comes back in a callback or in a notification, and ends in
 * closeFlow or backToPreVC. phoneNumber_ and isRegister_ must be set before the user submits.
 */
#include "src/account/RegisterSetPasswordViewController.h"

#include "src/account/AccountFormStyle.h"
#include "src/account/AccountNotifications.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginCustomInfoHelper.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kRowHeight = 44;
constexpr qreal kPromptHeight = 24;
constexpr qreal kEyeWidth = 44;
// Used for the red, green and blue channels alike, so both labels get the same neutral grey.
constexpr int kGrey = 165;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

RegisterSetPasswordViewController::RegisterSetPasswordViewController(QObject* parent)
    : RegisterBaseViewController(parent) {}

RegisterSetPasswordViewController::~RegisterSetPasswordViewController() = default;

// Sorts the characters into three kinds and needs at least two of them. "abc123" has letters and
// digits and passes; "abcdef" has the right length but one kind and fails. Static and free of side
// effects, so both submit steps can call it.
bool RegisterSetPasswordViewController::isValidPassword(const QString& password) {
    // Both limits are included: 6 and 20 characters pass, 5 and 21 fail. An empty password stops
    // here too.
    if (password.size() < kMinLength || password.size() > kMaxLength) {
        return false;
    }
    const QString symbols = QLatin1String(kSymbols);
    bool letters = false;
    bool digits = false;
    bool marks = false;
    for (const QChar c : password) {
        // The ranges are spelled out because QChar::isLetter would also accept letters outside
        // ASCII, such as é.
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            letters = true;
        } else if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (symbols.contains(c)) {
            marks = true;
        } else {
            // One character outside the three kinds rejects the whole password, whatever the rest
            // holds: "abc 12" fails on the space.
            return false;
        }
    }
    // Each flag counts as 0 or 1, so "12345!" gives 0 + 1 + 1 = 2 and passes.
    return int(letters) + int(digits) + int(marks) >= 2;
}

void RegisterSetPasswordViewController::viewDidLoad() {
    RegisterBaseViewController::viewDidLoad();
    platform::View* head = headView();
    const qreal fontSize = AccountFormStyle::formFontSize();
    const QColor grey(kGrey, kGrey, kGrey);

    auto* prompt = new platform::Label;
    prompt->setNumberOfLines(2);
    prompt->setTextAlignment(platform::TextAlignment::Left);
    prompt->setTextColor(grey);
    prompt->setFont(platform::systemFont(isPad() ? 16 : 14));
    prompt->setText(QString::fromUtf8(kPrompt));
    head->addSubview(prompt);

    // The bordered image is the visible frame of the input row. It holds the text field and the
    // eye button, so user interaction is turned on for touches to reach them.
    passwdView_ = new platform::ImageView(setBorderImage());
    passwdView_->setUserInteractionEnabled(true);
    head->addSubview(passwdView_);

    passwdTextField_ = new platform::TextField;
    passwdTextField_->setPlaceholder(QString::fromUtf8(kPlaceholder));
    passwdTextField_->setFont(platform::systemFont(fontSize));
    // This keyboard narrows what can be typed but does not enforce the rule; isValidPassword still
    // decides at submit time.
    passwdTextField_->setKeyboardType(platform::TextField::KeyboardType::ASCIICapable);
    passwdTextField_->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    // The field starts hidden, which must match the kHiddenImage set on the eye button below,
    // since changePasswordShowType flips the two together.
    passwdTextField_->setSecureTextEntry(true);
    // Being the delegate is what routes edits through textFieldShouldChangeCharactersInRange.
    passwdTextField_->setDelegate(this);
    passwdView_->addSubview(passwdTextField_);

    eyesButton_ = new platform::Button(platform::Button::Type::Custom);
    eyesButton_->setImage(platform::Image::named(QLatin1String(kHiddenImage)));
    eyesButton_->addTarget(this, &RegisterSetPasswordViewController::changePasswordShowType,
                           platform::Control::TouchUpInside);
    passwdView_->addSubview(eyesButton_);

    auto* hint = new platform::Label;
    hint->setNumberOfLines(2);
    hint->setTextColor(grey);
    hint->setFont(platform::systemFont(isPad() ? 14 : 12));
    hint->setText(QString::fromUtf8(kHint));
    head->addSubview(hint);

    completeButton_ = AccountFormStyle::submitButton(QString::fromUtf8(kCompleteTitle), fontSize);
    completeButton_->addTarget(this, &RegisterSetPasswordViewController::onNearComplete,
                               platform::Control::TouchUpInside);
    head->addSubview(completeButton_);

    using platform::ConstraintMaker;
    using platform::LayoutAttribute;
    // The views are stacked from the top down, each placed against the one above. On a phone the
    // prompt spans 16 to 40, the input row 48 to 92, the hint 100 to 132 and the button 148 to
    // 192. On a pad the hint is 64 high, so the button starts at 180. The views are added to their
    // parents before this point because the constraints refer to superviews and siblings.
    ConstraintMaker::makeConstraints(*prompt, [](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.top().equalToSuperview().offset(kMargin);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kPromptHeight);
    });
    ConstraintMaker::makeConstraints(*passwdView_, [prompt](ConstraintMaker& make) {
        make.top().equalTo(*prompt, LayoutAttribute::Bottom).offset(8);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });
    ConstraintMaker::makeConstraints(*eyesButton_, [](ConstraintMaker& make) {
        make.top().equalToSuperview().offset(1);
        make.bottom().equalToSuperview().offset(-1);
        make.right().equalToSuperview().offset(-2);
        make.width().equalTo(kEyeWidth);
    });
    // The field ends 8 before the eye button, so long text does not run under it. In a row 288
    // wide the button spans 242 to 286 and the field 8 to 234.
    ConstraintMaker::makeConstraints(*passwdTextField_, [this](ConstraintMaker& make) {
        make.top().equalToSuperview();
        make.left().equalToSuperview().offset(8);
        make.right().equalTo(*eyesButton_, LayoutAttribute::Left).offset(-8);
        make.height().equalToSuperview();
    });
    ConstraintMaker::makeConstraints(*hint, [this](ConstraintMaker& make) {
        make.top().equalTo(*passwdView_, LayoutAttribute::Bottom).offset(8);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(isPad() ? 64 : 32);
    });
    ConstraintMaker::makeConstraints(*completeButton_, [hint](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.top().equalTo(*hint, LayoutAttribute::Bottom).offset(kMargin);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });

    // The closure holds a QPointer, so a tap that arrives after the screen is destroyed does
    // nothing.
    QPointer<RegisterSetPasswordViewController> self(this);
    setupLeftItem([self] {
        if (self) {
            self->backButtonClicked();
        }
    });
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // This is how the result of a joint login reaches the screen, since onSetPasswordSuccess
    // passes no callback on that path.
    center.addObserver(
        QLatin1String(QVMsgUserLoginCallback), nullptr,
        [this](const platform::Notification& n) { loginCallBack(n); }, this);
    // No sender is given, so changes in other text fields arrive here as well. That is harmless
    // because the handler reads just this screen's own field.
    center.addObserver(
        QLatin1String(platform::TextField::kTextDidChangeNotification), nullptr,
        [this](const platform::Notification&) { onTextDidChange(); }, this);
}

void RegisterSetPasswordViewController::viewWillAppear(bool animated) {
    RegisterBaseViewController::viewWillAppear(animated);
    processToTargetVC();
}

void RegisterSetPasswordViewController::viewDidAppear(bool animated) {
    RegisterBaseViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

// Ends the page view begun in viewDidAppear; both calls must use the same page name to pair up.
void RegisterSetPasswordViewController::viewDidDisappear(bool animated) {
    RegisterBaseViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

void RegisterSetPasswordViewController::onTextDidChange() {
    // The pointers are QPointers and read as null before the views are built or after they are
    // destroyed. The button needs some text, not a valid password; the format is checked on the
    // tap.
    if (completeButton_ && passwdTextField_) {
        completeButton_->setEnabled(passwdTextField_->hasText());
    }
}

// Makes the edit itself while the text is hidden, and leaves visible text and other fields to the
// default handling. Returning false tells the field not to apply the same edit a second time.
bool RegisterSetPasswordViewController::textFieldShouldChangeCharactersInRange(
    platform::TextField* textField, const platform::TextRange& range, const QString& replacement) {
    if (textField != passwdTextField_ || !textField->isSecureTextEntry()) {
        return true;
    }
    // The field's own handling of hidden text would drop what was typed before a toggle.
    QString text = textField->text();
    // The range is clamped to the current text. With 6 characters, a range at 10 of length 2
    // becomes position 6 and length 0, so the replacement is appended. The start is clamped first
    // because the length limit depends on it.
    const qsizetype from = qBound<qsizetype>(0, range.location, text.size());
    const qsizetype length = qBound<qsizetype>(0, range.length, text.size() - from);
    text.replace(from, length, replacement);
    textField->setText(text);
    // The field does not carry out this edit, so the button state is refreshed by hand instead of
    // relying on a change notification.
    onTextDidChange();
    return false;
}

void RegisterSetPasswordViewController::changePasswordShowType() {
    // Holds the state before the toggle: if the text was hidden, the image becomes kShownImage and
    // the secure mode is switched off.
    const bool hidden = passwdTextField_->isSecureTextEntry();
    eyesButton_->setImage(
        platform::Image::named(QLatin1String(hidden ? kShownImage : kHiddenImage)));
    passwdTextField_->setSecureTextEntry(!hidden);
}

void RegisterSetPasswordViewController::onNearComplete(platform::Button*) {
    passwdTextField_->resignFirstResponder();
    // The format is checked before the question, so nobody is asked to confirm an unbinding with a
    // password that would be refused.
    if (!isValidPassword(passwdTextField_->text())) {
        showMessage(QString::fromUtf8(kFormatMessage));
        return;
    }
    if (isRegister_) {
        onComplete();
        return;
    }
    // The question stays open while other things happen, so its confirm action checks that the
    // screen still exists. Cancel has an empty action and leaves the form as it was.
    QPointer<RegisterSetPasswordViewController> self(this);
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kUnbindQuestion), QVToastButtonItem{QString::fromUtf8(kCancelTitle), {}},
        QVToastButtonItem{QString::fromUtf8(kConfirmTitle),
                          [self] {
                              if (self) {
                                  self->onComplete();
                              }
                          }})
        ->show();
}

void RegisterSetPasswordViewController::onComplete() {
    // Drops repeated taps before anything is shown or sent.
    if (UQLoginCustomInfoHelper::fastClicked(kClickIntervalMs)) {
        return;
    }
    if (phoneNumber_.isEmpty()) {
        showMessage(QString::fromUtf8(kEmptyPhoneMessage));
        return;
    }
    // The text is read again and checked again, because this method is public and, after the
    // question, runs later than the check in onNearComplete.
    const QString password = passwdTextField_->text();
    if (!isValidPassword(password)) {
        showMessage(QString::fromUtf8(kFormatMessage));
        return;
    }
    // Stored before the request goes out, because onSetPasswordSuccess logs in with this copy
    // rather than with whatever the field holds by then. A new attempt overwrites it.
    wd_tf_ = password;
    if (const auto service = loginService()) {
        service->setLoginPassword(password, phoneNumber_);
    }
}

void RegisterSetPasswordViewController::onSetPasswordSuccess() {
    RXExtention::showSuccessWithStatusDuration(
        QString::fromUtf8(isRegister_ ? kRegisteredMessage : kUnboundRegisteredMessage), 0);
    UserManager& manager = UserManager::sharedUserManager();
    // The current session is ended before the new account logs in, so the two do not overlap.
    manager.logout();
    QVUserModel user;
    if (const auto service = loginService()) {
        // The login name is the pin the service holds after registration, not the phone number.
        // Without a service the name is left unset.
        user.setUserName(service->a2Info().pin());
    }
    user.setPassword(wd_tf_);
    // Cleared after it has been handed to the user model; swapping these two lines would log in
    // with an empty password.
    wd_tf_.clear();
    platform::NavigationController* navigation = navigationController();
    // Taken now, while the screen is still in its navigation stack, because the login result
    // arrives later and closeFlow looks here first.
    presenter_ = navigation ? navigation->presentingViewController() : presentingViewController();
    if (AppManager::sharedManager().iSOpenJointLogin()) {
        manager.jointLoginWithUser(user);
        return;
    }
    QPointer<RegisterSetPasswordViewController> self(this);
    // The callback can outlive the screen, hence the QPointer.
    manager.loginWithUser(user, [self](const QVariantMap& reply, const NetError& error) {
        if (!self) {
            return;
        }
        const QVariant code = reply.value(QStringLiteral("code"));
        // The isValid test matters: a missing code converts to 0 and would otherwise pass as
        // success. An empty reply or a network error also counts as failure and leads back.
        if (!reply.isEmpty() && error.isNull() && code.isValid() && code.toInt() == 0) {
            self->closeFlow();
        } else {
            self->backToPreVC();
        }
    });
}

// The status is not used; the user sees the service's message and can submit again from the same
// form.
void RegisterSetPasswordViewController::onSetPasswordFailed(qint32, const QString& errorMessage) {
    showMessage(errorMessage);
}

void RegisterSetPasswordViewController::onSetPasswordError(const NetError& error) {
    showMessage(error.localizedDescription);
}

void RegisterSetPasswordViewController::loginCallBack(const platform::Notification& notification) {
    const QVariant code = notification.userInfo.value(QLatin1String(kLoginCallbackCodeKey));
    // A notification without a code is treated as a failed login.
    if (code.isValid() && code.toInt() == kLoginCallbackSuccessCode) {
        closeFlow();
    } else {
        backToPreVC();
    }
}

// Dismissing from the presenter takes down the whole presented flow rather than this one screen.
// When presenter_ is unset or already destroyed, the navigation controller's presenter is used; if
// there is none either, nothing happens.
void RegisterSetPasswordViewController::closeFlow() {
    platform::ViewController* presenter = presenter_;
    if (!presenter) {
        platform::NavigationController* navigation = navigationController();
        presenter = navigation ? navigation->presentingViewController() : nullptr;
    }
    if (presenter) {
        presenter->dismissViewControllerAnimated(true);
    }
}

void RegisterSetPasswordViewController::backButtonClicked() {
    askToLeave(passwdTextField_);
}
