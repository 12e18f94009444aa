/*
 * Runs the phone step as a chain of requests and answers. Loading builds the views and then asks
 * the login service about a captcha; the answer shows or hides the captcha box. A tap on Next
 * checks the formats locally and sends the number, along with the captcha answer and its key if
 * the box is visible. A passed check or an already bound number brings up a prompt, and confirming
 * it starts the request whose success opens the next screen. The visibility of authCodeView_
 * decides the layout, the state of Next and what is sent, so it must be kept right.
 */
#include "src/account/RegisterVerifyPhoneViewController.h"

#include "src/account/AccountFormStyle.h"
#include "src/account/AccountScreenFactory.h"
#include "src/account/RegisterVerifyMessageCodeViewController.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginCustomInfoHelper.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QRegularExpression>

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kRowHeight = 44;
constexpr qreal kCaptchaGap = 8;
// Must hold the rows stacked in nextView_: 18 for the box, a gap of 24, 44 for the button, a gap
// of 8 and 24 for the help line make 118, which leaves 32 to spare.
constexpr qreal kBlockHeight = 150;
constexpr qreal kBoxSide = 18;
constexpr qreal kAgreementFontSize = 13;
constexpr qreal kPictureWidth = 75;
constexpr int kSeparatorGrey = 204;
constexpr int kAgreementGrey = 165;
constexpr int kAgreementLinkGrey = 51;

// QRegularExpression looks for a match anywhere in the text, so this tests the whole string only
// because both patterns passed to it carry their own ^ and $ anchors.
bool matches(const char* pattern, const QString& text) {
    return QRegularExpression(QLatin1String(pattern)).match(text).hasMatch();
}

// Empty or undecodable bytes give a null image. The placeholder then stands in, so the button that
// fetches another picture still has something to show.
platform::Image captchaImage(const QByteArray& picData) {
    const platform::Image picture = platform::Image::fromData(picData);
    return picture.isNull() ? platform::Image::named(QLatin1String(
                                  RegisterVerifyPhoneViewController::kCaptchaPlaceholderImage))
                            : picture;
}

} // namespace

RegisterVerifyPhoneViewController::RegisterVerifyPhoneViewController(QObject* parent)
    : RegisterBaseViewController(parent) {}

RegisterVerifyPhoneViewController::~RegisterVerifyPhoneViewController() = default;

void RegisterVerifyPhoneViewController::viewDidLoad() {
    RegisterBaseViewController::viewDidLoad();
    setupHeadView();
    // The bar item's callback may be run after the screen is gone; the QPointer then reads null
    // and the tap does nothing.
    QPointer<RegisterVerifyPhoneViewController> self(this);
    setupLeftItem([self] {
        if (self) {
            self->back();
        }
    });
    // Comes after setupHeadView() because each of the possible answers changes authCodeView_ and
    // nextButton_, which must exist by then.
    initAuthCode();
    // Keeps Next in step with typing. The handler reads both fields afresh, so it need not know
    // which one changed.
    platform::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(platform::TextField::kTextDidChangeNotification), nullptr,
        [this](const platform::Notification& n) { onTextDidChange(n); }, this);
}

