/*
 * Draws a row of stars for a fractional rate and, when editable, sets the rate from the touch
 * position. starSize() and starRect() hold the geometry that both draw() and rateForPoint() rely
 * on, so a touch is matched to the star seen under it. Rate changes pass through setRate(), which
 * clamps, redraws and tells the delegate, whether they come from a touch, a caller or a changed
 * limit.
 */
#include "platform/components/StarRatingView.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

StarRatingView::StarRatingView(const QRectF& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

StarRatingView::StarRatingView(const QRectF& frame, const Image& fullStar, const Image& emptyStar)
    : StarRatingView(frame) {
    fullStar_ = fullStar;
    emptyStar_ = emptyStar;
}

StarRatingView::~StarRatingView() = default;

void StarRatingView::setFullStarImage(const Image& image) {
    fullStar_ = image;
    setNeedsDisplay();
}

void StarRatingView::setEmptyStarImage(const Image& image) {
    emptyStar_ = image;
    setNeedsDisplay();
}

void StarRatingView::setHalfStarImage(const Image& image) {
    halfStar_ = image;
    setNeedsDisplay();
}

void StarRatingView::setRate(double rate) {
    // The lower bound is capped at the upper one because std::clamp requires them in order. A
    // minimum of 7 with 5 stars gives the range 5 to 5.
    const double clamped =
        std::clamp(rate, std::min(minimumRate_, double(maxRate_)), double(maxRate_));
    // An unchanged rate is not reported, so a finger moving within one step does not call the
    // delegate again and again.
    if (clamped == rate_) {
        return;
    }
    rate_ = clamped;
    setNeedsDisplay();
    if (auto* d = delegate()) {
        d->rateViewChangedToNewRate(this, rate_);
    }
}

void StarRatingView::setMaxRate(int stars) {
    maxRate_ = std::max(stars, 1);
    // Lowering the limit pulls the rate down with it: from 4.5 with 3 stars it becomes 3, and the
    // delegate is told.
    if (rate_ > maxRate_) {
        setRate(maxRate_);
    }
    setNeedsDisplay();
}

void StarRatingView::setMinimumRate(double rate) {
    minimumRate_ = std::max(rate, 0.0);
    if (rate_ < minimumRate_) {
        setRate(minimumRate_);
    }
}

void StarRatingView::setPadding(qreal padding) {
    padding_ = std::max<qreal>(padding, 0);
    setNeedsDisplay();
}

void StarRatingView::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void StarRatingView::setStartOriginY(qreal y) {
    startOriginY_ = y;
    setNeedsDisplay();
}

void StarRatingView::setEditable(bool editable) {
    editable_ = editable;
    setUserInteractionEnabled(editable);
}

StarRatingViewDelegate* StarRatingView::delegate() const {
    // A delegate that is a QObject reads as null once destroyed. Any other kind cannot be tracked,
    // so its owner must clear it here before it goes away.
    if (delegateIsObject_ && !delegateObject_) {
        return nullptr;
    }
    return delegate_;
}

void StarRatingView::setDelegate(StarRatingViewDelegate* delegate) {
    delegate_ = delegate;
    // A cross-cast, as the delegate interface need not derive from QObject; for null or a plain
    // class it gives null.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

QSizeF StarRatingView::starSize() const {
    // The empty star's picture sets the size for the whole row; the full star's is used only when
    // there is no empty one.
    const QSizeF size = emptyStar_.isNull() ? fullStar_.size() : emptyStar_.size();
    if (!size.isEmpty()) {
        return size;
    }
    // Without pictures the stars take the view's height.
    const qreal side = std::max<qreal>(bounds().height() - startOriginY_, 0);
    return {side, side};
}

qreal StarRatingView::rowWidth() const {
    // Padding lies only between stars: 5 stars of width 20 with padding 4 take 100 + 16 = 116.
    return maxRate_ * starSize().width() + (maxRate_ - 1) * padding_;
}

QRectF StarRatingView::starRect(int index) const {
    const QSizeF star = starSize();
    qreal left = bounds().left();
    switch (alignment_) {
    case Alignment::Left:
        break;
    case Alignment::Center:
        // In a view 200 wide that row of 116 starts at 42, and star 2 at 42 + 2 * 24 = 90.
        left += (bounds().width() - rowWidth()) / 2;
        break;
    case Alignment::Right:
        left += bounds().width() - rowWidth();
        break;
    }
    return {left + index * (star.width() + padding_), bounds().top() + startOriginY_, star.width(),
            star.height()};
}

double StarRatingView::rateForPoint(qreal x) const {
    const qreal step = starSize().width() + padding_;
    if (step <= 0) {
        return minimumRate_;
    }
    // In the same row, x = 95 is (95 - 42) / 24 = 2.2 steps along, which rounds up to 3, or to 2.5
    // with half stars. The gap after a star counts as part of it, and a point left of the row
    // falls to the lower limit.
    const qreal along = (x - starRect(0).left()) / step;
    double rate = halfStars_ ? std::ceil(along * 2) / 2 : std::ceil(along);
    return std::clamp(rate, std::min(minimumRate_, double(maxRate_)), double(maxRate_));
}

QSizeF StarRatingView::sizeThatFits(const QSizeF&) const {
    return {rowWidth(), startOriginY_ + starSize().height()};
}

View* StarRatingView::hitTest(const QPointF& point, Event* event) {
    // When not editable the view is skipped in hit testing, so the touch can go to what lies
    // behind it.
    return editable_ ? View::hitTest(point, event) : nullptr;
}

void StarRatingView::editAt(const TouchSet& touches) {
    if (!editable_ || touches.empty()) {
        return;
    }
    setRate(rateForPoint(touches.front()->locationInView(this).x()));
}

void StarRatingView::touchesBegan(const TouchSet& touches, Event*) {
    editAt(touches);
}

void StarRatingView::touchesMoved(const TouchSet& touches, Event*) {
    editAt(touches);
}

void StarRatingView::touchesEnded(const TouchSet& touches, Event*) {
    editAt(touches);
}

void StarRatingView::draw(QPainter& painter, const QRectF&) {
    const QColor tint = tintColor();
    for (int i = 0; i < maxRate_; ++i) {
        const QRectF r = starRect(i);
        // The share of star i that is filled. At rate 3.4 stars 0 to 2 get 1, star 3 gets 0.4 and
        // star 4 gets 0.
        const double fill = std::clamp(rate_ - i, 0.0, 1.0);
        if (fill >= 1) {
            fullStar_.draw(painter, r, 1, tint);
            continue;
        }
        // Drawn under a partly filled star too, so the rest of its outline shows beside the filled
        // part.
        emptyStar_.draw(painter, r, 1, tint);
        if (fill <= 0) {
            continue;
        }
        // The half picture stands in for shares from 0.25 up to but not including 0.75; outside
        // that, or without the picture, the full star is clipped.
        if (!halfStar_.isNull() && fill >= 0.25 && fill < 0.75) {
            halfStar_.draw(painter, r, 1, tint);
            continue;
        }
        // A fractional rate shows that share of the full star.
        painter.save();
        // A share of 0.4 on a star 20 wide shows its left 8 points. Intersecting keeps the clip
        // already set on the painter, and restore() lifts this one before the next star.
        painter.setClipRect(QRectF(r.left(), r.top(), r.width() * fill, r.height()),
                            Qt::IntersectClip);
        fullStar_.draw(painter, r, 1, tint);
        painter.restore();
    }
}

} // namespace platform
