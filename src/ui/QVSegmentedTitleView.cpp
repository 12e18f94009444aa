/*
 * Lays out the page buttons in equal shares of a centred strip and moves a dot along the same
 * geometry. The buttons are made and owned elsewhere; this view holds weak pointers and sets their
 * frames at layout. Both the layout and the dot use buttonRectForPage, so they stay in step.
 */
#include "ui/QVSegmentedTitleView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"

#include <algorithm>

QVSegmentedTitleView::QVSegmentedTitleView(const QRectF& frame)
    : Label(frame) {
    auto* dot = new platform::View(QRectF(0, 0, kDotSize, kDotSize));
    dot->setCornerRadius(kDotSize / 2);
    dot->setUserInteractionEnabled(false);
    dot->setHidden(true);
    addSubview(dot);
    indicator_ = dot;
    setUserInteractionEnabled(true);
}

qint64 QVSegmentedTitleView::titleCount() const {
    return qint64(buttons_.size());
}

qreal QVSegmentedTitleView::contentWidth() const {
    return std::min(bounds().width(), kMaxContentWidth);
}

QRectF QVSegmentedTitleView::buttonRectForPage(qint64 page) const {
    const qreal c = contentWidth();
    const qreal w = bounds().width();
    // Counting at least one title avoids a division by zero.
    const qreal n = titleCount() < 2 ? 1 : qreal(titleCount());
    // In a 400-point bar with three titles, page 1 starts at 120 + 20 = 140 and is 120 wide.
    return QRectF(qreal(page) * c / n + (w - c) / 2, 0, c / n, bounds().height());
}

void QVSegmentedTitleView::layoutSubviews() {
    Label::layoutSubviews();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]) {
            buttons_[i]->setFrame(buttonRectForPage(qint64(i)));
        }
    }
    const qreal h = bounds().height();
    const qreal lift = platform::DeviceProfile::current().isPad() ? 16 : 14;
    // Only the height is set here, 36.5 for a 44-point bar off the iPad; the next call sets x.
    indicator_->setCenter(QPointF(indicator_->center().x(), (3 * h + lift) / 4));
    updateIndicatorFrameWithXOffsetPercent(0);
}

void QVSegmentedTitleView::updateIndicatorFrameWithXOffsetPercent(qreal percent) {
    if (titleCount() < 2) {
        indicator_->setHidden(true);
        return;
    }
    const qreal x = buttonRectForPage(currentPage_).center().x() -
                    contentWidth() / qreal(titleCount()) * percent;
    indicator_->setCenter(QPointF(x, indicator_->center().y()));
}

void QVSegmentedTitleView::willMoveToSuperview(platform::View* newSuperview) {
    Label::willMoveToSuperview(newSuperview);
    if (newSuperview) {
        setFrame(newSuperview->bounds());
    }
}
