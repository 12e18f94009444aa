/*
 * Builds, shows and dismisses a dialog box inside a dimmed view that covers the host window, with
 * the layout chosen by the number in type_. The constructor makes the shared parts (box, title,
 * two buttons) with no final positions, setupUI() then sizes them for the kind, and
 * showOptionToast() adds the view to a window and animates it in. Layout reads the stored titles,
 * message and custom view, so these have to be in place before setupUI() runs. Button taps go to
 * the delegate first and then to dismissToastAnimation(), which ends in postDismissCleanup()
 * whether or not it animates. Kind 12 is a menu that grows from its arrow, closes on touches
 * outside it and takes its own path through most of these steps.
 */
#include "src/ui/QVOptionalToastView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/TextView.h"
#include "platform/views/Window.h"
#include "src/ui/CustomTextField.h"
#include "src/ui/ToastStyle.h"

#include <algorithm>
#include <typeinfo>

using namespace toaststyle;
using platform::Button;
using platform::View;

namespace {

constexpr char kWhiteBackground[] = "QVToastView.bundle/toast_white_bg@2x.png";
constexpr char kCancelImage[] = "QVToastView.bundle/toast_scancel@2x.png";
constexpr char kCancelHighlightedImage[] = "QVToastView.bundle/toast_scancel_h@2x.png";
constexpr char kDoneImage[] = "QVToastView.bundle/toast_sdone@2x.png";
constexpr char kDoneHighlightedImage[] = "QVToastView.bundle/toast_sdone_h@2x.png";
constexpr char kDisabledImage[] = "QVToastView.bundle/toast_sdone_dis@2x.png";
constexpr char kDisabledTitleColor[] = "#bfbfbf";
constexpr qreal kTitleX = 16;
constexpr qreal kButtonHeight = 40;
// Upper limit for measured text, so a very long string cannot produce a box of unbounded height.
constexpr qreal kMaxStringHeight = 1000;
constexpr qreal kMenuCornerWidth = 75;

// The button pictures are drawn for 3x on the 736-point-high phone only.
qreal buttonImageScale(bool atLeast) {
    // With false the height must be exactly 736 to give 3, with true 736 or more is enough. An
    // 812-point screen therefore gives 2 for false and 3 for true, while a 667-point screen gives
    // 2 for both.
    const qreal height = platform::Screen::mainScreen().bounds().height();
    return (atLeast ? height >= 736 : height == 736) ? 3 : 2;
}

platform::Window* firstWindow() {
    const auto windows = platform::Application::shared().windows();
    return windows.empty() ? nullptr : windows.front();
}

// Falls back from the key window to the first window and then to the screen, so the dialog can be
// constructed before any window exists and still gets a usable frame.
QRectF hostBounds() {
    if (platform::Window* key = platform::Application::shared().keyWindow()) {
        return key->bounds();
    }
    if (platform::Window* first = firstWindow()) {
        return first->bounds();
    }
    return platform::Screen::mainScreen().bounds();
}

Button* makeButton(View* box, const char* normal, const char* highlighted, qreal scale,
                   const QColor& titleColor) {
    auto* button = new Button(Button::Type::Custom);
    // The caps of 10 keep the rounded edge of the picture unstretched while the middle grows to
    // whatever width the layout gives the button.
    button->setBackgroundImage(image(normal, scale).stretchableImage(10, 10));
    button->setBackgroundImage(image(highlighted, scale).stretchableImage(10, 10),
                               platform::Control::StateHighlighted);
    button->titleLabel()->setFont(platform::systemFont(15));
    button->setTitleColor(titleColor);
    box->addSubview(button);
    return button;
}

} // namespace

