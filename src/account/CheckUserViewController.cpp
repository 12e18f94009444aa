/*
 * Builds a code form for one login and sends that login again with the typed code. The check type
 * picks the message, the look of the code button and the source of the code: smsMsgDao_ sends an
 * SMS while a countdown runs, or the image downloader puts a picture on the button. The submit
 * writes the code into loginUser_, this screen's own copy of the user, and hands it to
 * UserManager; loginFinished then closes the screen or shows an error. timeout_ and countdown_
 * together drive the SMS button.
 */
#include "account/CheckUserViewController.h"

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "net/ServerAddresses.h"
#include "net/ZODOdevImageDownloader.h"
#include "ui/ModalPopup.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "util/ObjectForKeyReturnNil.h"
#include "util/QEBConstants.h"
#include "util/ZODOdevUtils.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

namespace {

using platform::Button;
using platform::Control;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QColor grey(int level) {
    return QColor(level, level, level);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// One device pixel expressed in points: 0.5 on a screen with scale 2.
qreal onePixel() {
    return 1.0 / platform::Screen::mainScreen().scale();
}

} // namespace

CheckUserViewController::CheckUserViewController(const QVUserModel& user, int checkType,
                                                 QObject* parent)
    : ModalVC(parent)
    , checkType_(checkType)
    , loginUser_(std::make_shared<QVUserModel>(user)) {
    smsMsgDao_.setDelegate(this);
}

// Detaches the SMS DAO, the countdown, the text observer and the table, which hold a way back to
// this object. Login and picture requests are not cancelled here; their callbacks test a QPointer
// instead.
CheckUserViewController::~CheckUserViewController() {
    smsMsgDao_.setDelegate(nullptr);
    if (countdown_) {
        countdown_->invalidate();
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (tableView_) {
        tableView_->setDelegate(nullptr);
    }
}

QString CheckUserViewController::maskedPhone(const QString& phone) {
    constexpr qsizetype kFirst = 3;
    constexpr qsizetype kCount = 4;
    if (phone.isEmpty()) {
        return {};
    }
    // With three characters or fewer there is no part to leave readable: "12" becomes "**".
    if (phone.size() <= kFirst) {
        return QString(phone.size(), u'*');
    }
    if (phone.size() >= kFirst + kCount) {
        // replace edits in place, hence the copy. Seven characters are enough for the full mask:
        // "1234567" gives "123****".
        return QString(phone).replace(kFirst, kCount, text(kPhoneMask));
    }
    // Four to six characters: "12345" keeps "123" and masks the other two, giving "123**".
    return phone.left(kFirst) + QString(phone.size() - kFirst, u'*');
}

void CheckUserViewController::viewDidLoad() {
    ModalVC::viewDidLoad();
    setTitle(text(kTitle));
    view()->setBackgroundColor(grey(kBackgroundGrey));
    platform::NavigationController* navigation = navigationController();
    // With no screen beneath it in a navigation stack there is nothing to go back to, so the
    // screen gets a close item that dismisses it.
    if (!navigation || navigation->viewControllers().size() < 2) {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [this](auto*, auto*) { dismiss(); });
    } else {
        ModalPopup::setupLeftBackItem(*navigationItem(), this, [this](auto*, auto*) { back(); });
    }
    // The form has to exist before the steps below: getImageVerifyCode captures rightButton_ when
    // it is called, and a null button would drop the picture.
    buildForm();
    // No sender is named, which does no harm because the handler ignores the notification and
    // reads tf_code_ itself.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::TextField::kTextDidChangeNotification), nullptr,
        [this](const platform::Notification&) { onTextDidChange(); }, this);
    // A picture check needs its picture before anything can be typed, so it is fetched at once; an
    // SMS waits for a press of the button.
    if (checkType_ == kPictureCheck) {
        getImageVerifyCode();
    }
}

void CheckUserViewController::viewWillAppear(bool animated) {
    ModalVC::viewWillAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageName));
}

void CheckUserViewController::viewDidDisappear(bool animated) {
    ModalVC::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageName));
}

