/*
 * Builds a status sheet of a picture, a title and a subtitle, followed by buttons or an order
 * summary depending on the view type. statusViewWithFrame sets the type and then runs setupUI,
 * which creates the views and stacks them from the top down. Each part is placed from the bottom
 * edge of the one above, so a changed text has to be measured before what follows it is moved.
 * Button taps go to the delegate, and the show and dismiss methods add or remove the sheet,
 * optionally with a fade.
 */
#include "ui/QVStatusView.h"

#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "ui/QVButton.h"
#include "ui/ToastStyle.h"

#include <cmath>

using toaststyle::hex;

namespace {

constexpr qreal kPicture = 110;
// Taken off the width once, leaving 20 points on either side of a text that fills the allowed
// width.
constexpr qreal kTextInset = 40;
constexpr qreal kTitleTop = 120;
constexpr qreal kSummaryTitleTop = 110;
constexpr qreal kLineGap = 5;
constexpr qreal kButtonGap = 25;
constexpr qreal kSingleWidth = 127;
constexpr qreal kPairWidth = 94;
constexpr qreal kButtonHeight = 35;
constexpr qreal kSummaryWidth = 95;
constexpr qreal kSummaryHeight = 33;
constexpr qreal kRule = 198;
constexpr qreal kRow = 18;
constexpr long kTitleColorIndex = 1;
constexpr qreal kButtonFontSize = 14;

// The sheet's types.
constexpr unsigned long kOneButton = 0;
constexpr unsigned long kTextOnly = 1;
constexpr unsigned long kTwoButtons = 2;
constexpr unsigned long kOrderSummary = 3;

} // namespace

// Creates no child views; the labels and picture that the other methods work on come from setupUI.
QVStatusView::QVStatusView(const QRectF& frame)
    : platform::ImageView(frame) {}

QVStatusView::~QVStatusView() = default;

std::unique_ptr<QVStatusView> QVStatusView::statusViewWithFrame(const QRectF& frame,
                                                                unsigned long viewType,
                                                                const QString& title,
                                                                const QString& subTitle) {
    auto sheet = std::make_unique<QVStatusView>(frame);
    sheet->setBackgroundColor(hex("#ffffff"));
    // The type must be set before setupUI, which picks the title's colour and place, the buttons
    // and the touch handling by it.
    sheet->setViewType(viewType);
    sheet->setupUI(title, subTitle);
    return sheet;
}

// The new label belongs to the sheet as a subview but has no frame; the caller places it, by flow
// or by layoutOtherViews.
platform::Label* QVStatusView::addLabel(qreal fontSize, const char* color) {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(hex(color));
    label->setBackgroundColor(Qt::transparent);
    addSubview(label);
    return label;
}

QVButton* QVStatusView::addButton(long type, const QRectF& frame) {
    // Ownership is released here and the button handed to the sheet as a subview a few lines down.
    auto* button = QVButton::buttonWithQVType(type).release();
    button->setFrame(frame);
    button->setQVTitleColor(kTitleColorIndex, platform::Control::StateNormal);
    button->titleLabel()->setFont(platform::systemFont(kButtonFontSize));
    button->addTarget(this, &QVStatusView::clickBtn, platform::Control::TouchUpInside);
    addSubview(button);
    return button;
}

// Fits a label to its text and centres it at height y. The label first gets the allowed width and
// no height, so that sizeToFit can wrap the text within it. In a 320-point sheet the limit is 280;
// a text fitted to 200 x 20 lands at x = 60.
void QVStatusView::flow(platform::Label* label, qreal y) const {
    const qreal w = bounds().width();
    label->setFrame(QRectF(0, 0, w - kTextInset, 0));
    label->sizeToFit();
    const QSizeF size = label->bounds().size();
    label->setFrame(QRectF((w - size.width()) / 2, y, size.width(), size.height()));
}

qreal QVStatusView::titleTop() const {
    return viewType_ == kOrderSummary ? kSummaryTitleTop : kTitleTop;
}

