/*
 * Builds, lays out and fades a dialog box of closure buttons. The first show() creates the views
 * through buildViews(); layoutSubviews() then stacks the texts and buttons from the top down and
 * sizes the box by the height it arrives at. Button taps go through
 * dismissWithClickedButtonIndex(), which starts the removal, reports to the didDismiss callback
 * and then runs the button's closure. visible_ guards both ends, so neither a second show() nor a
 * second dismissal has an effect.
 */
#include "platform/components/BlockAlertView.h"

#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kPadding = 16;
const QColor kBoxColor(248, 248, 248);
const QColor kSeparator(0, 0, 0, 40);
const QColor kButtonBlue(0, 122, 255);
const QColor kDestructiveRed(255, 59, 48);

// Falls back to the last window in the list when none is key, and to null when there are no
// windows.
View* frontWindow() {
    auto& app = Application::shared();
    if (auto* key = app.keyWindow()) {
        return key;
    }
    const auto windows = app.windows();
    return windows.empty() ? nullptr : windows.back();
}

} // namespace

BlockAlertView::BlockAlertView(const QString& title, const QString& message)
    : title_(title)
    , message_(message) {}

BlockAlertView::~BlockAlertView() = default;

void BlockAlertView::buildViews() {
    auto* box = new View();
    box->setBackgroundColor(kBoxColor);
    box->setCornerRadius(12);
    box->setClipsToBounds(true);
    addSubview(box);
    box_ = box;
    auto makeLabel = [box](const QString& text, const QFont& font) {
        auto* label = new Label();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        // An empty title or message keeps its label, but hidden, so layoutSubviews() gives it no
        // space.
        label->setHidden(text.isEmpty());
        box->addSubview(label);
        return label;
    };
    titleLabel_ = makeLabel(title_, boldSystemFont(17));
    messageLabel_ = makeLabel(message_, systemFont(13));
    for (int i = 0; i < numberOfButtons(); ++i) {
        const ClosureButtonList::Item& item = *buttonList_.at(i);
        auto* button = new Button(Button::Type::Custom);
        button->setTitle(item.title);
        button->setTitleColor(item.destructive ? kDestructiveRed : kButtonBlue);
        button->titleLabel()->setFont(i == buttonList_.cancelIndex() ? boldSystemFont(17)
                                                                     : systemFont(17));
        button->setBorderColor(kSeparator);
        button->setBorderWidth(0.5);
        QPointer<BlockAlertView> self(this);
        button->addAction(
            [self, i](Control*, Event*) {
                if (self) {
                    self->dismissWithClickedButtonIndex(i, true);
                }
            },
            Control::TouchUpInside);
        box->addSubview(button);
        // Kept in list order, so cancelIndex() works for both buttonList_ and buttons_.
        buttons_.emplace_back(button);
    }
}

void BlockAlertView::show(View* window) {
    if (visible_) {
        return;
    }
    View* host = window ? window : frontWindow();
    if (!host) {
        return;
    }
    if (!box_) {
        buildViews();
    }
    host->addSubview(this);
    setFrame(host->bounds());
    visible_ = true;
    // The box gets its frame before the fade starts, so only the alpha is animated.
    layoutIfNeeded();
    setAlpha(0);
    View::animate(kFadeSeconds, [this] { setAlpha(1); });
}

void BlockAlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!visible_) {
        return;
    }
    visible_ = false;
    // The validity, closure and callback are all copied to locals before finish() can run, since
    // removing the dialog may delete it and its members with it.
    const bool valid = buttonList_.contains(index);
    const Block block = buttonList_.blockAt(index);
    const auto didDismiss = didDismiss_;
    QPointer<BlockAlertView> self(this);
    auto finish = [self] {
        if (self) {
            self->removeFromSuperview();
        }
    };
    if (animated) {
        View::animate(
            kFadeSeconds, [this] { setAlpha(0); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
    if (didDismiss) {
        // With two buttons, index 7 is reported as -1 and its closure is empty, so nothing more
        // runs.
        didDismiss(valid ? index : -1);
    }
    if (block) {
        block();
    }
}

void BlockAlertView::layoutSubviews() {
    if (!box_) {
        return;
    }
    // A window 375 wide leaves room for the full 270; one 280 wide narrows the box to 280 - 32 =
    // 248.
    const qreal width = std::min(kBoxWidth, bounds().width() - 2 * kPadding);
    const qreal textWidth = width - 2 * kPadding;
    // With a title 20 high and a message 16 high, the title starts at 20, the message at 46, and y
    // reaches 68.
    qreal y = kPadding + 4;
    for (Label* label : {titleLabel_.data(), messageLabel_.data()}) {
        if (label && !label->isHidden()) {
            const QSizeF s = label->sizeThatFits(QSizeF(textWidth, 0));
            label->setFrame(QRectF(kPadding, y, textWidth, s.height()));
            y += s.height() + 6;
        }
    }
    // Turns the 6-point gap after the last text into the full padding: 68 becomes 78, which is 16
    // below the message's end at 62.
    y += kPadding - 6;
    const int count = static_cast<int>(buttons_.size());
    // In the example two buttons share one row, so the box is 78 + 44 = 122 high; three would make
    // it 78 + 132 = 210.
    if (count == 2) {
        // The cancel button takes the left half, as the platform places it.
        const int left = buttonList_.cancelIndex() == 1 ? 1 : 0;
        // Only a cancel index of 1 swaps the pair. With cancel at 0, or no cancel button, the
        // order added is kept.
        buttons_[static_cast<size_t>(left)]->setFrame(QRectF(0, y, width / 2, kButtonHeight));
        buttons_[static_cast<size_t>(1 - left)]->setFrame(
            QRectF(width / 2, y, width / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        // Stacked, with the cancel button last.
        for (int i = 0; i < count; ++i) {
            if (i != buttonList_.cancelIndex()) {
                buttons_[static_cast<size_t>(i)]->setFrame(QRectF(0, y, width, kButtonHeight));
                y += kButtonHeight;
            }
        }
        if (buttonList_.cancelIndex() >= 0 && buttonList_.cancelIndex() < count) {
            buttons_[static_cast<size_t>(buttonList_.cancelIndex())]->setFrame(
                QRectF(0, y, width, kButtonHeight));
            y += kButtonHeight;
        }
    }
    const QRectF b = bounds();
    // Rounding keeps the origin on whole coordinates: a box 122 high in a window 667 high would
    // start at 333.5 - 61 = 272.5 and is moved to 273.
    box_->setFrame(QRectF(std::round(b.center().x() - width / 2),
                          std::round(b.center().y() - y / 2), width, y));
}

} // namespace platform
