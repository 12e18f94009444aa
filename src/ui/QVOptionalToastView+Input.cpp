// The input kinds of the option dialog: the verification code (2), the password (8) and the
// legal name with the identity number (9). They hand the typed text to the delegate and stay
// open until their owner dismisses them.

#include "platform/core/NotificationCenter.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Screen.h"
#include "platform/views/SwipeGestureRecognizer.h"
#include "platform/views/TextView.h"
#include "src/ui/CustomTextField.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/ToastStyle.h"

#include <QtGui/QTextCharFormat>

using namespace toaststyle;
using platform::TextField;

namespace {

// Builds three input layouts and carries what is typed in them to the delegate. A setup method
// creates its fields through makeInputField, which makes the dialog their delegate, so edits,
// clearing and Return come back to the text-field methods, where type_ selects the reaction.
// didTapConfirmButtonWithText then passes the text on or shows a tip. inputField_, tipLabel_ and
// canTapBtn_ are filled during layout and serve a different purpose in different kinds, so the
// updating methods check them for null. Once observeKeyboard has run, keyboard notifications move
// the box up and back.
constexpr char kEmptyPasswordTip[] = "密码不能为空，请输入密码";
constexpr char kEmptyCodeTip[] = "验证码不能为空，请输入验证码";
constexpr char kForgetPasswordTitle[] = "忘记密码";
constexpr char kForgetPasswordImage[] = "QVToastView.bundle/toast_wenhao@2x.png";
constexpr char kNameLabel[] = "姓名";
constexpr char kIdNumberLabel[] = "身份证号";
constexpr char kRealnameTipColor[] = "#f15353";
constexpr qreal kFieldHeight = 43;
// Only kind 9 uses this height and the lift below: in an application frame at most 480 high its
// box goes 18 higher than the keyboard alone would push it.
constexpr qreal kSmallFrameHeight = 480;
constexpr qreal kSmallFrameLift = 18;

// p of the input layouts: 18 when the message has text.
qreal messagePad(bool hasMessage) {
    // The message view grows by p and starts p / 2 higher, and the field under it is pulled up by
    // p / 2 again, so the padding adds nothing to the distance. With p = 18 the view ends 9 lower
    // and the field takes those 9 back.
    return hasMessage ? 18 : 0;
}

platform::TextView* addMessage(platform::View* box, const QRectF& frame, qreal fontSize,
                               platform::TextAlignment alignment) {
    auto* message = new platform::TextView(frame);
    // Without this a tap on the message would let the user type into it.
    message->setEditable(false);
    message->setFont(platform::systemFont(fontSize));
    message->setTextColor(hex(kMessageColor));
    message->setBackgroundColor(Qt::transparent);
    message->setTextAlignment(alignment);
    box->addSubview(message);
    return message;
}

// The label has the height of a field and gets the y of its field, so the two share one row. It
// starts at 12; the widths 60 and 70 end at 72 and 82, just before the fields at 83.
platform::Label* addSideLabel(platform::View* box, const char* text, qreal y, qreal width) {
    auto* label = new platform::Label(QRectF(12, y, width, kFieldHeight));
    label->setFont(platform::systemFont(16));
    label->setTextColor(hex(kTitleColor));
    label->setText(QString::fromUtf8(text));
    box->addSubview(label);
    return label;
}

} // namespace

// The height of `frame` is ignored: the field is kFieldHeight high, which is why callers pass 0
// and then read the real frame back for the views below it. `inset` becomes the width of an empty
// left view that keeps the text off the border.
CustomTextField* QVOptionalToastView::makeInputField(const QRectF& frame, qreal inset,
                                                     const QColor& textColor,
                                                     TextField::ReturnKeyType returnKey) {
    auto* field = new CustomTextField(QRectF(frame.x(), frame.y(), frame.width(), kFieldHeight));
    field->setBorderWidth(0.5);
    field->setBorderColor(hex(kFieldBorderColor));
    field->setCornerRadius(3);
    field->setBackgroundColor(Qt::white);
    field->setFont(platform::systemFont(15));
    field->setPlaceholder(placeHolder_);
    field->setKeyboardType(TextField::KeyboardType::Default);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setLeftView(new platform::View(QRectF(0, 0, inset, kFieldHeight)));
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setTextColor(textColor);
    field->setReturnKeyType(returnKey);
    // Typing, clearing and Return reach this class only through this line; without it the done
    // button of kinds 8 and 9 would stay disabled.
    field->setDelegate(this);
    contentView_->addSubview(field);
    return field;
}