QVOptionalToastView::QVOptionalToastView(QVOptionalToastViewDelegate* delegate) {
    // 1. The dimmed full-window view and its background tap.
    setFrame(hostBounds());
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, kDimAlpha));
    auto* backgroundTap = new platform::TapGestureRecognizer(this);
    backgroundTap->addTarget(this, &QVOptionalToastView::clickedBackground);
    addGestureRecognizer(backgroundTap);

    // 2. The box; its own tap absorbs taps inside it so they never count as background taps.
    contentView_ = new platform::ImageView();
    contentView_->setUserInteractionEnabled(true);
    contentView_->setImage(image(kWhiteBackground, 2).stretchableImage(6, 6));
    auto* boxTap = new platform::TapGestureRecognizer(contentView_);
    // Touches must still reach the views inside the box, such as the two buttons, although this
    // recognizer sees them too.
    boxTap->setCancelsTouchesInView(false);
    contentView_->addGestureRecognizer(boxTap);

    // 3. The title.
    titleLabel_ = new platform::Label();
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    titleLabel_->setBackgroundColor(Qt::transparent);
    titleLabel_->setTextColor(hex(kTitleColor));
    titleLabel_->setFont(platform::systemFont(17));
    contentView_->addSubview(titleLabel_);

    // 4. The two buttons, with zero frames until the kind places them.
    const qreal scale = buttonImageScale(false);
    cacelButton_ =
        makeButton(contentView_, kCancelImage, kCancelHighlightedImage, scale, hex(kTitleColor));
    cacelButton_->addTarget(this, &QVOptionalToastView::cancel, platform::Control::TouchUpInside);
    doneButton_ = makeButton(contentView_, kDoneImage, kDoneHighlightedImage, scale, Qt::white);
    doneButton_->addTarget(this, &QVOptionalToastView::done, platform::Control::TouchUpInside);
    addSubview(contentView_);

    // 5. The delegate and the type it has now, for the guard.
    setDelegate(delegate);
    if (delegate != nullptr) {
        // The null check matters because typeid on a dereferenced null pointer of a polymorphic
        // type throws. While no type is recorded, guardedDelegate() returns null.
        originalDelegateClass_ = std::type_index(typeid(*delegate));
    }
    useDismissAnimation_ = true;
    // The callback captures this directly; this is also passed as the owner, the same key that
    // removeObserver() is given in dismissToastAnimation().
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::Application::kDidChangeStatusBarFrameNotification), nullptr,
        [this](const platform::Notification&) { statusBarFrameChange(); }, this);
}

QVOptionalToastView::~QVOptionalToastView() {
    // The fields and the table outlive this part of the dialog while its views are torn down.
    if (inputField_) {
        // Clearing the back pointers keeps a field or the table from calling into an object that
        // is already partly destroyed.
        inputField_->setDelegate(nullptr);
    }
    if (platform::TextField* name = nameField()) {
        name->setDelegate(nullptr);
    }
    if (itemTableView_) {
        itemTableView_->setDataSource(nullptr);
        itemTableView_->setDelegate(nullptr);
    }
}

// Returns the delegate only while its dynamic type equals the recorded one. No delegate, no
// recorded type and a different type all give null, so a caller needs just one check. The null
// test has to come first, since typeid needs a live object to inspect.
QVOptionalToastViewDelegate* QVOptionalToastView::guardedDelegate() const {
    QVOptionalToastViewDelegate* current = delegate_.get();
    if (current == nullptr || !originalDelegateClass_ ||
        std::type_index(typeid(*current)) != *originalDelegateClass_) {
        return nullptr;
    }
    return current;
}

// ---- Layout ----

void QVOptionalToastView::setupUI() {
    // Each kind places the title, its own content and the buttons, and sets the box size;
    // finishSetup() then fills in the texts. A number without a case gets the texts but no layout,
    // so its buttons keep their zero frames.
    switch (type_) {
    case 0:
        setupCheckList();
        break;
    case 1:
    case 3:
        setupTitleOnly();
        break;
    case 2:
        setupVerifyCode();
        break;
    case 4:
        setupSections();
        break;
    case 5:
    case 6:
        setupMessage();
        break;
    case 7:
        setupSubtitleList();
        break;
    case 8:
        setupPassword();
        break;
    case 9:
        setupRealname();
        break;
    case 10:
        setupCustomView();
        break;
    case 11:
        setupItems();
        break;
    case 12:
        setupMenu();
        return; // the menu has no title or buttons to finish
    default:
        break;
    }
    finishSetup();
}

