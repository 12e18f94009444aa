/*
 * Lays out two tagged buttons under a thin line and passes their taps to a delegate. Both buttons
 * share one click handler, which tells them apart by tag.
 */
#include "src/ui/QVKeyboardToolbar.h"

#include "src/ui/ToastStyle.h"

namespace {

constexpr qreal kLineHeight = 0.5;

} // namespace

QVKeyboardToolbar::QVKeyboardToolbar(const QRectF& frame)
    : ImageView(frame) {
    setUserInteractionEnabled(true);
    setBackgroundColor(toaststyle::hex(kBackgroundColor));
    const qreal w = frame.width();
    const qreal h = frame.height();
    auto* line = new platform::View(QRectF(0, 0, w, kLineHeight));
    line->setBackgroundColor(toaststyle::hex(kLineColor));
    line->setAutoresizingMask(FlexibleWidth);
    addSubview(line);

    // Centres the buttons vertically and places them from the frame's size at construction. In a
    // 320 x 44 frame, top is 1, the left button starts at x 7 and the right one at 320 - 42 - 7 =
    // 271.
    const qreal top = (h - kButtonSide) / 2;
    platform::Button* cancel =
        buttonWithTitle(QString::fromUtf8(kCancelTitle),
                        QRectF(kButtonMargin, top, kButtonSide, kButtonSide), kCancelColor);
    // The tag is what the delegate receives as atIndex, so 0 and 1 must stay matched to cancel and
    // done.
    cancel->setTag(0);
    leftButton_ = cancel;
    platform::Button* done = buttonWithTitle(
        QString::fromUtf8(kDoneTitle),
        QRectF(w - kButtonSide - kButtonMargin, top, kButtonSide, kButtonSide), kDoneColor);
    done->setTag(1);
    rightButton_ = done;
    addSubview(cancel);
    addSubview(done);
}

QVKeyboardToolbar* QVKeyboardToolbar::toolbarWithFrame(const QRectF& frame) {
    return new QVKeyboardToolbar(frame);
}

QVKeyboardToolbar* QVKeyboardToolbar::toolbarWithFrame(const QRectF& frame,
                                                       const QString& leftButtonTitle,
                                                       const QString& rightButtonTitle) {
    auto* toolbar = toolbarWithFrame(frame);
    toolbar->leftButton_->setTitle(leftButtonTitle);
    toolbar->rightButton_->setTitle(rightButtonTitle);
    return toolbar;
}

platform::Button* QVKeyboardToolbar::buttonWithTitle(const QString& title, const QRectF& frame,
                                                     const char* titleColor) {
    // The button comes back wired to clickButton() but without a tag or a superview; the caller
    // adds both.
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setBackgroundColor(Qt::transparent);
    button->titleLabel()->setFont(platform::systemFont(kFontSize));
    button->setTitleColor(toaststyle::hex(titleColor));
    button->setTitleColor(Qt::darkGray, platform::Control::StateHighlighted);
    button->setTitle(title);
    button->addTarget(this, &QVKeyboardToolbar::clickButton, platform::Control::TouchUpInside);
    return button;
}

void QVKeyboardToolbar::clickButton(platform::Button* button) {
    // With no delegate set, taps are ignored. The pointer is a plain one, so a delegate that is
    // destroyed before the toolbar must first be unset with setDelegate(nullptr).
    if (delegate_ && button) {
        delegate_->QVKeyboardToolbarClickedButton(this, button, button->tag());
    }
}