void CheckUserViewController::buildForm() {
    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setBackgroundColor(grey(kBackgroundGrey));
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    tableView_ = table;

    // The label, the field and both buttons are children of this view, which becomes the table's
    // header at the end, after layoutForm has placed them. They are therefore not table rows.
    auto* head = new platform::View(table->frame());
    headView_ = head;

    auto* label = new platform::Label();
    label->setNumberOfLines(2);
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setTextColor(grey(kMessageGrey));
    label->setFont(platform::systemFont(isPad() ? 16 : 14));
    label->setText(checkType_ == kSmsCheck
                       ? text(kSmsMessageFormat).arg(maskedPhone(loginUser_->phone()))
                       : text(kPictureMessage));
    head->addSubview(label);
    messageLabel_ = label;

    auto* field = new platform::TextField();
    field->setPlaceholder(text(kCodePlaceholder));
    field->setFont(platform::systemFont(isPad() ? 18 : 16));
    field->setBackgroundColor(Qt::white);
    field->setBorderStyle(platform::TextField::BorderStyle::RoundedRect);
    field->setKeyboardType(platform::TextField::KeyboardType::ASCIICapable);
    field->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    field->setDelegate(this);
    head->addSubview(field);
    tf_code_ = field;

    auto* codeButton = new Button(Button::Type::Custom);
    codeButton->setBorderWidth(onePixel());
    if (checkType_ == kSmsCheck) {
        codeButton->titleLabel()->setFont(
            platform::fontWithSize(QFont(text(kCodeButtonFont)), isPad() ? 16 : 13));
        codeButton->setCornerRadius(kButtonCornerRadius);
    } else {
        // In a picture check the button is the picture: the fetched image becomes its background,
        // and a press fetches another.
        codeButton->setBackgroundColor(grey(kBusyGrey));
        codeButton->setBorderColor(grey(kMessageGrey));
    }
    codeButton->addTarget(this, &CheckUserViewController::getVerifyCode, Control::TouchUpInside);
    head->addSubview(codeButton);
    rightButton_ = codeButton;
    // This has to follow the assignment of rightButton_, since showCodeButtonReady returns early
    // while that is null.
    if (checkType_ == kSmsCheck) {
        showCodeButtonReady(text(kGetCodeTitle));
    }

    auto* submit = new Button(Button::Type::Custom);
    submit->setTitle(text(kSubmitTitle));
    submit->titleLabel()->setFont(platform::systemFont(isPad() ? 18 : 16));
    submit->setCornerRadius(kButtonCornerRadius);
    submit->setTitleColor(grey(kMessageGrey), Control::StateDisabled);
    submit->setTitleColor(grey(kEnabledTitleGrey), Control::StateNormal);
    submit->addTarget(this, &CheckUserViewController::comfirmLoginAccount, Control::TouchUpInside);
    head->addSubview(submit);
    comfirmButton_ = submit;
    // Gives the submit button its first state: the field is still empty, so it starts disabled and
    // grey. tf_code_ and comfirmButton_ must be set by now or the call does nothing.
    onTextDidChange();

    layoutForm();
    table->setTableHeaderView(head);
}

// Places the views from the table's width, without null checks, so buildForm creates them first.
// On a phone 375 wide belowLabel is 16 + 44 + 16 = 76, and the submit button lies at y = 76 + 44 +
// 16 = 136 with a width of 343.
void CheckUserViewController::layoutForm() {
    const qreal width = tableView_->frame().width();
    const qreal buttonWidth = isPad() ? kPadCodeButtonWidth : kPhoneCodeButtonWidth;
    const qreal belowLabel = kMargin + kRowHeight + kMargin;
    messageLabel_->setFrame(QRectF(kMargin, kMargin, width - 2 * kMargin, kRowHeight));
    QRectF buttonFrame;
    if (checkType_ == kSmsCheck) {
        buttonFrame = QRectF(width - kMargin - buttonWidth, belowLabel, buttonWidth, kRowHeight);
    } else {
        buttonFrame = QRectF(width - kPictureRightGap - buttonWidth,
                             kMargin + kRowHeight + kPictureTopGap, buttonWidth, kPictureRowHeight);
    }
    rightButton_->setFrame(buttonFrame);
    // The field ends one margin before the button, whichever frame that got. At a width of 375 on
    // a phone the SMS button starts at 375 - 16 - 100 = 259, so the field is 259 - 32 = 227 wide
    // and ends at 243.
    tf_code_->setFrame(
        QRectF(kMargin, belowLabel, buttonFrame.left() - kMargin - kMargin, kRowHeight));
    comfirmButton_->setFrame(
        QRectF(kMargin, belowLabel + kRowHeight + kMargin, width - 2 * kMargin, kRowHeight));
}

