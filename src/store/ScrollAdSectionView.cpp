/*
 * Runs an endless carousel on three picture slots, with the page control's current page as the
 * single record of which banner is shown. A new list passes from resetBanners through
 * refreshScrollView to reloadScrollView, which fills the slots around that page. At rest the
 * strip's offset is one page width, the middle slot. A finished swipe and the timer's advance both
 * end in changePage, which reads the offset to find the direction, moves the page and fills the
 * slots again. Dragging and leaving the window stop the timer; the end of a drag and entering a
 * window start it again.
 */
#include "src/store/ScrollAdSectionView.h"

#include "src/store/BSBanner.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ImageLoader.h"
#include "platform/components/WebImage.h"
#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/views/ImageView.h"
#include "platform/views/PageControl.h"
#include "platform/views/TapGestureRecognizer.h"

#include <QtCore/QUrl>

namespace {

// The strip stops this short of the bottom, leaving a hairline of the page below.
constexpr qreal kScrollBottomGap = 0.5;
// The indicator sits this far above the strip's bottom, this high, and keeps this far from
// the sides at creation.
constexpr qreal kIndicatorRise = 13;
constexpr qreal kIndicatorHeight = 5;
constexpr qreal kIndicatorInset = 16;
const QColor kIndicatorDotColor(0, 0, 0, qRound(0.2 * 255));

constexpr int kPreviousSlot = 0;
constexpr int kCurrentSlot = 1;
constexpr int kNextSlot = 2;

// The right-aligned indicator's distance to the right edge: 16, 24 on a tablet.
qreal indicatorRightInset() {
    return storemetrics::margin();
}

} // namespace

// Until a list is shown, the content is a single page wide and no picture views exist. Starting
// laidOutSize_ at the given size makes a first layout at that same size do nothing.
ScrollAdSectionView::ScrollAdSectionView(const QRectF& frame)
    : View(frame)
    , laidOutSize_(frame.size()) {
    const qreal width = frame.width();
    const qreal height = frame.height();

    container_ = new platform::View(bounds());
    container_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    container_->setBackgroundColor(Qt::transparent);
    addSubview(container_);

    // The strip follows the carousel's size too: a cell makes it before it has its own size.
    scrollView_ = new platform::ScrollView(QRectF(0, 0, width, height - kScrollBottomGap));
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setBackgroundColor(Qt::transparent);
    scrollView_->setContentSize(QSizeF(width, height));
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setDelegate(this);
    auto* tap = new platform::TapGestureRecognizer();
    tap->addTarget(this, &ScrollAdSectionView::onTapBanner);
    scrollView_->addGestureRecognizer(tap);
    container_->addSubview(scrollView_);

    pageController_ = new platform::PageControl(
        QRectF(kIndicatorInset, scrollView_->frame().height() - kIndicatorRise,
               width - 2 * kIndicatorInset, kIndicatorHeight));
    pageController_->setPageIndicatorTintColor(kIndicatorDotColor);
    pageController_->setHidesForSinglePage(true);
    QEBThemeColor::qeb_updateColorWithBlock<platform::PageControl>(
        pageController_, [](platform::PageControl* control) {
            control->setCurrentPageIndicatorTintColor(QEBConstants::themeMainColor());
        });
    container_->addSubview(pageController_);
}

ScrollAdSectionView::~ScrollAdSectionView() {
    // The timer's callback captures this view, so it has to be stopped before the view goes.
    stopTimer();
}

void ScrollAdSectionView::resetBanners(const Banners& banners) {
    // A list of another length is another list: a shorter one must not leave removed banners
    // showing and opening.
    bool changed = banners.size() != allBanners_.size();
    // Reached with equal lengths, so each index is valid in both lists; the loop ends at the first
    // differing sid.
    for (qsizetype at = 0; !changed && at < banners.size(); ++at) {
        changed = banners.at(at)->sid() != allBanners_.at(at)->sid();
    }
    if (!changed) {
        return;
    }
    allBanners_ = banners;
    refreshScrollView();
    // Follows the new count: runs again for several banners, stays stopped for one or none.
    restartTimer();
}

void ScrollAdSectionView::setOffset(double offset) {
    offset_ = offset;
    // Zero is included so that the container returns to the top when a pull ends. Moving the
    // container takes strip and indicator along together and leaves this view's own frame alone.
    if (offset <= 0) {
        QRectF frame = container_->frame();
        frame.moveTop(offset);
        container_->setFrame(frame);
    }
}