// Opens the page view that viewDidDisappear() closes; both calls must pass the same name to form a
// pair.
void RegisterVerifyPhoneViewController::viewDidAppear(bool animated) {
    RegisterBaseViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

void RegisterVerifyPhoneViewController::viewDidDisappear(bool animated) {
    RegisterBaseViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

// Builds the whole tree before it sets any constraint, because the constraints refer to superviews
// and siblings that must already be in place. A view added later has to go in above the call to
// setupConstraintLayout().
void RegisterVerifyPhoneViewController::setupHeadView() {
    platform::View* head = headView();
    const qreal fontSize = AccountFormStyle::formFontSize();

    phoneTextField_ = new platform::TextField;
    phoneTextField_->setPlaceholder(QString::fromUtf8(kPhonePlaceholder));
    phoneTextField_->setFont(platform::systemFont(fontSize));
    phoneTextField_->setBackgroundColor(Qt::white);
    phoneTextField_->setBorderStyle(platform::TextField::BorderStyle::RoundedRect);
    phoneTextField_->setKeyboardType(platform::TextField::KeyboardType::ASCIICapable);
    phoneTextField_->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    phoneTextField_->setDelegate(this);
    head->addSubview(phoneTextField_);

    authCodeView_ = new platform::ImageView(setBorderImage());
    // The captcha field and the picture button are children of this image view, so it has to
    // accept touches for them to receive any.
    authCodeView_->setUserInteractionEnabled(true);
    // Hidden until the service asks for a captcha. This must be set before the layout at the end
    // of this method, which reads it.
    authCodeView_->setHidden(true);
    head->addSubview(authCodeView_);

    authCodeTextField_ = new platform::TextField;
    authCodeTextField_->setPlaceholder(QString::fromUtf8(kCaptchaPlaceholder));
    authCodeTextField_->setFont(platform::systemFont(fontSize));
    authCodeTextField_->setKeyboardType(platform::TextField::KeyboardType::ASCIICapable);
    authCodeTextField_->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    authCodeTextField_->setDelegate(this);
    // The box draws the border; the field must not paint over it.
    authCodeTextField_->setBackgroundColor(Qt::transparent);
    authCodeView_->addSubview(authCodeTextField_);

    separatorView_ = new platform::View;
    separatorView_->setBackgroundColor(QColor(kSeparatorGrey, kSeparatorGrey, kSeparatorGrey));
    authCodeView_->addSubview(separatorView_);

    authCodeButton_ = new platform::Button(platform::Button::Type::Custom);
    authCodeButton_->addTarget(this, &RegisterVerifyPhoneViewController::onRefreshAuthCode,
                               platform::Control::TouchUpInside);
    authCodeView_->addSubview(authCodeButton_);

    nextView_ = new platform::View;
    head->addSubview(nextView_);

    // release() takes the button out of its smart pointer, which would otherwise delete it at the
    // end of the statement.
    checkButton_ = DuoStateButton::buttonWithOffStateBackgroundImageOnStateBackgroundImage(
                       QLatin1String(kUncheckedImage), QLatin1String(kCheckedImage))
                       .release();
    // Has to agree with the initial value of agreementChecked_, since the picture and the flag are
    // stored separately.
    checkButton_->setIsOnState(true);
    checkButton_->addTarget(this, &RegisterVerifyPhoneViewController::onToggleCheckButton,
                            platform::Control::TouchUpInside);
    nextView_->addSubview(checkButton_);

    const QString agreement = QString::fromUtf8(kAgreementText);
    // Counted in QString units because the link range indexes a QString: the two-character prefix
    // gives 2, where its UTF-8 bytes would give 6. The text has 13 units, so the link starts at 2
    // and is 11 long.
    const qsizetype prefix = QString::fromUtf8(kAgreementPrefix).size();
    agreementAttributedLabel_ = new platform::RichTextLabel;
    agreementAttributedLabel_->setFont(platform::systemFont(kAgreementFontSize));
    agreementAttributedLabel_->setTextColor(QColor(kAgreementGrey, kAgreementGrey, kAgreementGrey));
    agreementAttributedLabel_->setVerticalAlignment(
        platform::RichTextLabel::VerticalAlignment::Top);
    agreementAttributedLabel_->setText(agreement);
    platform::RichTextAttributes link;
    link.foregroundColor = QColor(kAgreementLinkGrey, kAgreementLinkGrey, kAgreementLinkGrey);
    link.underline = false;
    platform::RichTextAttributes active;
    active.foregroundColor = QEBConstants::themeMainColor();
    active.underline = false;
    agreementAttributedLabel_->setLinkAttributes(link);
    agreementAttributedLabel_->setActiveLinkAttributes(active);
    // The map carries only a key for attributedLabelDidSelectLinkWithAddress() to look for; the
    // value "1" is not read there.
    agreementAttributedLabel_->addLinkToAddress(
        {{QLatin1String(kAgreementLinkKey), QStringLiteral("1")}},
        platform::TextRange{prefix, agreement.size() - prefix});
    agreementAttributedLabel_->setUserInteractionEnabled(true);
    agreementAttributedLabel_->setDelegate(this);
    nextView_->addSubview(agreementAttributedLabel_);

    nextButton_ = AccountFormStyle::submitButton(QString::fromUtf8(kNextTitle), fontSize);
    nextButton_->addTarget(this, &RegisterVerifyPhoneViewController::onVerifyPhoneAndCode,
                           platform::Control::TouchUpInside);
    nextView_->addSubview(nextButton_);

    csAttributedLabel_ = AccountFormStyle::customerServiceLabel(
        QString::fromUtf8(kHelpText), QString::fromUtf8(kHelpLinkText),
        QLatin1String(kCustomerServicePhone), this);
    nextView_->addSubview(csAttributedLabel_);

    setupConstraintLayout();
}

// Fixes the positions that do not change while the screen is open. Measured from the top of the
// head view, the phone field runs from 16 to 60 and the captcha box from 68 to 112. The block with
// the agreement and Next is placed by updateConstraintLayout(), as it moves with the captcha.
void RegisterVerifyPhoneViewController::setupConstraintLayout() {
    using platform::ConstraintMaker;
    using platform::LayoutAttribute;
    ConstraintMaker::makeConstraints(*phoneTextField_, [](ConstraintMaker& make) {
        make.top().equalToSuperview().offset(kMargin);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });
    ConstraintMaker::makeConstraints(*authCodeView_, [this](ConstraintMaker& make) {
        make.top().equalTo(*phoneTextField_, LayoutAttribute::Bottom).offset(kCaptchaGap);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });
    // The small insets keep the picture from covering the border that the box draws around it.
    ConstraintMaker::makeConstraints(*authCodeButton_, [](ConstraintMaker& make) {
        make.top().equalToSuperview().offset(1);
        make.bottom().equalToSuperview().offset(-1);
        make.right().equalToSuperview().offset(-2);
        make.width().equalTo(kPictureWidth);
    });
    ConstraintMaker::makeConstraints(*authCodeTextField_, [this](ConstraintMaker& make) {
        make.top().equalToSuperview();
        make.left().equalToSuperview().offset(8);
        make.right().equalTo(*authCodeButton_, LayoutAttribute::Left).offset(-2);
        make.height().equalToSuperview();
    });
    // Falls between the field and the picture: the field ends 2 before the button and the line
    // starts 1.5 before that end, so it covers the strip from 3.5 to 3 left of the picture.
    ConstraintMaker::makeConstraints(*separatorView_, [this](ConstraintMaker& make) {
        make.width().equalTo(0.5);
        make.height().equalTo(25);
        make.centerY().equalTo(*authCodeTextField_);
        make.left().equalTo(*authCodeTextField_, LayoutAttribute::Right).offset(-1.5);
    });
    // The views constrained after this are children of nextView_ and move with it, so they need no
    // second layout when the captcha comes or goes.
    updateConstraintLayout();
    ConstraintMaker::makeConstraints(*checkButton_, [](ConstraintMaker& make) {
        make.top().equalToSuperview();
        make.left().equalToSuperview().offset(kMargin);
        make.width().height().equalTo(kBoxSide);
    });
    ConstraintMaker::makeConstraints(*agreementAttributedLabel_, [this](ConstraintMaker& make) {
        make.top().equalTo(*checkButton_, LayoutAttribute::Top).offset(6);
        make.left().equalTo(*checkButton_, LayoutAttribute::Right).offset(8);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(*checkButton_);
    });
    ConstraintMaker::makeConstraints(*nextButton_, [this](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.top().equalTo(*checkButton_, LayoutAttribute::Bottom).offset(24);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(kRowHeight);
    });
    ConstraintMaker::makeConstraints(*csAttributedLabel_, [this](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.top().equalTo(*nextButton_, LayoutAttribute::Bottom).offset(8);
        make.left().equalToSuperview().offset(kMargin);
        make.right().equalToSuperview().offset(-kMargin);
        make.height().equalTo(24);
    });
}

// Places nextView_ under the lowest visible row, so callers must change the visibility of
// authCodeView_ first. With the captcha hidden the block starts at 60 + 16 = 76, with it shown at
// 112 + 16 = 128. The constraints are remade, not added to, because an older top constraint would
// contradict the new one.
void RegisterVerifyPhoneViewController::updateConstraintLayout() {
    using platform::ConstraintMaker;
    // The cast gives both branches a common type; QPointers to two different view classes have
    // none.
    platform::View* above =
        authCodeView_->isHidden() ? static_cast<platform::View*>(phoneTextField_) : authCodeView_;
    ConstraintMaker::remakeConstraints(*nextView_, [above](ConstraintMaker& make) {
        make.centerX().equalToSuperview();
        make.left().right().equalToSuperview();
        make.height().equalTo(kBlockHeight);
        make.top().equalTo(*above, platform::LayoutAttribute::Bottom).offset(kMargin);
    });
}

// The answer arrives later through one of the onNeedAuthCode or onNoNeedAuthCode callbacks.
// Without a service no request is sent and the captcha box stays as it is.
void RegisterVerifyPhoneViewController::initAuthCode() {
    if (const auto service = loginService()) {
        service->needAuthCode();
    }
}

// Tests presence only; the formats are checked when Next is tapped. A hidden captcha counts as
// answered, and spaces count as empty. With a number typed, the agreement ticked and an answer of
// two spaces, the result is false while the box is shown and true once it is hidden.
bool RegisterVerifyPhoneViewController::phoneAndAuthCodeNotEmpty() const {
    return !phoneTextField_->text().trimmed().isEmpty() &&
           (authCodeView_->isHidden() || !authCodeTextField_->text().trimmed().isEmpty()) &&
           agreementChecked_;
}

// nextButton_ is null before the views are built and again after the button is destroyed, hence
// the test.
void RegisterVerifyPhoneViewController::onTextDidChange(const platform::Notification&) {
    if (nextButton_) {
        nextButton_->setEnabled(phoneAndAuthCodeNotEmpty());
    }
}

// The flag has to change before phoneAndAuthCodeNotEmpty() is called, because that method reads
// it. Unticking disables Next outright, while ticking enables it only if the fields are filled.
void RegisterVerifyPhoneViewController::onToggleCheckButton() {
    if (agreementChecked_) {
        agreementChecked_ = false;
        checkButton_->setIsOnState(false);
        nextButton_->setEnabled(false);
    } else {
        agreementChecked_ = true;
        checkButton_->setIsOnState(true);
        nextButton_->setEnabled(phoneAndAuthCodeNotEmpty());
    }
}

// Unhides the box before the layout, which reads that flag. The state of Next is left to the
// caller.
void RegisterVerifyPhoneViewController::showCaptcha(const QByteArray& picData) {
    authCodeView_->setHidden(false);
    authCodeButton_->setImage(captchaImage(picData), platform::Control::StateNormal);
    updateConstraintLayout();
}

// Next is recomputed here because hiding the box removes a condition: a button held back only by
// an empty captcha answer becomes enabled. encryptKey_ keeps its value, but verification does not
// send it while the box is hidden.
void RegisterVerifyPhoneViewController::hideCaptcha() {
    authCodeView_->setHidden(true);
    updateConstraintLayout();
    nextButton_->setEnabled(phoneAndAuthCodeNotEmpty());
}

// The key is stored along with its picture because the user's answer is later sent with it. Next
// is evaluated once the box is visible, so a number typed before this answer came no longer
// suffices by itself.
void RegisterVerifyPhoneViewController::onNeedAuthCodeSuccessWithEncryptKey(
    const QString& encryptKey, const QByteArray& picData) {
    encryptKey_ = encryptKey;
    showCaptcha(picData);
    nextButton_->setEnabled(phoneAndAuthCodeNotEmpty());
}

void RegisterVerifyPhoneViewController::onNoNeedAuthCode() {
    hideCaptcha();
}

// Shows no message: the captcha is dropped and the user can go on with the number alone.
void RegisterVerifyPhoneViewController::onNeedAuthCodeError(const NetError&) {
    hideCaptcha();
}

// Goes on without a captcha as after a network error, but also shows the text the service gave.
void RegisterVerifyPhoneViewController::onNeedAuthCodeFailed(qint32, const QString& errorMessage) {
    hideCaptcha();
    showMessage(errorMessage);
}

// A tap that fastClicked() reports as too quick is dropped. The missing key is tested here as well
// as in refreshAuthCodeAndClearText(), because a tap on the picture deserves a message, while the
// shared method passes over it in silence.
void RegisterVerifyPhoneViewController::onRefreshAuthCode(platform::Button*) {
    if (UQLoginCustomInfoHelper::fastClicked(kClickIntervalMs)) {
        return;
    }
    if (encryptKey_.isEmpty()) {
        showMessage(QString::fromUtf8(kNoCaptchaKeyMessage));
        return;
    }
    refreshAuthCodeAndClearText();
}

// Serves the picture tap and the Cancel button of both prompts. Without a key nothing is requested
// or cleared, and only Next is recomputed. With one, the field is emptied at once, without waiting
// for the new picture, so Next is disabled as long as the box is shown and nothing is typed.
void RegisterVerifyPhoneViewController::refreshAuthCodeAndClearText() {
    if (!encryptKey_.isEmpty()) {
        if (const auto service = loginService()) {
            service->refreshRegisterAuthCodeWithEncryptKey(encryptKey_);
        }
        authCodeTextField_->setText(QString());
        authCodeTextField_->becomeFirstResponder();
    }
    nextButton_->setEnabled(phoneAndAuthCodeNotEmpty());
}

// Key and picture have to change together, or the next answer would be sent with the key of the
// previous picture. The field is cleared again because the user may have typed while the request
// was running.
void RegisterVerifyPhoneViewController::onRefreshAuthCodeSuccessWithEncryptKey(
    const QString& encryptKey, const QByteArray& picData) {
    encryptKey_ = encryptKey;
    authCodeButton_->setImage(captchaImage(picData), platform::Control::StateNormal);
    authCodeTextField_->setText(QString());
    nextButton_->setEnabled(phoneAndAuthCodeNotEmpty());
}

// The previous picture and key stay in use, so the user can still answer that captcha or ask for
// another.
void RegisterVerifyPhoneViewController::onRefreshAuthCodeFailed(qint32,
                                                                const QString& errorMessage) {
    showMessage(errorMessage);
}

void RegisterVerifyPhoneViewController::onRefreshAuthCodeError(const NetError& error) {
    showMessage(error.localizedDescription);
}

void RegisterVerifyPhoneViewController::refreshRequestAuthCodeTooFast(const QString& errorMessage) {
    showMessage(errorMessage);
}

// Checks in order of cost: a repeated tap, then the number's format, then the captcha's format,
// and only then a request. The first failure ends the attempt with its own message. A null sender
// is accepted and skips the test for a selected button.
void RegisterVerifyPhoneViewController::onVerifyPhoneAndCode(platform::Button* sender) {
    if (UQLoginCustomInfoHelper::fastClicked(kClickIntervalMs) ||
        (sender && sender->isSelected())) {
        return;
    }
    phoneTextField_->resignFirstResponder();
    const bool captcha = !authCodeView_->isHidden();
    if (captcha) {
        authCodeTextField_->resignFirstResponder();
    }
    // The prompts and the later requests read this member and not the field, so editing the field
    // while an answer is pending does not change which number gets the SMS.
    phoneNumber_ = phoneTextField_->text().trimmed();
    if (!matches(kPhonePattern, phoneNumber_)) {
        showMessage(QString::fromUtf8(kPhoneFormatMessage));
        return;
    }
    const auto service = loginService();
    // With no captcha in force, two empty strings take the place of the answer and the key, even
    // if an older key is still stored.
    if (!captcha) {
        if (service) {
            service->verifyPhoneNumber(phoneNumber_, QString(), QString());
        }
        return;
    }
    // Trimmed before the match, because the pattern admits no spaces: " ab12 " is accepted as
    // "ab12", while "a1" is refused as too short.
    const QString answer = authCodeTextField_->text().trimmed();
    if (!matches(kCaptchaPattern, answer)) {
        showMessage(QString::fromUtf8(kCaptchaFormatMessage));
        return;
    }
    if (service) {
        service->verifyPhoneNumber(phoneNumber_, answer, encryptKey_);
    }
}

// A passed check sends no SMS by itself; that waits for the user to confirm the number shown.
// Cancel fetches a new captcha, if one was in use, for the next attempt.
void RegisterVerifyPhoneViewController::onVerifyCodeAndPhoneSuccess() {
    // The prompt is a separate view that may still be open when this screen is destroyed, so its
    // callbacks test the pointer before using it.
    QPointer<RegisterVerifyPhoneViewController> self(this);
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kSendQuestion).arg(phoneNumber_),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [self] {
                              if (self) {
                                  self->refreshAuthCodeAndClearText();
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kConfirmTitle),
                          [self] {
                              if (!self) {
                                  return;
                              }
                              // Must be set again here, because an earlier attempt with a bound
                              // number may have left it false.
                              self->isRegister_ = true;
                              if (const auto service = loginService()) {
                                  service->getMessageCodeWithPhoneNumber(self->phoneNumber_);
                              }
                          }})
        ->show();
}

