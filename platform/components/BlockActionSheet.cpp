/*
 * Builds, lays out and slides a sheet of closure buttons. The views are made on the first
 * showInView(), when buildViews() nests a rounded group (title, content, ordinary buttons) and a
 * separate cancel button in one panel. layoutSubviews() places them from the same sums that
 * panelHeight() adds up, so the two must change together. Button taps and taps outside the panel
 * both end in dismissWithClickedButtonIndex(), where visible_ lets a showing be dismissed only
 * once.
 */
#include "platform/components/BlockActionSheet.h"

#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <algorithm>

namespace platform {

namespace {

constexpr qreal kTitleHeight = 44;
constexpr qreal kMaxPanelWidth = 414;
const QColor kGroupColor(248, 248, 248);
const QColor kSeparator(0, 0, 0, 40);
const QColor kButtonBlue(0, 122, 255);
const QColor kDestructiveRed(255, 59, 48);
const QColor kTitleGrey(143, 142, 148);

} // namespace

BlockActionSheet::BlockActionSheet(const QString& title)
    : title_(title) {}

BlockActionSheet::~BlockActionSheet() = default;

// Replacing the view deletes the previous one; passing the same view again keeps it and only
// measures it anew. Null leaves the sheet without content.
void BlockActionSheet::setContentView(View* view) {
    if (contentView_ && contentView_ != view) {
        delete contentView_.data();
    }
    contentView_ = view;
    // The height is remembered here because layoutSubviews() gives the view a new frame.
    contentHeight_ = view ? view->bounds().height() : 0;
    // Before the first showing there is no group yet; buildViews() adds the view then.
    if (view && group_) {
        group_->addSubview(view);
    }
    setNeedsLayout();
}

void BlockActionSheet::buildViews() {
    auto* panel = new View();
    addSubview(panel);
    panel_ = panel;
    auto* group = new View();
    group->setBackgroundColor(kGroupColor);
    group->setCornerRadius(12);
    group->setClipsToBounds(true);
    panel->addSubview(group);
    group_ = group;
    if (!title_.isEmpty()) {
        auto* label = new Label();
        label->setText(title_);
        label->setFont(systemFont(13));
        label->setTextColor(kTitleGrey);
        label->setTextAlignment(TextAlignment::Center);
        group->addSubview(label);
        titleLabel_ = label;
    }
    if (contentView_) {
        group->addSubview(contentView_);
    }
    for (int i = 0; i < numberOfButtons(); ++i) {
        const ClosureButtonList::Item& item = *buttonList_.at(i);
        auto* button = new Button(Button::Type::Custom);
        button->setTitle(item.title);
        button->setTitleColor(item.destructive ? kDestructiveRed : kButtonBlue);
        button->titleLabel()->setFont(i == buttonList_.cancelIndex() ? boldSystemFont(20)
                                                                     : systemFont(20));
        // The action holds a guarded pointer, so a tap that arrives after the sheet is deleted
        // does nothing.
        QPointer<BlockActionSheet> self(this);
        button->addAction(
            [self, i](Control*, Event*) {
                if (self) {
                    self->dismissWithClickedButtonIndex(i, true);
                }
            },
            Control::TouchUpInside);
        // The cancel button goes into the panel, not the group, so it stands apart with its own
        // rounded corners.
        if (i == buttonList_.cancelIndex()) {
            button->setBackgroundColor(QColor(255, 255, 255));
            button->setCornerRadius(12);
            panel->addSubview(button);
        } else {
            button->setBorderColor(kSeparator);
            button->setBorderWidth(0.5);
            group->addSubview(button);
        }
        // Appended in list order, cancel included, so an index into buttonList_ is also valid for
        // buttons_.
        buttons_.emplace_back(button);
    }
}

// With a title, no content, two ordinary buttons and a cancel button: 44 + 2 * 50 = 144, then 8 +
// 50 for cancel makes 202, and the bottom margin makes 210. With a cancel button alone there is no
// gap above it: 50 + 8 = 58.
qreal BlockActionSheet::panelHeight() const {
    const int others = numberOfButtons() - (buttonList_.cancelIndex() >= 0 ? 1 : 0);
    qreal h = (title_.isEmpty() ? 0 : kTitleHeight) + contentHeight_ + others * kButtonHeight;
    if (buttonList_.cancelIndex() >= 0) {
        h += (h > 0 ? kMargin : 0) + kButtonHeight;
    }
    return h + kMargin;
}

void BlockActionSheet::showInView(View* view) {
    if (visible_) {
        return;
    }
    View* host = view ? view->window() : nullptr;
    if (!host) {
        auto& app = Application::shared();
        host = app.keyWindow();
    }
    if (!host) {
        return;
    }
    if (!panel_) {
        buildViews();
    }
    host->addSubview(this);
    setFrame(host->bounds());
    visible_ = true;
    // Layout has to run before the slide, since the panel's resting frame is read from it.
    layoutIfNeeded();
    // Slides up from below the window's bottom edge while the dimming fades in.
    const QRectF resting = panel_->frame();
    panel_->setFrame(resting.translated(0, resting.height() + kMargin));
    setAlpha(0);
    QPointer<View> panel = panel_;
    View::animate(kSlideSeconds, [this, panel, resting] {
        setAlpha(1);
        if (panel) {
            panel->setFrame(resting);
        }
    });
}

// Clearing visible_ first makes a second tap during the slide return early.
void BlockActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!visible_) {
        return;
    }
    visible_ = false;
    // Copied out now, because without animation finish() takes the sheet off its window before the
    // closure is called.
    const Block block = buttonList_.blockAt(index);
    QPointer<BlockActionSheet> self(this);
    auto finish = [self] {
        if (self) {
            self->removeFromSuperview();
        }
    };
    if (animated && panel_) {
        const QRectF away = panel_->frame().translated(0, panel_->frame().height() + kMargin);
        QPointer<View> panel = panel_;
        View::animate(
            kSlideSeconds,
            [this, panel, away] {
                setAlpha(0);
                if (panel) {
                    panel->setFrame(away);
                }
            },
            [finish](bool) { finish(); });
    } else {
        finish();
    }
    // Called right after the slide is set up, not from its completion.
    if (block) {
        block();
    }
}