void QVStatusView::setupUI(const QString& title, const QString& subTitle) {
    const qreal w = bounds().width();
    const bool known = viewType_ <= kOrderSummary;

    imgView_ = new platform::ImageView();
    titleLable_ = addLabel(17, viewType_ == kOrderSummary ? "#252525" : "#848689");
    subtitleLable_ = addLabel(14, "#bfbfbf");
    for (platform::Label* label : {titleLable_.data(), subtitleLable_.data()}) {
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    }
    imgView_->setBackgroundColor(Qt::transparent);
    // Index 0 puts the picture behind the labels added just before.
    insertSubview(imgView_, 0);
    // A type outside 0...3 keeps the three views empty and without frames.
    if (!known) {
        return;
    }
    imgView_->setFrame(QRectF((w - kPicture) / 2, 0, kPicture, kPicture));
    titleLable_->setText(title);
    flow(titleLable_, titleTop());
    subtitleLable_->setText(subTitle);
    // Relies on the title having been placed by the line above, since it starts 5 points below the
    // title's bottom.
    flow(subtitleLable_, titleLable_->frame().bottom() + kLineGap);

    const qreal b = subtitleLable_->frame().bottom();
    switch (viewType_) {
    case kOneButton:
        btn_ = addButton(
            4, QRectF((w - kSingleWidth) / 2, b + kButtonGap, kSingleWidth, kButtonHeight));
        break;
    case kTextOnly:
        // With no buttons there is nothing to tap. Returning here skips the last line of the
        // method, which would turn touches on again.
        setUserInteractionEnabled(false);
        return;
    case kTwoButtons: {
        const qreal y = b + kButtonGap;
        // Centres the pair with a gap of 10. In a 320-point sheet the first button runs from 61 to
        // 155 and the second starts at 165.
        btn1_ = addButton(3, QRectF((w - 10 - 2 * kPairWidth) / 2, y, kPairWidth, kButtonHeight));
        btn2_ = addButton(3, QRectF(w / 2 + 5, y, kPairWidth, kButtonHeight));
        // Comes after addButton because the background pictures are made from the size the button
        // has by then.
        resetButton(btn1_, btn1_->bounds().size());
        resetButton(btn2_, btn2_->bounds().size());
        break;
    }
    // Only the order summary gets here, as types above 3 have already returned.
    default: {
        // Rules and captions are kept in no member; their tags are how layoutOtherViews finds them
        // again.
        const auto rule = [this](int tag) {
            auto* line = new platform::View();
            line->setBackgroundColor(hex("#e0e0e0"));
            line->setTag(tag);
            addSubview(line);
        };
        const auto caption = [this](int tag, const char* text) {
            platform::Label* label = addLabel(14, "#999999");
            label->setText(QString::fromUtf8(text));
            label->setTag(tag);
        };
        const auto value = [this](const char* text) {
            platform::Label* label = addLabel(14, "#252525");
            label->setText(QString::fromUtf8(text));
            label->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
            return label;
        };
        rule(kLine1Tag);
        caption(kOrderCaptionTag, kOrderNumberCaption);
        orderNumLable_ = value(kOrderNumberPlaceholder);
        caption(kPayCaptionTag, kPayCaption);
        payLable_ = value(kMoneyPlaceholder);
        rule(kLine2Tag);
        // The empty frames are temporary: layoutOtherViews sets the real ones below, once the
        // rules they depend on exist.
        btn1_ = addButton(4, QRectF());
        btn1_->setTitle(QString::fromUtf8(kOrderDetailTitle));
        btn2_ = addButton(4, QRectF());
        btn2_->setTitle(QString::fromUtf8(kHomeTitle));
        layoutOtherViews();
        break;
    }
    }
    setUserInteractionEnabled(true);
}

