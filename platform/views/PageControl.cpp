/*
 * Draws a centred row of dots and turns a finished touch into a step of one page. The current page
 * and the page the dots show are kept apart, so a tap can move the first while the second waits.
 * Setting the page in code brings both together at once.
 */
#include "platform/views/PageControl.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace platform {

PageControl::PageControl(const QRectF& frame)
    : Control(frame) {}

PageControl::~PageControl() = default;

void PageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(0, pages);
    // Clamps the old page to the new count: index 4 of five pages becomes 2 when three remain.
    setCurrentPage(currentPage_);
    displayedPage_ = std::clamp(displayedPage_, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    // With no pages the inner max keeps the upper bound at 0, since std::clamp needs low <= high.
    currentPageChanges_.assign(currentPage_, std::clamp(page, 0, std::max(0, numberOfPages_ - 1)));
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

void PageControl::updateCurrentPageDisplay() {
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
    pageIndicatorTint_ = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    currentPageIndicatorTint_ = color;
    setNeedsDisplay();
}

QSizeF PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) {
        return QSizeF(0, kHeight);
    }
    return QSizeF(pages * kDotSize + (pages - 1) * kDotSpacing, kHeight);
}

QSizeF PageControl::sizeThatFits(const QSizeF&) const {
    return sizeForNumberOfPages(numberOfPages_);
}

void PageControl::draw(QPainter& painter, const QRectF& rect) {
    Control::draw(painter, rect);
    if (numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) {
        return;
    }
    const QRectF area = bounds();
    const QSizeF dots = sizeForNumberOfPages(numberOfPages_);
    // Three dots are 3 * 7 + 2 * 9 = 39 wide, so in bounds from 0 to 100 they start at 30.5, 46.5
    // and 62.5.
    const qreal left = area.center().x() - dots.width() / 2;
    const qreal top = area.center().y() - kDotSize / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < numberOfPages_; ++i) {
        painter.setBrush(i == displayedPage_ ? currentPageIndicatorTint_ : pageIndicatorTint_);
        painter.drawEllipse(QRectF(left + i * (kDotSize + kDotSpacing), top, kDotSize, kDotSize));
    }
    painter.restore();
}

void PageControl::endTracking(Touch* touch, Event*) {
    const QPointF point = touch->locationInView(this);
    // The empty case must leave before the clamp below, whose upper bound would be -1.
    if (!bounds().contains(point) || numberOfPages_ == 0) {
        return;
    }
    const int target = point.x() < bounds().center().x() ? currentPage_ - 1 : currentPage_ + 1;
    const int page = std::clamp(target, 0, numberOfPages_ - 1);
    // At either end the clamp can cancel the step, and then no ValueChanged is sent.
    if (page == currentPage_) {
        return;
    }
    currentPageChanges_.assign(currentPage_, page);
    if (!defersDisplay_) {
        displayedPage_ = page;
    }
    setNeedsDisplay();
    sendActionsForControlEvents(ValueChanged);
}

} // namespace platform
