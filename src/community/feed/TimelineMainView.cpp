/*
 * Keeps a title bar and a paged scroll area on the same page, with the bar's selection as the
 * meeting point. A tap on a title arrives in tapTimelineToolBarWithButtonIndex; a settled swipe
 * calls setSelectedIndex, whose callback leads to the same method. That method moves the area
 * first and then tells the owner.
 */
#include "src/community/feed/TimelineMainView.h"

TimelineMainView::TimelineMainView(const QRectF& frame, const QStringList& titles)
    : platform::View(frame) {
    const qreal w = frame.width();
    timelineToolBar_ = new TimelineToolBar(QRectF(0, 0, w, kToolBarHeight), titles);
    timelineToolBar_->setDelegate(this);
    addSubview(timelineToolBar_);

    tableViewContainer_ =
        new platform::ScrollView(QRectF(0, kToolBarHeight, w, frame.height() - kToolBarHeight));
    tableViewContainer_->setBackgroundColor(QColor(kPagingGrey, kPagingGrey, kPagingGrey));
    tableViewContainer_->setPagingEnabled(true);
    tableViewContainer_->setShowsHorizontalScrollIndicator(false);
    tableViewContainer_->setShowsVerticalScrollIndicator(false);
    tableViewContainer_->setAutoresizesSubviews(true);
    // Three titles at width 320 make the content 960 wide; the zero height leaves nothing to
    // scroll vertically.
    tableViewContainer_->setContentSize(QSizeF(titles.size() * w, 0));
    tableViewContainer_->setDelegate(this);
    addSubview(tableViewContainer_);
}

TimelineMainView::~TimelineMainView() {
    if (tableViewContainer_) {
        tableViewContainer_->setDelegate(nullptr);
    }
    if (timelineToolBar_) {
        timelineToolBar_->setDelegate(nullptr);
    }
}

void TimelineMainView::tapTimelineToolBarWithButtonIndex(int index) {
    const QPointF offset = tableViewContainer_->contentOffset();
    tableViewContainer_->setContentOffset(
        QPointF(tableViewContainer_->bounds().width() * index, offset.y()), false);
    if (delegate_) {
        delegate_->tapTimelineToolBarWithButtonIndex(index);
    }
}

void TimelineMainView::scrollViewDidEndDecelerating(platform::ScrollView* scrollView) {
    if (scrollView != tableViewContainer_) {
        return;
    }
    // Offset 640 over width 320 selects page 2. A zero width has no page and must not reach the
    // division.
    const qreal width = scrollView->bounds().width();
    if (width <= 0) {
        return;
    }
    // A page that settles where it started selects nothing new, so the owner hears nothing.
    timelineToolBar_->setSelectedIndex(int(scrollView->contentOffset().x() / width));
}
