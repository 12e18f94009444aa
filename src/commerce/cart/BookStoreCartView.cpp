/*
 * Keeps the badge's number, the badge's visibility and the button's width in step with a single
 * count. A new count enters through setCount, which updates or hides the badge and then resizes
 * the button; the resize asks for a layout pass, and that pass puts the badge in place. The badge
 * is made lazily by its accessor, so code that merely reacts to a state or layout change tests the
 * pointer and does not create one.
 */
#include "src/commerce/cart/BookStoreCartView.h"

#include "src/ui/NotificationIndicator.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

#include <algorithm>

BookStoreCartView::BookStoreCartView()
    : platform::Button(Type::System) {}

std::unique_ptr<BookStoreCartView> BookStoreCartView::bookStoreCartViewWithCount(long count) {
    auto button = std::make_unique<BookStoreCartView>();
    button->setImage(platform::Image::named(QString::fromLatin1(kCartImage)));
    button->sizeToFit();
    QEBThemeColor::qeb_updateColorWithBlock<BookStoreCartView>(
        button.get(), [](BookStoreCartView* view) {
            const QColor theme = QEBConstants::themeMainColor();
            view->setTintColor(theme);
            view->indicator()->setBackgroundColor(theme);
        });
    button->setCount(count);
    return button;
}

NotificationIndicator* BookStoreCartView::indicator() {
    if (!indicator_) {
        indicator_ = new NotificationIndicator(QRectF(0, 0, 0, kBadgeHeight));
        insertSubviewAbove(indicator_, imageView());
        // A badge first made while the button is dimmed would otherwise show at full alpha until
        // the next state change.
        updateState();
    }
    return indicator_;
}

void BookStoreCartView::setCount(long count) {
    if (count == count_) {
        return;
    }
    count_ = count;
    if (count_ > 0) {
        // The cap applies to the shown number alone: for 250 the badge says 99 while count_ stays
        // 250, so the equality test above compares real counts.
        indicator()->setCount(std::min(count_, kMaxShownCount));
        indicator()->setHidden(false);
    } else if (indicator_) {
        indicator_->setHidden(true);
    }
    sizeToFitCount();
}

void BookStoreCartView::sizeToFitCount() {
    QRectF bounds = frame();
    // The count is tested first so that an empty cart does not create a badge just to measure it.
    // A badge 18 wide gives 18 − 9 + 24 = 33.
    bounds.setWidth(count_ < 1 ? kEmptyWidth
                               : indicator()->frame().width() - kBadgeWidthOverlap + kEmptyWidth);
    setFrame(bounds);
    if (platform::View* parent = superview()) {
        parent->setNeedsLayout();
    }
    setNeedsLayout();
}

void BookStoreCartView::updateState() {
    if (indicator_) {
        indicator_->setAlpha(isHighlighted() || !isEnabled() ? kDimmedBadgeAlpha : 1.0);
    }
}

void BookStoreCartView::layoutSubviews() {
    platform::Button::layoutSubviews();
    if (indicator_ && !indicator_->isHidden()) {
        const QRectF badge = indicator_->frame();
        // Half a badge in from the right makes the two right edges meet: with a button 33 wide and
        // a badge 18 wide the centre is at 24, and the badge covers 15 to 33.
        indicator_->setCenter(
            QPointF(bounds().width() - badge.width() / 2, bounds().height() / 2 - kBadgeRaise));
    }
}

void BookStoreCartView::stateDidChange() {
    platform::Button::stateDidChange();
    updateState();
}