void CheckUserViewController::onTextDidChange() {
    if (!comfirmButton_ || !tf_code_) {
        return;
    }
    // Spaces count as text here, so a field of blanks enables the button; comfirmLoginAccount
    // trims and answers it with the empty-code message.
    const bool enabled = !tf_code_->text().isEmpty();
    comfirmButton_->setEnabled(enabled);
    comfirmButton_->setBackgroundColor(enabled ? QEBConstants::themeMainColor()
                                               : grey(kDisabledSubmitGrey));
}

bool CheckUserViewController::textFieldShouldChangeCharactersInRange(
    platform::TextField* textField, const platform::TextRange& range, const QString& replacement) {
    // The length the edit would leave behind: 9 characters with 2 selected and 4 pasted make 9 - 2
    // + 4 = 11, above the limit of 10. Such an edit is refused as a whole, not shortened.
    const qsizetype length = textField->text().size() - range.length + replacement.size();
    return length <= kMaxCodeLength;
}

void CheckUserViewController::scrollViewWillBeginDragging(platform::ScrollView* /*scrollView*/) {
    endEditingInKeyWindow();
}

void CheckUserViewController::endEditingInKeyWindow() {
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// The HUD's offset is a shared default that another screen can have moved, so on a pad it is put
// back before this screen shows a message.
void CheckUserViewController::centreHud() {
    if (isPad()) {
        platform::ProgressHud::resetDefaultOffsetFromCenter();
    }
}

// ---- The code button ----

void CheckUserViewController::getVerifyCode() {
    if (checkType_ == kPictureCheck) {
        getImageVerifyCode();
    } else if (checkType_ == kSmsCheck) {
        getSmsVerifyCode();
    }
}

// The countdown starts with the press and does not wait for the send's outcome; didFinishDAO and
// didFailDAO show messages and leave the timer alone.
void CheckUserViewController::getSmsVerifyCode() {
    smsMsgDao_.sendSmsMsg(loginUser_->phone());
    timeout_ = kCountdownSeconds;
    // An earlier timer has to stop first, or two would count timeout_ down at double speed.
    if (countdown_) {
        countdown_->invalidate();
    }
    // The first tick is made by hand so the button changes at once instead of a second later. It
    // shows 120 and leaves 119 for the timer.
    tick();
    if (timeout_ > 0) {
        countdown_ = platform::Timer::scheduled(
            kTickMs, true, [this](platform::Timer&) { tick(); }, this);
    }
}

// Shows the value, then lowers it: the button reads 120 at the press and 1 after 119 seconds. The
// tick that finds 0, at 120 seconds, drops the timer and makes the button ready again. A negative
// value ends the countdown in the same way.
void CheckUserViewController::tick() {
    if (timeout_ <= 0) {
        if (countdown_) {
            countdown_->invalidate();
            countdown_.reset();
        }
        showCodeButtonReady(text(kResendReadyTitle));
        return;
    }
    showCodeButtonCounting();
    timeout_ -= 1;
}

void CheckUserViewController::showCodeButtonReady(const QString& title) {
    if (!rightButton_) {
        return;
    }
    const QColor theme = QEBConstants::themeMainColor();
    rightButton_->setTitle(title);
    rightButton_->setBackgroundColor(Qt::transparent);
    rightButton_->setTitleColor(theme);
    rightButton_->setBorderColor(theme);
    rightButton_->setBorderWidth(onePixel());
    rightButton_->setUserInteractionEnabled(true);
}

void CheckUserViewController::showCodeButtonCounting() {
    if (!rightButton_) {
        return;
    }
    // timeout_ is a double; format 'f' with precision 0 prints 120 as "120", without decimals.
    rightButton_->setTitle(text(kCountdownFormat).arg(QString::number(timeout_, 'f', 0)));
    rightButton_->setBackgroundColor(grey(kBusyGrey));
    rightButton_->setBorderColor(grey(kBusyGrey));
    rightButton_->setTitleColor(grey(kMessageGrey));
    // Blocks a second request while the countdown runs; showCodeButtonReady turns the button on
    // again.
    rightButton_->setUserInteractionEnabled(false);
}

void CheckUserViewController::getImageVerifyCode() {
    QVariantMap parameters = ZODOdevUtils::specialParams();
    const QVariantMap body{{text(kLoginNameKey), loginUser_->userName()}};
    // The login name travels as JSON text inside one parameter: "body" holds an object with the
    // key "loginName", next to the entries from specialParams.
    parameters.insert(text(kPictureBodyKey),
                      QString::fromUtf8(platform::Json::serialize(body).value));
    // The reply can come after the screen has closed, so the button is held weakly. A null image
    // or an error leaves the picture already shown in place.
    QPointer<Button> button(rightButton_);
    ZODOdevImageDownloader::downloader().POST(
        ServerAddresses::gateway() + text(kPictureFunctionId), parameters,
        [button](const QImage& image) {
            if (button && !image.isNull()) {
                button->setBackgroundImage(platform::Image(image));
            }
        },
        [](const NetError&) {});
}

// ---- The SMS send's outcome ----

void CheckUserViewController::didFinishDAO(QVBaseDAO& dao,
                                           const std::optional<QVariantMap>& /*userInfo*/) {
    if (&dao != &smsMsgDao_) {
        return;
    }
    centreHud();
    platform::ProgressHud::showSuccessWithStatus(text(kSmsSentText));
}

void CheckUserViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != &smsMsgDao_) {
        return;
    }
    centreHud();
    // The dictionary's code is compared as text, so the numeric constant is converted first.
    if (userInfo.value(text(SmsMsgDao::kErrCodeKey)).toString() ==
        QString::number(NetError::kConnectionFailure)) {
        platform::ProgressHud::showErrorWithStatus(
            platform::localizedString(text(kConnectionFailureKey)));
        return;
    }
    const QString msgCode = userInfo.value(text(SmsMsgDao::kMsgCodeKey)).toString();
    QString message;
    // Two message codes have a dialog of their own; with any other code the method returns without
    // one.
    if (msgCode == text(kSmsAlreadySentCode)) {
        message = text(kSmsAlreadySentText);
    } else if (msgCode == text(kSmsFailedCode)) {
        message = text(kSmsFailedText);
    } else {
        return;
    }
    // The dialog belongs to this pointer until show() gives it a superview. If it gets none, it is
    // deleted on return.
    std::unique_ptr<QVOptionalToastView> toast(QVBaseToastView::toastViewOptionWithTitle(
        text(kDialogTitle), message, QVToastButtonItem{text(kDialogButton), {}}, std::nullopt));
    toast->show();
    // A shown dialog belongs to its window.
    if (toast->superview()) {
        toast.release();
    }
}