void ScrollAdSectionView::onTapBanner(platform::TapGestureRecognizer*) {
    if (auto* d = delegate()) {
        d->scrollAdView(this, pageController_->currentPage());
    }
}

// Null both for a slot outside 0 to 2 and for one whose picture has not been made yet.
platform::ImageView* ScrollAdSectionView::bannerView(int slot) const {
    return slot >= 0 && slot < int(allBannerViews_.size()) ? allBannerViews_.at(slot).data()
                                                           : nullptr;
}

void ScrollAdSectionView::scrollViewWillBeginDragging(platform::ScrollView*) {
    stopTimer();
}

void ScrollAdSectionView::scrollViewDidEndDragging(platform::ScrollView*, bool) {
    // The drag stopped the timer at its start, so a full interval passes after the finger lifts
    // before the next automatic advance.
    if ((!autoScrollTimer_ || !autoScrollTimer_->isValid()) && !allBanners_.isEmpty()) {
        restartTimer();
    }
}

void ScrollAdSectionView::scrollViewDidEndDecelerating(platform::ScrollView*) {
    changePage();
}

void ScrollAdSectionView::willMoveToWindow(platform::View* newWindow) {
    View::willMoveToWindow(newWindow);
    if (newWindow) {
        restartTimer();
    } else {
        stopTimer();
    }
}

void ScrollAdSectionView::layoutSubviews() {
    View::layoutSubviews();
    const QSizeF size = bounds().size();
    if (size == laidOutSize_) {
        return;
    }
    laidOutSize_ = size;
    // Resized after the list came (a cell gets its size after it is handed its banners): the
    // three pictures and the indicator are placed again and the strip rests on the middle.
    if (hasShownList_) {
        // The slots' x positions and the resting offset are multiples of the page width, so a new
        // width invalidates them all. Going from 320 to 375 puts the pictures at 0, 375 and 750
        // and the offset at 375; the old offset of 320 would show parts of two banners.
        scrollView_->setContentSize(QSizeF(3 * size.width(), scrollView_->frame().height()));
        placeIndicator();
        placeSlots();
        scrollView_->setContentOffset(
            QPointF(scrollView_->frame().width(), scrollView_->contentOffset().y()));
    }
}

void ScrollAdSectionView::refreshScrollView() {
    const qsizetype count = allBanners_.size();
    hasShownList_ = true;
    scrollView_->setContentSize(QSizeF(3 * bounds().width(), scrollView_->frame().height()));
    // The content is three pages wide even for one banner, whose picture then fills every slot, so
    // scrolling has to be switched off explicitly.
    scrollView_->setScrollEnabled(count > 1);
    pageController_->setNumberOfPages(int(count));
    pageController_->setCurrentPage(0);
    // One banner (or none) has no page to point at.
    pageController_->setHidden(count <= 1);
    // Needs the page count set above, because the indicator's width is worked out from it.
    placeIndicator();
    reloadScrollView();
}

void ScrollAdSectionView::placeIndicator() {
    const qreal viewWidth = bounds().width();
    const qreal width =
        platform::PageControl::sizeForNumberOfPages(pageController_->numberOfPages()).width();
    // With a view 375 wide, an indicator 60 wide and an inset of 16, x is 157.5 when centred and
    // 375 - 60 - 16 = 299 at the right.
    const qreal x = centerAlignmentIndicator_ ? (viewWidth - width) / 2
                                              : viewWidth - width - indicatorRightInset();
    pageController_->setFrame(
        QRectF(x, scrollView_->frame().height() - kIndicatorRise, width, kIndicatorHeight));
}

void ScrollAdSectionView::placeSlots() {
    const QRectF visible = scrollView_->bounds();
    for (int slot = 0; slot < int(allBannerViews_.size()); ++slot) {
        if (platform::ImageView* view = allBannerViews_.at(slot)) {
            view->setFrame(
                QRectF(slot * visible.width(), visible.top(), visible.width(), visible.height()));
        }
    }
}