// Measures wrapped text with a throwaway label of unlimited lines. Empty text gives 0 rather than
// the height of one blank line, which lets layouts collapse the space of a missing title or
// message. The result never exceeds kMaxStringHeight.
qreal QVOptionalToastView::heightForString(const QString& text, const QFont& font, qreal width) {
    if (text.isEmpty()) {
        return 0;
    }
    platform::Label measure;
    measure.setFont(font);
    measure.setNumberOfLines(0);
    measure.setLineBreakMode(platform::LineBreakMode::WordWrap);
    measure.setText(text);
    return std::min(kMaxStringHeight,
                    measure.sizeThatFits(QSizeF(width, kMaxStringHeight)).height());
}

// Sets only font and frame; the height is measured from title_, and the label receives its text
// later in finishSetup(). Changing title_ between the two would leave a frame that no longer fits.
void QVOptionalToastView::placeTitle(const QFont& font, qreal y) {
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(font);
    titleLabel_->setFrame(
        QRectF(kTitleX, y, kTitleWidth, heightForString(title_, font, kTitleWidth)));
}

// The line is always 1 high, whatever height the given frame has. separatorLine_ ends up pointing
// at the line added last.
platform::ImageView* QVOptionalToastView::addSeparator(const QRectF& frame) {
    auto* line = new platform::ImageView(QRectF(frame.x(), up(frame.y()), frame.width(), 1));
    line->setImage(image(kLineImage, 2));
    contentView_->addSubview(line);
    separatorLine_ = line;
    return line;
}

// Lays out the row by which titles exist. Both or neither give two buttons of width slot at left
// and right; a single one gets wholeWidth starting at whole. With 12, 143, 117, 12, 248 the pair
// covers 12 to 129 and 143 to 260, and a single button covers the same 12 to 260. The test is
// isNull(), so a title that is empty but not null still counts as present.
void QVOptionalToastView::placeButtonRow(qreal y, qreal left, qreal right, qreal slot, qreal whole,
                                         qreal wholeWidth) {
    y = up(y);
    const bool hasCancel = !cancelTitle_.isNull();
    const bool hasDone = !doneTitle_.isNull();
    if (hasCancel == hasDone) {
        placeBothButtons(y, left, right, slot);
    } else if (hasCancel) {
        cacelButton_->setFrame(QRectF(whole, y, wholeWidth, kButtonHeight));
        // The hidden button gets no width but keeps the row's y and height, because callers read
        // the bottom of doneButton_ to size the box even when only cancel is visible.
        doneButton_->setFrame(QRectF(0, y, 0, kButtonHeight));
    } else {
        cacelButton_->setFrame(QRectF(0, y, 0, kButtonHeight));
        doneButton_->setFrame(QRectF(whole, y, wholeWidth, kButtonHeight));
    }
}

void QVOptionalToastView::placeBothButtons(qreal y, qreal left, qreal right, qreal width) {
    cacelButton_->setFrame(QRectF(left, up(y), width, kButtonHeight));
    doneButton_->setFrame(QRectF(right, up(y), width, kButtonHeight));
}

void QVOptionalToastView::useLargeDoneButton() {
    doneButton_->setBackgroundImage(image(kLargeDoneImage, 2).stretchableImage(10, 10));
    doneButton_->setBackgroundImage(image(kLargeDoneHighlightedImage, 2).stretchableImage(10, 10),
                                    platform::Control::StateHighlighted);
    // Replaces the white title colour from the constructor, which belongs to the normal done
    // picture. The disabled look is set afterwards by finishSetup() and is not affected.
    doneButton_->setTitleColor(hex(kTitleColor));
}

void QVOptionalToastView::setBoxHeight(qreal height) {
    // Only the size counts here for the centred kinds: showOptionToast() moves the box to the
    // centre later.
    contentView_->setFrame(QRectF(0, 0, kBoxWidth, up(height)));
}