// `left` selects the look of kind 9, whose tips start at the left under their own field; the other
// kinds centre the tip and use plain red.
platform::Label* QVOptionalToastView::makeTipLabel(const QRectF& frame, bool left) {
    auto* tip = new platform::Label(frame);
    tip->setFont(platform::systemFont(13));
    tip->setBackgroundColor(Qt::transparent);
    if (left) {
        tip->setTextColor(hex(kRealnameTipColor));
        tip->setTextAlignment(platform::TextAlignment::Left);
    } else {
        tip->setTextColor(Qt::red);
        tip->setTextAlignment(platform::TextAlignment::Center);
    }
    contentView_->addSubview(tip);
    return tip;
}

// The name field has no member of its own and is found by its tag. Only setupRealname sets that
// tag, so the result is null in kinds 2 and 8, and callers have to allow for that.
platform::TextField* QVOptionalToastView::nameField() const {
    return contentView_ ? dynamic_cast<TextField*>(contentView_->viewWithTag(kNameFieldTag))
                        : nullptr;
}

// ---- Layouts ----

void QVOptionalToastView::setupVerifyCode() {
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    placeTitle(platform::systemFont(17), 29);
    // Read after placeTitle, because everything below hangs on where the title ends. Leaving `up`
    // aside, the field spans titleBottom + 22.5 to + 65.5, the buttons start at + 110 and the box
    // ends at + 166.
    const qreal titleBottom = titleLabel_->frame().bottom();
    setBoxHeight(titleBottom + 166);

    inputField_ = makeInputField(QRectF(12, up(titleBottom + 22.5), 158, 0), 7, Qt::black,
                                 TextField::ReturnKeyType::Done);
    const QRectF field = inputField_->frame();

    canTapBtn_ = new platform::Button(platform::Button::Type::Custom,
                                      QRectF(field.right() + 10, field.y(), 80, 41));
    // The grey shows until the owner delivers the captcha through updateVerifyToastCodeImg; a tap
    // on the picture asks for another one.
    canTapBtn_->setBackgroundColor(QColor(211, 211, 211));
    canTapBtn_->addTarget(this, &QVOptionalToastView::changeCaptcha,
                          platform::Control::TouchUpInside);
    contentView_->addSubview(canTapBtn_);

    tipLabel_ = makeTipLabel(QRectF(field.x(), canTapBtn_->frame().bottom(), 246, 20), false);
    addSeparator(QRectF(12, field.bottom() + 28, 248, 1));
    placeBothButtons(field.bottom() + 44.5, 12, 143, 117);
}