void BlockActionSheet::touchesEnded(const TouchSet& touches, Event*) {
    // A tap on the dimmed part outside the panel cancels.
    if (touches.empty() || !panel_) {
        return;
    }
    const QPointF at = touches.front()->locationInView(this);
    if (!panel_->frame().contains(at)) {
        // Without a cancel button the index is -1, which has no closure, so the sheet just goes
        // away.
        dismissWithClickedButtonIndex(buttonList_.cancelIndex(), true);
    }
}

void BlockActionSheet::layoutSubviews() {
    if (!panel_) {
        return;
    }
    const QRectF b = bounds();
    // A window 375 wide gives 375 - 16 = 359; from 414 upwards the width stays at 398.
    const qreal width = std::min(kMaxPanelWidth, b.width()) - 2 * kMargin;
    const qreal height = panelHeight();
    panel_->setFrame(QRectF(b.center().x() - width / 2, b.bottom() - height, width, height));
    qreal y = 0;
    if (titleLabel_) {
        titleLabel_->setFrame(QRectF(0, 0, width, kTitleHeight));
        y += kTitleHeight;
    }
    if (contentView_) {
        contentView_->setFrame(QRectF(0, y, width, contentHeight_));
        y += contentHeight_;
    }
    // The cancel button is skipped here, as its frame is relative to the panel and is set last.
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        if (i != buttonList_.cancelIndex()) {
            buttons_[static_cast<size_t>(i)]->setFrame(QRectF(0, y, width, kButtonHeight));
            y += kButtonHeight;
        }
    }
    if (group_) {
        group_->setFrame(QRectF(0, 0, width, y));
        // With neither title, content nor ordinary buttons the group is empty and is hidden.
        group_->setHidden(y <= 0);
    }
    if (buttonList_.cancelIndex() >= 0 &&
        buttonList_.cancelIndex() < static_cast<int>(buttons_.size())) {
        // In the 210-high example the group ends at 144, so cancel runs from 152 to 202 and leaves
        // the 8-point margin below.
        const qreal top = y > 0 ? y + kMargin : 0;
        buttons_[static_cast<size_t>(buttonList_.cancelIndex())]->setFrame(
            QRectF(0, top, width, kButtonHeight));
    }
}

} // namespace platform