// Places the order summary's rows from the subtitle's bottom downwards: rule, order number,
// payment, rule, buttons. It runs again after a text change or a new layout, so it works from
// current frames alone.
void QVStatusView::layoutOtherViews() {
    const qreal w = bounds().width();
    platform::View* line1 = viewWithTag(kLine1Tag);
    platform::View* line2 = viewWithTag(kLine2Tag);
    platform::View* orderCaption = viewWithTag(kOrderCaptionTag);
    platform::View* payCaption = viewWithTag(kPayCaptionTag);
    // If one of these views is missing nothing is moved, because later frames are worked out from
    // earlier ones.
    if (!line1 || !line2 || !orderCaption || !payCaption || !orderNumLable_ || !payLable_ ||
        !btn1_ || !btn2_) {
        return;
    }
    line1->setFrame(QRectF((w - kRule) / 2, subtitleLable_->frame().bottom() + 15, kRule, 0.5));
    orderCaption->setFrame(QRectF(w / 2 - 62, line1->frame().y() + 18, 61, kRow));
    // In a 320-point sheet the caption spans 98 to 159 and the value 165 to 305.
    orderNumLable_->setFrame(
        QRectF(orderCaption->frame().right() + 6, orderCaption->frame().y(), w / 2 - 20, kRow));
    payCaption->setFrame(QRectF(w / 2 - 62, orderCaption->frame().y() + 26, 61, kRow));
    payLable_->setFrame(
        QRectF(payCaption->frame().right() + 6, payCaption->frame().y(), w / 2 - 20, kRow));
    line2->setFrame(QRectF((w - kRule) / 2, line1->frame().y() + 80, kRule, 0.5));
    // Rounds up so the buttons start on a whole point even when text heights are fractional. A
    // subtitle ending at 170.5 puts the rules at 185.5 and 265.5, and 280.5 becomes 281.
    const qreal y = std::ceil(line2->frame().y() + 15);
    // Both buttons sit 5 points from the middle: 60 to 155 and 165 to 260 in a 320-point sheet.
    btn1_->setFrame(QRectF(w / 2 - kSummaryWidth - 5, y, kSummaryWidth, kSummaryHeight));
    btn2_->setFrame(QRectF(w / 2 + 5, y, kSummaryWidth, kSummaryHeight));
}

// Brings what lies under the subtitle back to its distance after a text change. Plain buttons
// change just their top and keep x and size; a text-only sheet has none, so nothing happens.
void QVStatusView::reflowBelowSubtitle() {
    if (viewType_ == kOrderSummary) {
        layoutOtherViews();
        return;
    }
    const qreal y = subtitleLable_->frame().bottom() + kButtonGap;
    const auto moveTo = [y](QVButton* button) {
        if (button) {
            QRectF f = button->frame();
            f.moveTop(y);
            button->setFrame(f);
        }
    };
    if (btn_) {
        moveTo(btn_);
    } else if (btn1_ || btn2_) {
        moveTo(btn1_);
        moveTo(btn2_);
    }
}

void QVStatusView::setStatusViewTitle(const QString& title) {
    titleLable_->setText(title);
    flow(titleLable_, titleTop());
    QRectF f = subtitleLable_->frame();
    f.moveTop(titleLable_->frame().bottom() + kLineGap);
    // The subtitle's text is unchanged, so its fitted size is kept and it only moves up or down
    // with the title.
    subtitleLable_->setFrame(f);
    reflowBelowSubtitle();
}

void QVStatusView::setStatusViewSubTitle(const QString& subTitle) {
    subtitleLable_->setText(subTitle);
    // Here the text did change, so the label is measured and centred again before the parts below
    // follow.
    flow(subtitleLable_, titleLable_->frame().bottom() + kLineGap);
    reflowBelowSubtitle();
}

void QVStatusView::setOrderNumber(const QString& orderNumber) {
    orderNumber_ = orderNumber;
    // The label exists only in the order summary; for other types the number is merely stored.
    if (orderNumLable_) {
        orderNumLable_->setText(orderNumber);
    }
}

void QVStatusView::setMoney(const QString& money) {
    money_ = money;
    // As with the order number, the amount is kept even when there is no label to show it.
    if (payLable_) {
        payLable_->setText(money);
    }
}

// Measures the content from the picture's top to the lowest button or text, plus a bottom margin.
// Being a difference, it does not depend on where the picture stands: with the top at 0 and a
// single button ending at 260 it gives 280. Unknown types give 0, as does a type whose button is
// missing.
double QVStatusView::fitHeight() const {
    const qreal top = imgView_ ? imgView_->frame().top() : 0;
    switch (viewType_) {
    case kOneButton:
        return btn_ ? btn_->frame().bottom() - top + 20 : 0;
    case kTextOnly:
        return subtitleLable_->frame().bottom() - top + 20;
    case kTwoButtons:
    case kOrderSummary:
        return btn1_ ? btn1_->frame().bottom() - top + 30 : 0;
    default:
        return 0;
    }
}