// ---- Submitting ----

void CheckUserViewController::comfirmLoginAccount() {
    centreHud();
    endEditingInKeyWindow();
    // The code is kept and sent as typed; trimming serves just the test for blanks below.
    verifyCode_ = tf_code_ ? tf_code_->text() : QString();
    if (verifyCode_.trimmed().isEmpty()) {
        platform::ProgressHud::showErrorWithStatus(text(kEmptyCodeText));
        return;
    }
    // The two kinds of code go into different fields of the user: a picture code becomes the auth
    // code, an SMS code the encrypt key.
    if (checkType_ == kPictureCheck) {
        loginUser_->setAuthCode(verifyCode_);
    } else {
        loginUser_->setEncryptKey(verifyCode_);
    }
    // The screen may be gone when the login answers; the QPointer is then null and the reply is
    // dropped.
    QPointer<CheckUserViewController> self(this);
    UserManager::sharedUserManager().loginWithUser(
        *loginUser_, [self](const QVariantMap& reply, const NetError& error) {
            if (self) {
                self->loginFinished(reply, error);
            }
        });
}

void CheckUserViewController::loginFinished(const QVariantMap& reply, const NetError& error) {
    const QVariant code =
        ObjectForKeyReturnNil::objectForKeyDefaultZero(reply, text(kReplyCodeKey));
    // Success takes three things: a reply with content, no error, and a code that reads as 0. An
    // empty reply without an error therefore ends in the last branch below.
    if (!reply.isEmpty() && error.isNull() && code.toString().toLongLong() == 0) {
        platform::ProgressHud::showSuccessWithStatus(text(kLoginSucceededText));
        dismissViewControllerAnimated(true);
        return;
    }
    // The numbers 42 and 43 have their meaning just for errors where isQVEAPIError() holds; the
    // same number from another source falls through to the error's own description.
    if (error.isQVEAPIError() && error.code == kWrongCodeError) {
        platform::ProgressHud::showErrorWithStatus(text(kWrongCodeText));
    } else if (error.isQVEAPIError() && error.code == kExpiredCodeError) {
        platform::ProgressHud::showErrorWithStatus(text(kExpiredCodeText));
        // The next tick ends the countdown, so a new code can be asked for at once.
        timeout_ = -1;
    } else {
        platform::ProgressHud::showErrorWithStatus(error.localizedDescription);
    }
}

void CheckUserViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}