void QVOptionalToastView::setupPassword() {
    // Gives the user a way to put the keyboard away without confirming; swipDown does the work.
    auto* swipe = new platform::SwipeGestureRecognizer(this);
    swipe->setDirection(platform::SwipeGestureRecognizer::Down);
    swipe->addTarget(this, &QVOptionalToastView::swipDown);
    addGestureRecognizer(swipe);

    titleLabel_->setTextColor(hex(kTitleColor));
    placeTitle(platform::systemFont(20), 23);
    const qreal p = messagePad(!subTitle_.isEmpty());
    const QFont messageFont = platform::systemFont(15);
    const qreal h = heightForString(subTitle_, messageFont, 252);
    // The text counts for at most 50: a message 36 high gives a view of 18 + 36 = 54, one 80 high
    // gives 18 + 50 = 68, so a long message cannot push the field further down.
    subTitleLabel_ = addMessage(contentView_,
                                QRectF(10, up(titleLabel_->frame().bottom() + 21) - p / 2 - 3, 252,
                                       p + std::min<qreal>(50, h)),
                                15, platform::TextAlignment::Left);
    subTitleLabel_->setText(subTitle_);

    inputField_ =
        makeInputField(QRectF(16, up(subTitleLabel_->frame().bottom() + 16.5) - p / 2 - 2, 240, 0),
                       7, hex(kMessageColor), TextField::ReturnKeyType::Done);
    inputField_->setSecureTextEntry(true);
    const QRectF field = inputField_->frame();

    // In this kind canTapBtn_ is the link for a forgotten password, not a captcha. It begins 16
    // below the field because the tip takes the first 15, and it ends at 29, clear of the buttons
    // at 43.
    canTapBtn_ = new platform::Button(platform::Button::Type::Custom,
                                      QRectF(field.right() - 69, field.bottom() + 16, 67, 13));
    canTapBtn_->setImage(image(kForgetPasswordImage, 2));
    canTapBtn_->setTitle(QString::fromUtf8(kForgetPasswordTitle));
    canTapBtn_->titleLabel()->setFont(platform::systemFont(13));
    canTapBtn_->setTitleColor(hex(kMessageColor));
    canTapBtn_->setTitleColor(Qt::darkGray, platform::Control::StateHighlighted);
    canTapBtn_->setTitleEdgeInsets(platform::EdgeInsets(0, -9, 0, 0));
    canTapBtn_->setImageEdgeInsets(platform::EdgeInsets(0.5, -1, 0.5, 56));
    canTapBtn_->setBackgroundColor(Qt::transparent);
    canTapBtn_->addTarget(this, &QVOptionalToastView::forgetPassword,
                          platform::Control::TouchUpInside);
    contentView_->addSubview(canTapBtn_);

    tipLabel_ = makeTipLabel(QRectF(field.x(), field.bottom(), 240, 15), false);
    placeBothButtons(field.bottom() + 43, 16, 143, 113);
    // Nothing has been typed yet. textFieldShouldChangeCharactersInRange enables the button with
    // the first character.
    doneButton_->setEnabled(false);
    setBoxHeight(field.bottom() + 100);
}

void QVOptionalToastView::setupRealname() {
    auto* swipe = new platform::SwipeGestureRecognizer(this);
    swipe->setDirection(platform::SwipeGestureRecognizer::Down);
    swipe->addTarget(this, &QVOptionalToastView::swipDown);
    addGestureRecognizer(swipe);

    titleLabel_->setTextColor(hex(kTitleColor));
    placeTitle(platform::systemFont(17), 14);
    const qreal p = messagePad(!subAttributedTitle_.isEmpty());
    const qreal h = heightForString(subAttributedTitle_.text, platform::systemFont(14), 252);
    // Same padding as in setupPassword, but the text counts for at most 30 here, since two fields
    // and the small print still have to follow.
    subTitleLabel_ = addMessage(
        contentView_,
        QRectF(10, up(titleLabel_->frame().bottom()) + 6 - p / 2, 252, p + std::min<qreal>(30, h)),
        14, platform::TextAlignment::Center);
    // Has to come after subTitleLabel_ is set, because this call also puts the text into the view.
    updateRealnameVerifyToastSubtitle(subAttributedTitle_);

    auto* name =
        makeInputField(QRectF(83, up(subTitleLabel_->frame().bottom() + 12) - p / 2, 177, 0), 12,
                       hex(kMessageColor), TextField::ReturnKeyType::Next);
    // nameField and the Return handling recognise the name field by this tag alone.
    name->setTag(kNameFieldTag);
    nameTipLabel_ = makeTipLabel(QRectF(83, name->frame().bottom(), 179, 24), true);
    addSideLabel(contentView_, kNameLabel, name->frame().y(), 60);

    // inputField_ is the identity number in this kind. The field starts 24 below the name field,
    // exactly the height of the name's tip, so a tip can appear without moving anything.
    inputField_ = makeInputField(QRectF(83, up(name->frame().bottom() + 24), 177, 0), 12,
                                 hex(kMessageColor), TextField::ReturnKeyType::Done);
    const QRectF field = inputField_->frame();
    tipLabel_ = makeTipLabel(QRectF(83, field.bottom(), 179, 24), true);
    addSideLabel(contentView_, kIdNumberLabel, field.y(), 70);

    const auto* line = addSeparator(QRectF(13, field.bottom() + 27, 246, 1));
    const QFont smallFont = platform::systemFont(10);
    auto* smallPrint = new platform::Label(
        QRectF(10, line->frame().y() + 6, 252, heightForString(detailText_, smallFont, 252)));
    smallPrint->setNumberOfLines(0);
    smallPrint->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    smallPrint->setTextColor(hex(kMessageColor));
    smallPrint->setTextAlignment(platform::TextAlignment::Center);
    smallPrint->setFont(smallFont);
    smallPrint->setText(detailText_);
    contentView_->addSubview(smallPrint);

    // The small print has a variable height, so buttons and box are placed from the bottom of what
    // precedes them: first the buttons 11 below the text, then the box 15 below the done button.
    placeBothButtons(smallPrint->frame().bottom() + 11, 13, 143, 116);
    doneButton_->setEnabled(false);
    setBoxHeight(doneButton_->frame().bottom() + 15);
}