void QVOptionalToastView::setupTitleOnly() {
    if (type_ == 1) {
        const QFont large = platform::systemFont(17);
        // The title is tried at size 17 first. If takesLines() holds for that height, it is set
        // smaller, left-aligned and higher up; otherwise it stays large and centred.
        if (takesLines(heightForString(title_, large, kTitleWidth), large)) {
            titleLabel_->setTextAlignment(platform::TextAlignment::Left);
            placeTitle(platform::systemFont(16), 25);
        } else {
            titleLabel_->setTextAlignment(platform::TextAlignment::Center);
            placeTitle(large, 30);
        }
        const QRectF title = titleLabel_->frame();
        // Adding title.y() below the title repeats the space above it. A title at y 30 with height
        // 21 ends at 51, so the line goes to 81, the buttons to 97 and the box ends at 152,
        // leaving aside the rounding by up().
        const auto* line = addSeparator(QRectF(12, title.bottom() + title.y(), 248, 1));
        placeButtonRow(line->frame().bottom() + 15, 12, 143, 117, 12, 248);
        setBoxHeight(doneButton_->frame().bottom() + 15);
        return;
    }
    // Kind 3: the done button alone, in the large picture.
    placeTitle(platform::systemFont(17), 29);
    if (takesLines(titleLabel_->frame().height(), titleLabel_->font())) {
        titleLabel_->setTextAlignment(platform::TextAlignment::Left);
    }
    const qreal titleBottom = titleLabel_->frame().bottom();
    addSeparator(QRectF(12, titleBottom + 28, 248, 1));
    // All offsets count from the title's bottom: the line at 28, the button at 44.5 to 84.5, and
    // the box end at 100.5, which leaves 16 below the button. Changing one of them means adjusting
    // the others.
    doneButton_->setFrame(QRectF(12, up(titleBottom + 44.5), 248, kButtonHeight));
    useLargeDoneButton();
    setBoxHeight(titleBottom + 100.5);
}

void QVOptionalToastView::setupMessage() {
    placeTitle(platform::systemFont(17), 29);
    const QFont font = platform::systemFont(14);
    const qreal h = heightForString(subTitle_, font, kTitleWidth);
    // Extra room inside the text view, added to its height here and subtracted again from every
    // offset below it. For a text height of 34 the view is 54 high, and the line lands 54 + 28 -
    // 20 = 62 below its top, so 28 below the measured text. Both uses must stay in step.
    const qreal pad = subTitle_.isEmpty() ? 0 : 20;
    subTitleLabel_ = new platform::TextView(
        QRectF(10, up(titleLabel_->frame().bottom() + 7), 252, pad + std::min<qreal>(h, 200)));
    subTitleLabel_->setEditable(false);
    subTitleLabel_->setFont(font);
    subTitleLabel_->setTextColor(hex(kMessageColor));
    subTitleLabel_->setBackgroundColor(Qt::transparent);
    // Uses the full measured height, not the one capped at 200, so alignment depends on the text
    // alone.
    subTitleLabel_->setTextAlignment(takesLines(h, font) ? platform::TextAlignment::Left
                                                         : platform::TextAlignment::Center);
    subTitleLabel_->setText(subTitle_);
    subTitleLabel_->setContentOffset(QPointF(0, 0));
    contentView_->addSubview(subTitleLabel_);

    const qreal bottom = subTitleLabel_->frame().bottom();
    addSeparator(QRectF(12, bottom + 28 - pad, 248, 1));
    if (type_ == 5) {
        // Kind 5 has just the done button; cancel keeps the zero frame from the constructor and
        // stays invisible.
        doneButton_->setFrame(QRectF(12, up(bottom + 44.5 - pad), 248, kButtonHeight));
    } else {
        placeButtonRow(bottom + 44.5 - pad, 12, 143, 117, 12, 248);
    }
    setBoxHeight(bottom + 100.5 - pad);
}