// Centres the whole stack vertically, unlike setupUI, which starts it at the top.
void QVStatusView::layoutCustomViews() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    // Must be read before anything moves, since it is taken from the current frames.
    const double f = fitHeight();
    // A sheet 500 high with content of 280 puts the picture's top at 110.
    imgView_->setFrame(QRectF((w - kPicture) / 2, (h - f) / 2, kPicture, kPicture));
    flow(titleLable_, imgView_->frame().bottom() + 10);
    flow(subtitleLable_, titleLable_->frame().bottom() + kLineGap);
    const qreal y = subtitleLable_->frame().bottom() + kButtonGap;
    switch (viewType_) {
    case kOneButton:
        if (btn_) {
            btn_->setFrame(QRectF((w - kSingleWidth) / 2, y, kSingleWidth, kButtonHeight));
        }
        break;
    case kTwoButtons:
        if (btn1_ && btn2_) {
            btn1_->setFrame(QRectF((w - 10 - 2 * kPairWidth) / 2, y, kPairWidth, kButtonHeight));
            btn2_->setFrame(QRectF(w / 2 + 5, y, kPairWidth, kButtonHeight));
        }
        break;
    case kOrderSummary:
        // The rows hang from the subtitle, which has just been placed, so the shared button height
        // y is not used for them.
        layoutOtherViews();
        break;
    default:
        break;
    }
}

// Adds the sheet and centres its content, then fades it in if asked. Touches are off during the
// fade and turned on by its completion.
void QVStatusView::showInView(platform::View* container, bool animated) {
    container->addSubview(this);
    layoutCustomViews();
    if (animated) {
        setAlpha(0);
        setUserInteractionEnabled(false);
        // The completion may outlive the sheet, so it goes through a weak pointer.
        QPointer<QVStatusView> self(this);
        platform::View::animate(
            kFadeDuration, [this] { setAlpha(1); },
            [self](bool) {
                if (self) {
                    self->setUserInteractionEnabled(true);
                }
            });
    }
}

// Sets the sheet's centre without laying its content out again, so the positions inside it stay as
// they were.
void QVStatusView::showInView(platform::View* container) {
    container->addSubview(this);
    setCenter(container->center());
}

void QVStatusView::dismissAnimated(bool animated) {
    if (!animated) {
        removeFromSuperview();
        return;
    }
    // Keeps a button from being tapped while the sheet fades out; the completion turns touches
    // back on before removing it.
    setUserInteractionEnabled(false);
    QPointer<QVStatusView> self(this);
    platform::View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [self](bool) {
            if (self) {
                self->setUserInteractionEnabled(true);
                self->removeFromSuperview();
            }
        });
}

void QVStatusView::dismiss() {
    removeFromSuperview();
}

void QVStatusView::clickBtn(QVButton* button) {
    // Passes the button along so that the delegate can tell which was tapped; without a delegate
    // the tap has no effect.
    if (delegate_) {
        delegate_->QVStatusViewDidClickButton(this, button);
    }
}

platform::Image QVStatusView::imageFromColor(const QColor& color, const QSizeF& size) {
    // Uses the main screen's scale so that the fill is made at the screen's pixel density.
    return platform::Image::filled(color, size, platform::Screen::mainScreen().scale());
}

void QVStatusView::resetButton(QVButton* button, const QSizeF& size) {
    // The stretch point lies in the middle, rounded down: 47 and 17 for a 94 x 35 button. The
    // picture can then grow with the button.
    const int left = int(std::floor(size.width() / 2));
    const int top = int(std::floor(size.height() / 2));
    button->setBackgroundImage(imageFromColor(hex("ffffff"), size).stretchableImage(left, top),
                               platform::Control::StateNormal);
    button->setBackgroundImage(imageFromColor(hex("d9d9d9"), size).stretchableImage(left, top),
                               platform::Control::StateHighlighted);
    button->setBorderWidth(0.5);
    button->setBorderColor(hex("bfbfbf"));
    button->setCornerRadius(2.75);
    // Without clipping, the square background picture would show past the rounded corners.
    button->setClipsToBounds(true);
}