// Only kPhoneBoundStatus opens the question about detaching the number; for any other status the
// service's text is shown and the attempt ends. The captcha on screen is left as it is in both
// cases until the user cancels or taps the picture.
void RegisterVerifyPhoneViewController::onVerifyCodeAndPhoneFailed(
    qint32 status, const QString& errorMessage, const QString&, const QByteArray&, qint32, qint32) {
    if (status != kPhoneBoundStatus) {
        showMessage(errorMessage);
        return;
    }
    QPointer<RegisterVerifyPhoneViewController> self(this);
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kBoundQuestion),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [self] {
                              if (self) {
                                  self->refreshAuthCodeAndClearText();
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kConfirmTitle),
                          [self] {
                              if (!self) {
                                  return;
                              }
                              // Set before the request, so that openStep2() hands on the right
                              // value when the answer arrives.
                              self->isRegister_ = false;
                              if (const auto service = loginService()) {
                                  service->unbindPhoneNumber(self->phoneNumber_);
                              }
                          }})
        ->show();
}

void RegisterVerifyPhoneViewController::onVerifyCodeAndPhoneError(const NetError& error) {
    showMessage(error.localizedDescription);
}

// The three values are set before the push, so the new screen has them by the time it is shown. It
// is created without a parent, so if there is no navigation controller to take it, it has to be
// deleted here.
void RegisterVerifyPhoneViewController::openStep2(qint32 expireTime) {
    auto* step2 = new RegisterVerifyMessageCodeViewController;
    step2->setPhoneNumber(phoneNumber_);
    step2->setExpireTime(expireTime);
    step2->setIsRegister(isRegister_);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(step2, true);
    } else {
        delete step2;
    }
}