void QVOptionalToastView::setupCustomView() {
    // An empty title has height 0 and starts at 1 instead of 25, so the content below moves up to
    // close the gap.
    placeTitle(platform::systemFont(20), title_.isEmpty() ? 1 : 25);
    const QFont font = platform::systemFont(15);
    const qreal h = heightForString(subTitle_, font, kTitleWidth);
    subTitleLabel_ = new platform::TextView(
        QRectF(11, up(titleLabel_->frame().bottom() + 17), 250, std::min<qreal>(h, 95)));
    subTitleLabel_->setEditable(false);
    subTitleLabel_->setFont(font);
    subTitleLabel_->setTextColor(hex(kMessageColor));
    subTitleLabel_->setBackgroundColor(Qt::transparent);
    subTitleLabel_->setTextAlignment(platform::TextAlignment::Left);
    // The message's own insets are taken back, so its text starts at the view's top.
    subTitleLabel_->setTextContainerInset(platform::EdgeInsets(0, 0, 0, 0));
    subTitleLabel_->setText(subTitle_);
    subTitleLabel_->setContentOffset(QPointF(0, 0));
    contentView_->addSubview(subTitleLabel_);

    const QRectF message = subTitleLabel_->frame();
    qreal lineY = message.bottom() + 12;
    if (customView_) {
        // Without a message its view has height 0 and the custom view starts 1 below its top. With
        // no title either, that is 1 + 0 + 17 + 1 = 19, apart from rounding.
        const qreal top = subTitle_.isEmpty() ? message.y() + 1 : up(message.bottom() + 14);
        // Reserves 160 points of screen height besides what lies above the custom view, so the
        // line and buttons still fit. On a 667-point screen with top 19 the custom view may be at
        // most 488 high.
        const qreal limit = platform::Screen::mainScreen().bounds().height() - 160 - top;
        const qreal height = std::min(customView_->frame().height(), limit);
        auto* container = new View(QRectF(17, top, 238, height));
        container->setBackgroundColor(Qt::transparent);
        container->setClipsToBounds(true);
        // The caller's view is resized to the container, so its original width is dropped and its
        // height is cut when it exceeds the limit. The container clips whatever its content draws
        // beyond that.
        customView_->setFrame(QRectF(0, 0, 238, height));
        container->addSubview(customView_);
        contentView_->addSubview(container);
        lineY = container->frame().bottom() + 16;
    }
    const auto* line = addSeparator(QRectF(13, lineY, 246, 1));
    placeButtonRow(line->frame().bottom() + 15, 13, 143, 116, 13, 246);
    setBoxHeight(doneButton_->frame().bottom() + 15);
}

// Last step for every kind except the menu. It has to follow the kind's layout, since
// useLargeDoneButton() may have swapped the pictures, and it applies the stored texts that the
// layout has already measured.
void QVOptionalToastView::finishSetup() {
    const platform::Image disabled =
        image(kDisabledImage, buttonImageScale(true)).stretchableImage(10, 10);
    for (Button* button : {cacelButton_.data(), doneButton_.data()}) {
        button->setBackgroundImage(disabled, platform::Control::StateDisabled);
        button->setTitleColor(hex(kDisabledTitleColor), platform::Control::StateDisabled);
    }
    titleLabel_->setText(title_);
    cacelButton_->setTitle(cancelTitle_);
    doneButton_->setTitle(doneTitle_);
}

// ---- Setters of the buttons ----

void QVOptionalToastView::setCancelBtnTitle(const QString& title, unsigned state) {
    // The title is stored whatever the state, and placeButtonRow() decides by it which buttons
    // appear. Calling this after setupUI() changes the text but does not lay the row out again.
    cancelTitle_ = title;
    cacelButton_->setTitle(title, state);
}

void QVOptionalToastView::setDoneBtnTitle(const QString& title, unsigned state) {
    doneTitle_ = title;
    doneButton_->setTitle(title, state);
}

void QVOptionalToastView::setCancelBtnEnabled(bool enabled) {
    cacelButton_->setEnabled(enabled);
}