// ---- For the owner ----

void QVOptionalToastView::updateVerifyToastTip(const QString& tip) {
    if (tipLabel_) {
        tipLabel_->setText(tip);
    }
}

void QVOptionalToastView::updateVerifyToastCodeImg(const platform::Image& captcha) {
    if (canTapBtn_) {
        canTapBtn_->setBackgroundImage(captcha);
    }
}

// Also empties the field, so the next code starts from nothing; the password counterpart only
// gives up the focus and keeps the text.
void QVOptionalToastView::resignVerifyToastTextField() {
    if (inputField_) {
        inputField_->resignFirstResponder();
        inputField_->setText(QString());
    }
}

void QVOptionalToastView::shakeVerifyToastTextField() {
    shakeTextField(inputField_);
}

void QVOptionalToastView::updatePasswordToastTip(const QString& tip) {
    updateVerifyToastTip(tip);
}

void QVOptionalToastView::updatePasswordToastSubtitle(const QString& subtitle,
                                                      const QColor& color) {
    if (subTitleLabel_) {
        subTitleLabel_->setText(subtitle);
        subTitleLabel_->setTextColor(color);
    }
}

void QVOptionalToastView::resignPasswordToastTextField() {
    if (inputField_) {
        inputField_->resignFirstResponder();
    }
}

void QVOptionalToastView::shakePasswordToastTextField() {
    shakeTextField(inputField_);
}

void QVOptionalToastView::updateRealnameVerifyToastNameTip(const QString& tip) {
    if (nameTipLabel_) {
        nameTipLabel_->setText(tip);
    }
}

void QVOptionalToastView::updateRealnameVerifyToastIDNumTip(const QString& tip) {
    updateVerifyToastTip(tip);
}

void QVOptionalToastView::updateRealnameVerifyToastSubtitle(const platform::StyledText& subtitle) {
    // The whole text is centred in the system font of 14; the text view shows its characters.
    platform::StyledText styled = subtitle;
    // `subtitle` may be subAttributedTitle_ itself, as in setupRealname, so the changes go into a
    // copy that is assigned back afterwards.
    styled.alignment = platform::TextAlignment::Center;
    QTextCharFormat font;
    font.setFont(platform::systemFont(14));
    styled.addFormat(0, int(styled.text.size()), font);
    // Stored even when there is no label yet, so a text given before the layout is picked up by
    // setupRealname.
    subAttributedTitle_ = styled;
    if (subTitleLabel_) {
        subTitleLabel_->setTextAlignment(platform::TextAlignment::Center);
        subTitleLabel_->setFont(platform::systemFont(14));
        subTitleLabel_->setText(styled.text);
    }
}

