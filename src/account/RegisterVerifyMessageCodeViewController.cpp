/*
 * Runs the code entry form together with the countdown that decides when a new code may be
 * requested. A repeating timer calls showTime, which counts expireTime_ down and opens the resend
 * button once it falls below 1. A resend tap goes to the login service, whose success callback
 * reloads expireTime_ and restarts the timer. The next button sends the typed code for checking,
 * and success pushes the password screen with the same phone number and isRegister_ flag.
 * phoneNumber_, expireTime_ and isRegister_ have to be set before the view loads, since
 * viewDidLoad already uses the first two.
 */
#include "src/account/RegisterVerifyMessageCodeViewController.h"

#include "src/account/AccountFormStyle.h"
#include "src/account/RegisterSetPasswordViewController.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginCustomInfoHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QRegularExpression>

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kRowHeight = 44;
constexpr qreal kPromptHeight = 32;
constexpr qreal kHelpHeight = 24;
constexpr int kPromptGrey = 165;
// Background of the resend button while it counts down; it is darker than kEnabledGrey, so the two
// states can be told apart.
constexpr int kDisabledGrey = 229;
constexpr int kEnabledGrey = 252;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

RegisterVerifyMessageCodeViewController::RegisterVerifyMessageCodeViewController(QObject* parent)
    : RegisterBaseViewController(parent) {}

// Stops the repeating timer along with the screen, so it does not go on ticking for a controller
// that is gone.
RegisterVerifyMessageCodeViewController::~RegisterVerifyMessageCodeViewController() {
    if (timer_) {
        timer_->invalidate();
    }
}

void RegisterVerifyMessageCodeViewController::viewDidLoad() {
    RegisterBaseViewController::viewDidLoad();
    platform::View* head = headView();
    const qreal fontSize = AccountFormStyle::formFontSize();
    const QColor grey(kPromptGrey, kPromptGrey, kPromptGrey);

    promptLabel_ = new platform::Label;
    promptLabel_->setNumberOfLines(2);
    promptLabel_->setTextAlignment(platform::TextAlignment::Left);
    promptLabel_->setTextColor(grey);
    promptLabel_->setFont(platform::systemFont(isPad() ? 16 : 14));
    // The number is written into the text once, here; a later setPhoneNumber does not change the
    // prompt.
    promptLabel_->setText(QString::fromUtf8(kPromptFormat).arg(phoneNumber_));
    head->addSubview(promptLabel_);

    codeTextField_ = new platform::TextField;
    codeTextField_->setPlaceholder(QString::fromUtf8(kCodePlaceholder));
    codeTextField_->setFont(platform::systemFont(fontSize));
    codeTextField_->setBackgroundColor(Qt::white);
    codeTextField_->setBorderStyle(platform::TextField::BorderStyle::RoundedRect);
    codeTextField_->setKeyboardType(platform::TextField::KeyboardType::ASCIICapable);
    codeTextField_->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    codeTextField_->setDelegate(this);
    head->addSubview(codeTextField_);

    rightButton_ = new platform::Button(platform::Button::Type::Custom);
    rightButton_->titleLabel()->setFont(
        platform::fontWithSize(QFont(QString::fromLatin1(kRightButtonFont)), isPad() ? 16 : 13));
    // Colours and titles are set per control state, so showTime switches the whole look of the
    // button with setEnabled alone.
    rightButton_->setBackgroundImage(
        platform::Image::filled(QColor(kDisabledGrey, kDisabledGrey, kDisabledGrey)),
        platform::Control::StateDisabled);
    rightButton_->setBackgroundImage(
        platform::Image::filled(QColor(kEnabledGrey, kEnabledGrey, kEnabledGrey)),
        platform::Control::StateNormal);
    rightButton_->setTitleColor(grey, platform::Control::StateDisabled);
    rightButton_->setTitleColor(QEBConstants::themeMainColor(), platform::Control::StateNormal);
    rightButton_->setCornerRadius(AccountFormStyle::kCornerRadius);
    // Without clipping, the filled background images would cover the rounded corners.
    rightButton_->setClipsToBounds(true);
    // The button starts closed because a code has just been sent; showTime opens it when the
    // countdown ends.
    rightButton_->setEnabled(false);
    rightButton_->addTarget(this, &RegisterVerifyMessageCodeViewController::onRequestMessageCode,
                            platform::Control::TouchUpInside);
    head->addSubview(rightButton_);
    // The first tick, a second from now, shows the expiry time less one.
    --expireTime_;
    // Passing false leaves the first update to the timer. With an expiry time of 60, the count is
    // 59 at this point, appears after one second and goes to 58 for the next tick.
    startTimer(false);

    nextButton_ = AccountFormStyle::submitButton(QString::fromUtf8(kNextTitle), fontSize);
    nextButton_->addTarget(this, &RegisterVerifyMessageCodeViewController::onVerifyMessageCode,
                           platform::Control::TouchUpInside);
    head->addSubview(nextButton_);

    // This controller is passed as the delegate, so a tap on the phone link comes back to
    // attributedLabelDidSelectLinkWithPhoneNumber.
    csAttributedLabel_ = AccountFormStyle::customerServiceLabel(
        QString::fromUtf8(kHelpText), QString::fromUtf8(kHelpLinkText),
        QLatin1String(kCustomerServicePhone), this);
    head->addSubview(csAttributedLabel_);

    using platform::ConstraintMaker;
    using platform::LayoutAttribute;
    ConstraintMaker::makeConstraints(*promptLabel_, [](ConstraintMaker& make) {
        make.top().equalToSuperview().offset(kMargin);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kPromptHeight);
    });
    ConstraintMaker::makeConstraints(*rightButton_, [this](ConstraintMaker& make) {
        make.top().equalTo(*promptLabel_, LayoutAttribute::Bottom).offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.width().equalTo(isPad() ? 120 : 100);
        make.height().equalTo(kRowHeight);
    });
    // The field takes the width the resend button leaves. On a phone with a head view 320 wide,
    // the button spans 204 to 304 and the field 16 to 188.
    ConstraintMaker::makeConstraints(*codeTextField_, [this](ConstraintMaker& make) {
        make.top().equalTo(*promptLabel_, LayoutAttribute::Bottom).offset(kMargin);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalTo(*rightButton_, LayoutAttribute::Left).offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });
    ConstraintMaker::makeConstraints(*nextButton_, [this](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.top().equalTo(*codeTextField_, LayoutAttribute::Bottom).offset(kMargin);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });
    ConstraintMaker::makeConstraints(*csAttributedLabel_, [this](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.top().equalTo(*nextButton_, LayoutAttribute::Bottom).offset(8);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kHelpHeight);
    });

    // The back item keeps a QPointer, so its action does nothing once the controller is destroyed.
    QPointer<RegisterVerifyMessageCodeViewController> self(this);
    setupLeftItem([self] {
        if (self) {
            self->backButtonClicked();
        }
    });
    // No sender is given, so the observer also hears other text fields; onTextDidChange ignores
    // the notification and reads codeTextField_ directly.
    platform::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(platform::TextField::kTextDidChangeNotification), nullptr,
        [this](const platform::Notification& n) { onTextDidChange(n); }, this);
}