void QVOptionalToastView::setDoneBtnEnabled(bool enabled) {
    doneButton_->setEnabled(enabled);
}

// ---- Showing ----

platform::Window* QVOptionalToastView::customWindow() const {
    // Nothing draws a keyboard window here, so the key window hosts every kind.
    if (platform::Window* key = platform::Application::shared().keyWindow()) {
        return key;
    }
    return firstWindow();
}

// Puts the view on top of the chosen window and animates it in. Input kinds start watching the
// keyboard first. If no window can be found the method returns without showing anything.
void QVOptionalToastView::showOptionToast() {
    platform::Window* host = nullptr;
    if (isInputKind()) {
        observeKeyboard();
        host = platform::Application::shared().keyWindow();
    } else {
        host = customWindow();
    }
    if (host == nullptr) {
        host = firstWindow();
    }
    if (host == nullptr) {
        return;
    }
    host->addSubview(this);
    host->bringSubviewToFront(this);

    if (type_ == 12) {
        contentView_->setAlpha(1);
        const QRectF frame = contentView_->frame();
        // The anchor is the point the scaling grows from: an arrowX_ of 90 in a box 120 wide gives
        // 0.75 on the top edge. Moving the anchor shifts the view, so the frame saved before is
        // set again, and both must happen before the scale is applied.
        contentView_->setAnchorPoint(QPointF(arrowX_ / frame.width(), 0));
        contentView_->setFrame(frame);
        contentView_->setTransform(QTransform::fromScale(0.01, 0.01));
        QPointer<QVOptionalToastView> self(this);
        View::animate(
            0.15,
            [self] {
                if (self) {
                    self->contentView_->setTransform(QTransform::fromScale(1.05, 1.05));
                }
            },
            [self](bool) {
                // The dialog may have been deleted while the first animation ran, so the weak
                // pointer is checked before the second one shrinks the menu from 1.05 to its real
                // size.
                if (self) {
                    View::animate(0.05, [self] {
                        if (self) {
                            self->contentView_->setTransform(QTransform());
                        }
                    });
                }
            });
        return;
    }
    // An earlier dismissal leaves the box at a tiny scale and this view at alpha 0. The transform
    // is reset before the box is centred, then the starting scale is set; the animation overshoots
    // to 1.07 and settles at 1.
    contentView_->setTransform(QTransform());
    contentView_->setCenter(convertPointFromView(applicationCentre(), nullptr));
    contentView_->setAlpha(1);
    contentView_->setTransform(QTransform::fromScale(0.01, 0.01));
    setAlpha(0);
    QPointer<QVOptionalToastView> self(this);
    View::animate(
        0.2,
        [self] {
            self->contentView_->setTransform(QTransform::fromScale(1.07, 1.07));
            self->setAlpha(1);
        },
        [self](bool) {
            if (self) {
                View::animate(0.2, [self] {
                    if (self) {
                        self->contentView_->setTransform(QTransform());
                    }
                });
            }
        });
}

// ---- Buttons, background, touches ----

void QVOptionalToastView::cancel() {
    // Set before the delegate is told, so that a dismissOptionToast() made from inside the
    // callback is ignored for kinds without input and the dismissal below is the one that runs.
    clickedCancelOrDoneBtn_ = true;
    QPointer<QVOptionalToastView> self(this);
    tellDelegate([this](QVOptionalToastViewDelegate& d) { d.didCancelInToastView(this); });
    // The delegate may delete the dialog in its callback; touching a member after that would be
    // invalid.
    if (self) {
        dismissToastAnimation(useDismissAnimation_);
    }
}

void QVOptionalToastView::done() {
    clickedCancelOrDoneBtn_ = true;
    if (isInputKind()) {
        // Input kinds only pass the text on and stay open here, because the text may still have to
        // be judged. Without an input field the text is a null string.
        didTapConfirmButtonWithText(inputField_ ? inputField_->text() : QString());
        return;
    }
    QPointer<QVOptionalToastView> self(this);
    tellDelegate([this](QVOptionalToastViewDelegate& d) { d.didFinishInToastView(this); });
    if (self) {
        dismissToastAnimation(useDismissAnimation_);
    }
}