// Either field may hold the focus, so both are asked to give it up.
void QVOptionalToastView::resignRealnameVerifyToastTextField() {
    if (TextField* name = nameField()) {
        name->resignFirstResponder();
    }
    if (inputField_) {
        inputField_->resignFirstResponder();
    }
}

// ---- Confirming, captcha, forgotten password ----

void QVOptionalToastView::didTapConfirmButtonWithText(const QString& text) {
    // An empty password or code stops here with a tip and the delegate hears nothing. Kind 9 skips
    // the check and leaves judging both values to the delegate.
    if (type_ != 9 && !utilIsValidString(QVariant(text))) {
        updateVerifyToastTip(QString::fromUtf8(type_ == 8 ? kEmptyPasswordTip : kEmptyCodeTip));
        return;
    }
    // `text` is not used for this kind: both values are read from their fields, and a field that
    // does not exist counts as an empty string.
    if (type_ == 9) {
        const TextField* name = nameField();
        const QString nameText = name ? name->text() : QString();
        const QString idNumber = inputField_ ? inputField_->text() : QString();
        tellDelegate([&](QVOptionalToastViewDelegate& d) {
            d.toastViewDidFinishWithName(this, nameText, idNumber);
        });
    } else if (type_ == 8) {
        tellDelegate(
            [&](QVOptionalToastViewDelegate& d) { d.toastViewDidFinishWithPassword(this, text); });
    } else {
        tellDelegate([&](QVOptionalToastViewDelegate& d) { d.verifyWithInputCode(text); });
    }
}

void QVOptionalToastView::changeCaptcha() {
    tellDelegate([](QVOptionalToastViewDelegate& d) { d.changeVerifyCodeImageInToastView(); });
}

void QVOptionalToastView::forgetPassword() {
    // The delegate may delete the dialog while it handles the call, so the pointer is checked
    // before the dialog is touched again.
    QPointer<QVOptionalToastView> self(this);
    tellDelegate([](QVOptionalToastViewDelegate& d) { d.clickedForgetPasswordButton(); });
    if (self) {
        dismissToastAnimation(false);
    }
}

void QVOptionalToastView::shakeTextField(TextField* field) {
    if (field == nullptr) {
        return;
    }
    // The red border outlasts the shake; the next edit or clearing puts the normal colour back.
    field->setBorderColor(Qt::red);
    const QPointF start = field->position();
    auto shake = platform::LayerAnimation::keyframe(QStringLiteral("position"));
    // One round goes 5 to the left, back, 5 to the right and back. It begins and ends at `start`,
    // so the field does not jump between the rounds or at the end; three rounds of 0.12 take 0.36
    // seconds.
    shake.values = {start, start - QPointF(5, 0), start, start + QPointF(5, 0), start};
    shake.duration = 0.12;
    shake.repeatCount = 3;
    field->addAnimation(shake, QStringLiteral("shake"));
}

void QVOptionalToastView::swipDown(platform::GestureRecognizer* recognizer) {
    Q_UNUSED(recognizer);
    if (TextField* name = nameField()) {
        name->resignFirstResponder();
    }
    if (inputField_) {
        inputField_->resignFirstResponder();
    }
}

// ---- Text-field delegate ----

bool QVOptionalToastView::textFieldShouldChangeCharactersInRange(TextField* textField,
                                                                 const platform::TextRange& range,
                                                                 const QString& replacement) {
    textField->setBorderColor(hex(kFieldBorderColor));
    // This runs before the edit is applied, so the field still holds its old text and the outcome
    // is worked out from the edit. Deleting the only character gives location 0 and an empty
    // replacement, hence false; typing "a" into an empty field gives true.
    const bool adds = range.location > 0 || !replacement.isEmpty();
    if (type_ == 8) {
        doneButton_->setEnabled(adds);
    } else if (type_ == 9) {
        // Kind 9 needs text in both fields. The other field is not being changed, so its hasText
        // can be relied on.
        const TextField* other = textField == inputField_ ? nameField() : inputField_.data();
        doneButton_->setEnabled(adds && other != nullptr && other->hasText());
    } else if (type_ == 2) {
        tellDelegate([](QVOptionalToastViewDelegate& d) { d.inputViewHasCharacter(true); });
    }
    return true;
}