void RegisterVerifyPhoneViewController::onGetMessageCodeSuccessWithExpireTime(qint32 expireTime) {
    openStep2(expireTime);
}

void RegisterVerifyPhoneViewController::onUnbindPhoneSuccessWithExpireTime(qint32 expireTime) {
    openStep2(expireTime);
}

// The service's own text is replaced by a fixed one that tells the user to tap Next again, which
// repeats the whole check from the start.
void RegisterVerifyPhoneViewController::onGetMessageCodeFailed(qint32, const QString&, qint32,
                                                               qint32) {
    showMessage(QString::fromUtf8(kSendFailedMessage));
}

void RegisterVerifyPhoneViewController::onUnbindPhoneFailed(qint32, const QString&, qint32,
                                                            qint32) {
    showMessage(QString::fromUtf8(kUnbindFailedMessage));
}

void RegisterVerifyPhoneViewController::onGetMessageCodeError(const NetError& error) {
    showMessage(error.localizedDescription);
}

void RegisterVerifyPhoneViewController::onUnbindPhoneError(const NetError& error) {
    showMessage(error.localizedDescription);
}

// The unique_ptr owns the page until the push. It is released only when there is a navigation
// controller to receive it; otherwise the page is destroyed on return. A factory that yields no
// page leaves the user on this screen.
void RegisterVerifyPhoneViewController::onJumpAgreement() {
    platform::NavigationController* navigation = navigationController();
    std::unique_ptr<platform::ViewController> page =
        AccountScreenFactory::account().makeAgreementViewController();
    if (navigation && page) {
        navigation->pushViewController(page.release(), true);
    }
}

void RegisterVerifyPhoneViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// Links without the agreement key are ignored, so another link added to a label needs its own key
// and its own branch here.
void RegisterVerifyPhoneViewController::attributedLabelDidSelectLinkWithAddress(
    platform::RichTextLabel*, const QVariantMap& addressComponents) {
    if (addressComponents.contains(QLatin1String(kAgreementLinkKey))) {
        onJumpAgreement();
    }
}

// Takes the number carried by the tapped link, so it follows whatever number the label was built
// with.
void RegisterVerifyPhoneViewController::attributedLabelDidSelectLinkWithPhoneNumber(
    platform::RichTextLabel*, const QString& phoneNumber) {
    callCustomerService(phoneNumber);
}