void QVOptionalToastView::clickedBackground(platform::GestureRecognizer* recognizer) {
    // Reports the tap once, when it has ended, and does not close anything itself; closing is left
    // to the delegate.
    if (recognizer->state() == platform::GestureRecognizer::State::Ended) {
        tellDelegate(
            [this](QVOptionalToastViewDelegate& d) { d.didClickBackgroundInToastView(this); });
    }
}

void QVOptionalToastView::touchesEnded(const platform::TouchSet& touches, platform::Event* event) {
    QVBaseToastView::touchesEnded(touches, event);
    moveMenuOut(touches);
}

void QVOptionalToastView::touchesCancelled(const platform::TouchSet& touches,
                                           platform::Event* event) {
    QVBaseToastView::touchesCancelled(touches, event);
    // A touch can finish as cancelled instead of ended, so both paths run the same outside check.
    moveMenuOut(touches);
}

void QVOptionalToastView::moveMenuOut(const platform::TouchSet& touches) {
    // The other kinds ignore outside touches here, and a menu that is no longer in a window has
    // nothing left to close.
    if (type_ != 12 || superview() == nullptr) {
        return;
    }
    for (const platform::Touch* touch : touches) {
        // The position is taken in the box's own coordinates, so it can be compared with bounds()
        // directly. One touch outside is enough, and the loop stops there so that the dismissal
        // starts only once.
        if (!contentView_->bounds().contains(touch->locationInView(contentView_))) {
            dismissToastAnimation(useDismissAnimation_);
            return;
        }
    }
}

void QVOptionalToastView::statusBarFrameChange() {
    if (type_ == 12 && superview() != nullptr) {
        // The menu vanishes at once, without animation, when the status bar changes its frame; the
        // other kinds stay on screen.
        dismissToastAnimation(false);
    }
}

// ---- Dismissing ----

void QVOptionalToastView::dismissOptionToast(bool animated) {
    // After a button tap the dialog already dismisses itself, so a second request is dropped until
    // postDismissCleanup() clears the flag. Input kinds are exempt: done() sets the flag but
    // leaves them open, and they must still be closable from outside.
    if (!isInputKind() && clickedCancelOrDoneBtn_) {
        return;
    }
    dismissToastAnimation(animated);
}

void QVOptionalToastView::dismissToastAnimation(bool animated) {
    if (isInputKind()) {
        // Keyboard changes no longer matter once the dialog is leaving, and the flag is cleared
        // together with the registration so the two agree.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        observingKeyboard_ = false;
    }
    if (!animated) {
        postDismissCleanup();
        return;
    }
    // Blocks further taps during the 0.15 seconds of animation, which could otherwise call the
    // delegate again. postDismissCleanup() switches interaction back on.
    setUserInteractionEnabled(false);
    QPointer<QVOptionalToastView> self(this);
    View::animate(
        0.15,
        [self] {
            // The menu shrinks and fades just its box, towards the anchor set when it was shown,
            // while the other kinds fade the whole dimmed view along with the box.
            if (self->type_ == 12) {
                self->contentView_->setAlpha(0);
                self->contentView_->setTransform(QTransform::fromScale(0.01, 0.01));
            } else {
                self->contentView_->setTransform(QTransform::fromScale(0.001, 0.001));
                self->setAlpha(0);
            }
        },
        [self](bool) {
            if (self) {
                self->postDismissCleanup();
            }
        });
}

void QVOptionalToastView::postDismissCleanup() {
    // Restores the state a later showOptionToast() relies on: taps enabled, no button marked as
    // clicked, and an empty field with its normal border. Removal from the window comes last, so
    // no member is used after it.
    clickedCancelOrDoneBtn_ = false;
    setUserInteractionEnabled(true);
    if (inputField_) {
        inputField_->setText(QString());
        inputField_->setBorderColor(hex(kFieldBorderColor));
    }
    removeFromSuperview();
}