bool QVOptionalToastView::textFieldShouldClear(TextField* textField) {
    textField->setBorderColor(hex(kFieldBorderColor));
    // The field is about to become empty, which is enough to block confirming in both kinds,
    // whatever the other field of kind 9 holds.
    if (type_ == 8 || type_ == 9) {
        doneButton_->setEnabled(false);
    }
    return true;
}

bool QVOptionalToastView::textFieldShouldReturn(TextField* textField) {
    // Return moves from the name to the identity number. In kind 8 it only closes the keyboard, so
    // the password still needs the button; the code and the identity number are confirmed at once.
    if (type_ == 9 && textField->tag() == kNameFieldTag) {
        if (inputField_) {
            inputField_->becomeFirstResponder();
        }
    } else if (type_ == 8) {
        textField->resignFirstResponder();
    } else {
        didTapConfirmButtonWithText(textField->text());
    }
    return true;
}

// ---- Keyboard ----

void QVOptionalToastView::observeKeyboard() {
    // A second registration would make every keyboard notification run its handler twice.
    if (observingKeyboard_) {
        return;
    }
    observingKeyboard_ = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(platform::KeyboardEvents::kWillShowNotification), nullptr,
        [this](const platform::Notification& n) { keyboardWillShow(n); }, this);
    center.addObserver(
        QString::fromLatin1(platform::KeyboardEvents::kWillHideNotification), nullptr,
        [this](const platform::Notification& n) { keyboardWillHide(n); }, this);
}

void QVOptionalToastView::keyboardWillShow(const platform::Notification& notification) {
    const QRectF keyboard =
        notification.userInfo.value(platform::KeyboardEvents::kFrameEndUserInfoKey).toRectF();
    const double duration =
        notification.userInfo.value(platform::KeyboardEvents::kAnimationDurationUserInfoKey)
            .toDouble();
    const int curve =
        notification.userInfo.value(platform::KeyboardEvents::kAnimationCurveUserInfoKey).toInt();
    const QRectF frame = platform::Screen::mainScreen().applicationFrame();
    // Half the keyboard's height centres the box in the space left above it: a keyboard 216 high
    // moves it up by 108, or by 126 with the extra lift of kind 9.
    QPointF centre = applicationCentre() - QPointF(0, keyboard.height() / 2);
    if (type_ == 9 && frame.height() <= kSmallFrameHeight) {
        centre.ry() -= kSmallFrameLift;
    }
    const QPointF target = convertPointFromView(centre, nullptr);
    // The closure holds a guarded pointer instead of `this`, so it does nothing if the box is gone
    // by the time it runs.
    QPointer<platform::ImageView> box(contentView_);
    // Duration and curve come from the notification, so box and keyboard move together. The
    // options keep the curve from bit 16 upwards, hence the shift: curve 7 becomes 458752.
    platform::View::animate(
        duration, 0, platform::AnimationOptions(platform::AnimationOptions::Bits(curve) << 16),
        [box, target] {
            if (box) {
                box->setCenter(target);
            }
        });
}

void QVOptionalToastView::keyboardWillHide(const platform::Notification& notification) {
    Q_UNUSED(notification);
    moveToCenter();
}

void QVOptionalToastView::moveToCenter() {
    // The new centre has to be set between begin and commit, or the box would jump back instead of
    // gliding.
    platform::View::beginAnimations();
    contentView_->setCenter(convertPointFromView(applicationCentre(), nullptr));
    platform::View::commitAnimations();
}