void ScrollAdSectionView::reloadScrollView() {
    // The middle slot is filled before the strip jumps to it, so the jump lands on the banner that
    // was just scrolled to. The neighbours are off screen by then and can change afterwards.
    fillSlot(kCurrentSlot);
    scrollView_->setContentOffset(
        QPointF(scrollView_->frame().width(), scrollView_->contentOffset().y()));
    fillSlot(kNextSlot);
    fillSlot(kPreviousSlot);
}

void ScrollAdSectionView::fillSlot(int slot) {
    QPointer<platform::ImageView>& view = allBannerViews_.at(slot);
    if (allBanners_.isEmpty()) {
        // Nothing to show: a picture of a banner that is gone must not stay.
        if (view) {
            platform::webimage::setImageWithURL(*view, QUrl());
        }
        return;
    }
    if (!view) {
        view = new platform::ImageView(QRectF(QPointF(), scrollView_->bounds().size()));
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view->setClipsToBounds(true);
        view->setContentMode(platform::ContentMode::ScaleAspectFill);
    }
    // The slot number becomes a step of -1, 0 or +1 from the current page. With two banners and
    // page 0, the previous and the next slot both show banner 1.
    const qint64 index = wrapped(pageController_->currentPage() + slot - kCurrentSlot);
    platform::webimage::setImageWithURL(
        *view, QUrl(allBanners_.at(index)->imgUri()), platform::Image(),
        platform::ImageLoadOption::RetryFailed | platform::ImageLoadOption::FitToView);
    // The views are kept and refilled for later pages, so each is added to the strip just once.
    if (!view->superview()) {
        scrollView_->addSubview(view);
    }
    const QRectF frame = view->frame();
    // The slot's place is set again on every fill; the top follows the strip's bounds, so the
    // picture lines up with the visible area.
    view->setFrame(QRectF(slot * scrollView_->frame().width(), scrollView_->bounds().top(),
                          frame.width(), frame.height()));
}

// Corrects one step past either end: with 3 banners, -1 becomes 2 and 3 becomes 0. It adds or
// subtracts the count once and is no full modulo, so callers must stay within one count of the
// valid range, and the list must not be empty.
qint64 ScrollAdSectionView::wrapped(qint64 page) const {
    const qint64 count = allBanners_.size();
    if (page < 0) {
        page += count;
    } else if (page >= count) {
        page -= count;
    }
    return page;
}

void ScrollAdSectionView::changePage() {
    // With no banners there is no page to move to.
    if (allBanners_.isEmpty()) {
        return;
    }
    const qreal w = scrollView_->bounds().width();
    const qreal x = scrollView_->contentOffset().x();
    qint64 page = pageController_->currentPage();
    // One point of tolerance keeps a rounded resting offset from counting as a move. At a width of
    // 320, offset 0 means the previous banner, 640 the next one, and 320.5 leaves the page as it
    // is.
    if (x < w - 1) {
        page -= 1;
    } else if (x > w + 1) {
        page += 1;
    }
    pageController_->setCurrentPage(int(wrapped(page)));
    reloadScrollView();
}

void ScrollAdSectionView::restartTimer() {
    // Stopping first means two timers never run side by side, and the interval starts afresh.
    stopTimer();
    if (allBanners_.size() > 1) {
        autoScrollTimer_ = platform::Timer::scheduled(
            kAutoScrollIntervalMs, true, [this](platform::Timer&) { advance(); }, this);
    }
}

void ScrollAdSectionView::stopTimer() {
    if (autoScrollTimer_) {
        // Others can hold this timer through autoScrollTimer(), so it is invalidated and not
        // merely released.
        autoScrollTimer_->invalidate();
        autoScrollTimer_.reset();
    }
}

void ScrollAdSectionView::advance() {
    // resetBanners can start the timer while the view is in no window; the first tick then ends it
    // here, and willMoveToWindow starts it again on entry.
    if (scrollView_->isDragging() || !window() || allBanners_.size() <= 1) {
        stopTimer();
        return;
    }
    // Scrolls with animation from the middle slot to the next one, for example from 320 to 640.
    // changePage waits because it judges by the offset: read at once, it could still be near 320
    // and count as no move.
    scrollView_->setContentOffset(
        QPointF(2 * scrollView_->frame().width(), scrollView_->contentOffset().y()), true);
    platform::Clock::current().schedule(
        kAdvanceSettleMs, [this] { changePage(); }, this);
}
