/*
 * Builds a row of title buttons in a content view and keeps the selected index, the button tints
 * and the dot's position together. New items or a new items rect only ask for layout;
 * layoutSubviews then places the buttons first and the dot after them, because the dot takes its x
 * from the selected button. A tap goes through onTapButton to setSelectedIndex, and the event is
 * sent from the tap path alone.
 */
#include "ui/RXCenterSegmentControl.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "util/QEBConstants.h"

namespace {

const QColor kUnselected(191, 191, 191);

} // namespace

RXCenterSegmentControl::RXCenterSegmentControl(const QRectF& frame)
    : Control(frame) {
    commonInit();
}

void RXCenterSegmentControl::commonInit() {
    auto* content = new platform::View();
    addSubview(content);
    contentView_ = content;
    auto* dot = new platform::ImageView(QRectF(0, 0, kDotSize, kDotSize));
    dot->setImage(platform::Image::named(QString::fromLatin1(kIndicatorImageName))
                      .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
    dot->setHidden(true);
    content->addSubview(dot);
    indicator_ = dot;
    // Comes last because setTintColor also tints the dot, so indicator_ must already be set.
    setTintColor(QEBConstants::themeMainColor());
}

void RXCenterSegmentControl::setTintColor(const QColor& color) {
    Control::setTintColor(color);
    indicator_->setTintColor(color);
}

void RXCenterSegmentControl::setItemsRect(const QRectF& rect) {
    itemsRect_ = rect;
    setNeedsLayout();
}

void RXCenterSegmentControl::setItems(const QStringList& items) {
    // 1.
    for (platform::Button* button : btnsArr_) {
        button->removeFromSuperview();
    }
    // 2.
    std::vector<platform::Button*> buttons;
    const QFont font =
        titleFont_.value_or(platform::systemFont(QEBConstants::timelineFontSize() - 2));
    for (const QString& text : items) {
        auto* button = new platform::Button(platform::Button::Type::System);
        button->titleLabel()->setFont(font);
        button->setTitle(text, StateNormal);
        contentView_->addSubview(button);
        button->addTarget(
            this, [this, button](platform::Control*, platform::Event*) { onTapButton(button); },
            TouchUpInside);
        buttons.push_back(button);
    }
    // 3.
    btnsArr_ = buttons;
    tintButtons();
    setNeedsLayout();
}

void RXCenterSegmentControl::tintButtons() {
    for (std::size_t i = 0; i < btnsArr_.size(); ++i) {
        btnsArr_[i]->setTintColor(qint64(i) == selectedIndex_ ? tintColor() : kUnselected);
    }
}

void RXCenterSegmentControl::layoutSubviews() {
    Control::layoutSubviews();
    if (btnsArr_.empty()) {
        return;
    }
    const QRectF b = bounds();
    const qreal w = itemsRect_.width();
    // Only the width of the items rect counts here. With bounds 320 wide and an items width of 240
    // the content starts at x 40, and three buttons of 80 sit at 0, 80 and 160 inside it.
    contentView_->setFrame(QRectF((b.width() - w) / 2, 0, w, b.height()));
    const qreal n = qreal(btnsArr_.size());
    for (std::size_t i = 0; i < btnsArr_.size(); ++i) {
        btnsArr_[i]->setFrame(QRectF(qreal(i) * w / n, 0, w / n, b.height()));
    }
    updateIndicatorPosition();
}

void RXCenterSegmentControl::updateIndicatorPosition() {
    if (btnsArr_.empty()) {
        indicator_->setHidden(true);
        return;
    }
    indicator_->setHidden(false);
    const qint64 count = qint64(btnsArr_.size());
    // The double modulo brings any index into range, negative ones too: with 3 buttons, -1 gives 2
    // and 4 gives 1. The empty check above keeps count from being 0.
    const platform::Button* selected =
        btnsArr_[std::size_t(((selectedIndex_ % count) + count) % count)];
    // The dot's lower edge stays 5 above the items height: for a height of 44 and a dot of 5 the
    // centre's y is 44 - 5 - 2.5 = 36.5.
    indicator_->setCenter(QPointF(selected->center().x(),
                                  itemsRect_.height() - 5 - indicator_->bounds().height() / 2));
}

void RXCenterSegmentControl::setSelectedIndex(qint64 index, bool animated) {
    // 1.
    selectedIndex_ = index;
    if (btnsArr_.empty()) {
        return;
    }
    // 2.
    tintButtons();
    // 3.
    if (animated) {
        // Only the dot's move is animated; the tints have already changed.
        platform::View::animate(kMoveDuration, 0, platform::AnimationOptions::CurveEaseOut,
                                [this] { updateIndicatorPosition(); });
    } else {
        updateIndicatorPosition();
    }
}

void RXCenterSegmentControl::onTapButton(platform::Button* button) {
    for (std::size_t i = 0; i < btnsArr_.size(); ++i) {
        if (btnsArr_[i] == button) {
            // A tap on the selected button changes nothing and sends nothing. Otherwise the index
            // is updated before the event, so a handler reads the new one.
            if (qint64(i) != selectedIndex_) {
                setSelectedIndex(qint64(i), true);
                sendActionsForControlEvents(ValueChanged);
            }
            return;
        }
    }
}
