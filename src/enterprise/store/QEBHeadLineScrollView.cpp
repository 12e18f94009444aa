/*
 * Steps through a list of headlines with two row views and a repeating timer. setItems() fills
 * both rows and starts the timer; each firing scrolls one row down with animation, and the end of
 * that animation swaps the rows, loads the following headline into the hidden one and resets the
 * offset. The swap therefore depends on this object being the scroll view's delegate. Slot 0 and
 * currentItem_ agree whenever no step is under way.
 */
#include "src/enterprise/store/QEBHeadLineScrollView.h"

#include "src/enterprise/store/QEBHeadLineView.h"
#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/util/qebHelper.h"

#include "platform/core/Timer.h"

#include <cmath>

QEBHeadLineScrollView::QEBHeadLineScrollView(const QRectF& frame)
    : platform::View(frame) {
    auto* scroll = new platform::ScrollView(bounds());
    addSubview(scroll);
    scrollView_ = scroll;
    setupScrollView();
}

QEBHeadLineScrollView::~QEBHeadLineScrollView() {
    if (scrollTimer_) {
        scrollTimer_->invalidate();
    }
    // The scroll view is a child that goes only with the base class, after this body, so it must
    // not keep a delegate that is already half destroyed.
    if (scrollView_) {
        scrollView_->setDelegate(nullptr);
    }
}

void QEBHeadLineScrollView::setupScrollView() {
    scrollView_->setScrollEnabled(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setPagingEnabled(true);
    scrollView_->setDelegate(this);
    scrollView_->setContentSize(QSizeF(0, 2 * kRowHeight));
    for (int slot = 0; slot < 2; ++slot) {
        auto* row = new QEBHeadLineView(QRectF(0, slot * kRowHeight, bounds().width(), kRowHeight));
        row->setAutoresizingMask(FlexibleWidth);
        scrollView_->addSubview(row);
        lineViews_[slot] = row;
    }
}

QEBHeadLineView* QEBHeadLineScrollView::lineView(int slot) const {
    return slot == 0 || slot == 1 ? lineViews_[slot].data() : nullptr;
}

// Only the widths follow the bounds; the rows' tops belong to placeRows().
void QEBHeadLineScrollView::layoutSubviews() {
    platform::View::layoutSubviews();
    scrollView_->setFrame(bounds());
    for (const auto& row : lineViews_) {
        QRectF frame = row->frame();
        frame.setWidth(bounds().width());
        row->setFrame(frame);
    }
}

void QEBHeadLineScrollView::setItems(const HeadLines& items) {
    // Headlines compare by pointer, so freshly made objects with the same titles count as a new
    // list. hasItems_ lets a first, empty list through, although it equals the initial items_.
    if (hasItems_ && items == items_) {
        return; // the ticker runs on
    }
    hasItems_ = true;
    items_ = items;
    const std::shared_ptr<ToB_LHeadLine> first = items_.isEmpty() ? nullptr : items_.first();
    lineViews_[0]->setLineItem(first);
    lineViews_[1]->setLineItem(qebHelper::qeb_itemAfterItem(items_, first).value_or(nullptr));
    placeRows();
    currentItem_ = first;
    setupScrollTimer();
}

void QEBHeadLineScrollView::placeRows() {
    for (int slot = 0; slot < 2; ++slot) {
        QRectF frame = lineViews_[slot]->frame();
        frame.moveTop(slot * kRowHeight);
        lineViews_[slot]->setFrame(frame);
    }
    scrollView_->setContentOffset(QPointF(0, 0), false);
}

void QEBHeadLineScrollView::setupScrollTimer() {
    if (scrollTimer_) {
        // Without this a second list would leave two timers stepping the same rows.
        scrollTimer_->invalidate();
    }
    // The timer holds the ticker (as its target would) until it is invalidated.
    QPointer<QEBHeadLineScrollView> self(this);
    scrollTimer_ = platform::Timer::scheduled(
        kStepIntervalMs, true,
        [self](platform::Timer&) {
            if (self) {
                self->scrollTimerFired();
            }
        },
        this, platform::RunLoopMode::Default);
}

void QEBHeadLineScrollView::scrollTimerFired() {
    const QPointF offset = scrollView_->contentOffset();
    scrollView_->setContentOffset(QPointF(offset.x(), offset.y() + kRowHeight), true);
}

void QEBHeadLineScrollView::scrollViewDidEndScrollingAnimation(platform::ScrollView* scrollView) {
    const double height = scrollView->frame().height();
    const double page = height > 0 ? std::round(scrollView->contentOffset().y() / height) : 0;
    if (std::abs(page) < 1) {
        return;
    }
    // With A in view and B below, the step has brought B into view. After the swap B is slot 0,
    // and the row that held A takes C. placeRows() then moves B to the top and the offset to 0
    // without animation, so the picture doesn't change.
    std::swap(lineViews_[0], lineViews_[1]);
    currentItem_ = lineViews_[0]->lineItem();
    lineViews_[1]->setLineItem(
        qebHelper::qeb_itemAfterItem(items_, currentItem_).value_or(nullptr));
    placeRows();
}

void QEBHeadLineScrollView::willMoveToSuperview(platform::View* newSuperview) {
    platform::View::willMoveToSuperview(newSuperview);
    // A null superview means removal. Dropping the pointer as well makes scrollTimer() read null
    // while the ticker is stopped.
    if (!newSuperview && scrollTimer_) {
        scrollTimer_->invalidate();
        scrollTimer_.reset();
    }
}