void RegisterVerifyMessageCodeViewController::viewDidAppear(bool animated) {
    RegisterBaseViewController::viewDidAppear(animated);
    // Once the push has ended: the stack may not change under a running transition.
    processToTargetVC();
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

// Closes the page view opened in viewDidAppear, under the same page name.
void RegisterVerifyMessageCodeViewController::viewDidDisappear(bool animated) {
    RegisterBaseViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

void RegisterVerifyMessageCodeViewController::onTextDidChange(const platform::Notification&) {
    if (nextButton_ && codeTextField_) {
        // Some text is enough to enable the button, even blanks; onVerifyMessageCode checks the
        // real format.
        nextButton_->setEnabled(codeTextField_->hasText());
    }
}

// Replaces the running countdown with a fresh one. expireTime_ must be set before the call,
// because with fireNow the first showTime runs before this method returns.
void RegisterVerifyMessageCodeViewController::startTimer(bool fireNow) {
    // Two live timers would both decrement expireTime_ and make the countdown run twice as fast,
    // so the old one is stopped first.
    if (timer_) {
        timer_->invalidate();
    }
    QPointer<RegisterVerifyMessageCodeViewController> self(this);
    timer_ = platform::Timer::scheduled(
        kTickMs, true,
        [self](platform::Timer&) {
            // The timer closure does not keep the screen alive; a tick after its destruction is
            // ignored.
            if (self) {
                self->showTime();
            }
        },
        this);
    // Shows the new count at once instead of leaving the old title for another second.
    if (fireNow) {
        timer_->fire();
    }
}

// Draws the current value first and decrements it last. From 59 the ticks show 59, 58 and so on
// down to 1, and the tick that finds 0 opens the button. An expiry time of 0 or less opens it on
// the first tick.
void RegisterVerifyMessageCodeViewController::showTime() {
    const QColor grey(kPromptGrey, kPromptGrey, kPromptGrey);
    // The count goes into the title of the disabled state, so it shows while the button is closed
    // and the resend title shows when it is open.
    rightButton_->setTitle(QString::fromUtf8(kCountdownFormat).arg(expireTime_),
                           platform::Control::StateDisabled);
    rightButton_->setBorderColor(grey);
    rightButton_->setEnabled(false);
    if (expireTime_ < 1) {
        // Dividing by the screen scale gives a line one physical pixel wide: 0.5 at scale 2. The
        // width stays set afterwards, so a later countdown shows the same border in grey.
        rightButton_->setBorderWidth(1 / platform::DeviceProfile::current().scale());
        rightButton_->setBorderColor(QEBConstants::themeMainColor());
        rightButton_->setTitle(QString::fromUtf8(kResendTitle), platform::Control::StateNormal);
        rightButton_->setEnabled(true);
    }
    --expireTime_;
}

// Common end of both success callbacks, which set expireTime_ before calling it.
void RegisterVerifyMessageCodeViewController::addTimerToMessageCodeButton() {
    rightButton_->setEnabled(false);
    startTimer(true);
    // Brings the keyboard back for the new code, after onRequestMessageCode put it away.
    codeTextField_->becomeFirstResponder();
}

void RegisterVerifyMessageCodeViewController::onRequestMessageCode(platform::Button*) {
    // The button stays enabled until the service answers, so quick repeated taps are dropped here
    // rather than sending several requests.
    if (UQLoginCustomInfoHelper::fastClicked(kClickIntervalMs)) {
        return;
    }
    codeTextField_->resignFirstResponder();
    if (phoneNumber_.isEmpty()) {
        showMessage(QString::fromUtf8(kEmptyPhoneMessage));
        return;
    }
    const auto service = loginService();
    if (!service) {
        return;
    }
    // The resend must follow the same path as the first code: a registration code for a free
    // number, an unbind request for one that another account holds. Their answers arrive in
    // separate callbacks, which treat success alike.
    if (isRegister_) {
        service->getMessageCodeWithPhoneNumber(phoneNumber_);
    } else {
        service->unbindPhoneNumber(phoneNumber_);
    }
}

void RegisterVerifyMessageCodeViewController::onVerifyMessageCode(platform::Button*) {
    if (UQLoginCustomInfoHelper::fastClicked(kClickIntervalMs)) {
        return;
    }
    codeTextField_->resignFirstResponder();
    if (phoneNumber_.isEmpty()) {
        showMessage(QString::fromUtf8(kEmptyPhoneMessage));
        return;
    }
    // Spaces around a pasted code are dropped, so " 12ab " is checked and sent as "12ab". Trimming
    // also removes a final line break, which the $ of the pattern would let through.
    const QString code = codeTextField_->text().trimmed();
    // The length limits are inclusive: "123" and "12ab56" pass, while "12" and "1234567" are
    // refused before a request is made.
    if (!QRegularExpression(QLatin1String(kCodePattern)).match(code).hasMatch()) {
        showMessage(QString::fromUtf8(kCodeFormatMessage));
        return;
    }
    if (const auto service = loginService()) {
        service->verifyMessageCode(code, phoneNumber_);
    }
}

void RegisterVerifyMessageCodeViewController::onGetMessageCodeSuccessWithExpireTime(
    qint32 expireTime) {
    // One is taken off because addTimerToMessageCodeButton shows the value immediately: a reply of
    // 60 puts 59 on the button at once.
    expireTime_ = expireTime - 1;
    addTimerToMessageCodeButton();
}

void RegisterVerifyMessageCodeViewController::onUnbindPhoneSuccessWithExpireTime(
    qint32 expireTime) {
    expireTime_ = expireTime - 1;
    addTimerToMessageCodeButton();
}

void RegisterVerifyMessageCodeViewController::onVerifyMessageCodeSuccess() {
    auto* step3 = new RegisterSetPasswordViewController;
    // The new screen sends the password together with this number and refuses to submit when it is
    // empty. The flag decides whether it asks for consent to unbind first.
    step3->setPhoneNumber(phoneNumber_);
    step3->setIsRegister(isRegister_);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(step3, true);
    } else {
        // The controller was created without a parent, so when there is no navigation controller
        // to push it on, it is deleted here.
        delete step3;
    }
}

void RegisterVerifyMessageCodeViewController::onVerifyMessageCodeFailed(qint32,
                                                                        const QString& message) {
    showMessage(message);
}

// Status, expiry time and limit time are not used. expireTime_ and the timer stay untouched, so a
// failed request does not start a new countdown and the user can tap again.
void RegisterVerifyMessageCodeViewController::onGetMessageCodeFailed(qint32, const QString& message,
                                                                     qint32, qint32) {
    showMessage(message);
}

void RegisterVerifyMessageCodeViewController::onUnbindPhoneFailed(qint32, const QString& message,
                                                                  qint32, qint32) {
    showMessage(message);
}

// The check never got a verdict on the code, so the typed text stays in the field and can be sent
// again.
void RegisterVerifyMessageCodeViewController::onVerifyMessageCodeError(const NetError& error) {
    showMessage(error.localizedDescription);
}

void RegisterVerifyMessageCodeViewController::onGetMessageCodeError(const NetError& error) {
    showMessage(error.localizedDescription);
}

void RegisterVerifyMessageCodeViewController::onUnbindPhoneError(const NetError& error) {
    showMessage(error.localizedDescription);
}

void RegisterVerifyMessageCodeViewController::attributedLabelDidSelectLinkWithPhoneNumber(
    platform::RichTextLabel*, const QString& phoneNumber) {
    callCustomerService(phoneNumber);
}

void RegisterVerifyMessageCodeViewController::backButtonClicked() {
    askToLeave(codeTextField_);
}
