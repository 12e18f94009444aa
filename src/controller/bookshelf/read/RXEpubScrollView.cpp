/*
 * Turns pages by scrolling a strip three view widths wide, in which offsets -1, 0 and 1 lie at
 * positions 0, 1 and 2. currentPage_ is the position last reported; checkPage compares it with the
 * real content offset and sends one notification for each page crossed. Finger scrolling reaches
 * checkPage through scrollViewDidScroll, while move() raises isResetting_ to silence that callback
 * and calls checkPage itself at the end. resetContentPageOffset recentres the strip without
 * reporting anything.
 */
#include "src/controller/bookshelf/read/RXEpubScrollView.h"

#include "platform/views/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kPages = 3;
// A drag whose paging target lies this close to where it began would snap back.
constexpr qreal kSnapBackSlack = 6;
// Points per millisecond, as the scroll view reports a release.
constexpr qreal kTurnVelocity = 0.1;
constexpr qreal kTurnDistance = 40;

} // namespace

RXEpubScrollView::RXEpubScrollView(EpubContentViewManager* epubDelegate)
    : EpubContentViewContainer(epubDelegate) {
    setScrollEnabled(true);
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setScrollsToTop(false);
    // Without bouncing, a finger cannot pull the strip past its first or last page.
    setBounces(false);
    setDelaysContentTouches(false);
    setDecelerationRate(kDecelerationRateNormal);
    setDelegate(this);
}

RXEpubScrollView::~RXEpubScrollView() {
    // Cleared first so that taking the pages out cannot call back into a half-destroyed object.
    setDelegate(nullptr);
    std::vector<platform::View*> held;
    for (const QPointer<platform::View>& page : pages_) {
        held.push_back(page);
    }
    letGoOfPages(held, this);
}

void RXEpubScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // At bounds of 320 by 480 the content is 960 by 480. It is set only on a mismatch, so an
    // ordinary layout pass leaves it alone.
    if (contentSize() != QSizeF(bounds().width() * kPages, bounds().height())) {
        sizeContent();
    }
}

void RXEpubScrollView::sizeContent() {
    // A new size can shift the offset, and that shift must not count as a turn.
    isResetting_ = true;
    setContentSize(QSizeF(bounds().width() * kPages, bounds().height()));
    isResetting_ = false;
}

void RXEpubScrollView::loadPageView(platform::View* view, int offset) {
    if (!view) {
        return;
    }
    const QSizeF size = bounds().size();
    // At a width of 320, offsets -1, 0 and 1 give x = 0, 320 and 640.
    view->setFrame(QRectF((offset + 1) * size.width(), 0, size.width(), size.height()));
    addSubview(view);
    // A page loaded again at another offset is moved but listed only once.
    if (std::find(pages_.begin(), pages_.end(), view) == pages_.end()) {
        pages_.emplace_back(view);
    }
}

void RXEpubScrollView::removePageView(platform::View* view) {
    if (!view) {
        return;
    }
    pages_.erase(std::remove(pages_.begin(), pages_.end(), view), pages_.end());
    // The page may have been placed in another view meanwhile; then it is only forgotten here, not
    // detached.
    if (view->superview() == this) {
        view->removeFromSuperview();
    }
}

void RXEpubScrollView::resetContentPageOffset(int offset) {
    // Set together with the scroll position, so the next checkPage finds no difference to report.
    currentPage_ = offset + 1;
    sizeContent();
    const QPointF rest(bounds().width() * currentPage_, 0);
    // sizeContent lowers the flag on its way out, so it has to be raised again for the offset.
    isResetting_ = true;
    setContentOffset(rest);
    isResetting_ = false;
    if (isDragging()) {
        // Recentred under a finger still down: the content goes on following it from here,
        // as a drag that began on this page.
        platform::PanGestureRecognizer* pan = panGestureRecognizer();
        const qreal y = pan->translationInView(this).y();
        // The drag's start minus the translation must equal the new rest position: a start of 300
        // and a rest of 320 give -20. Clearing the hysteresis keeps the way already used up from
        // counting towards another turn.
        pan->setTranslation(QPointF(dragStartX_ - rest.x(), y), this);
        hysteresisX_ = 0;
    }
}

void RXEpubScrollView::selectingStateChanged(bool selecting) {
    setScrollEnabled(!selecting);
}

void RXEpubScrollView::moveForwardAnimated(bool animated, MoveCompletion completion) {
    move(1, animated, std::move(completion));
}

void RXEpubScrollView::moveBackwardAnimated(bool animated, MoveCompletion completion) {
    move(-1, animated, std::move(completion));
}

void RXEpubScrollView::move(int pages, bool animated, MoveCompletion completion) {
    // One move at a time: a second would start from where the first will end and overshoot.
    if (moving_) {
        return;
    }
    // At a width of 320, a step forward from 320 aims at 640; one more would aim at 960, beyond
    // the last valid offset of 640, and is refused without calling the completion.
    const QPointF target = contentOffset() + QPointF(pages * bounds().width(), 0);
    // Past either end of the three pages there is no page to show: nothing moves, as in the
    // other containers.
    if (target.x() < 0 || target.x() > contentSize().width() - bounds().width()) {
        return;
    }
    isResetting_ = true;
    if (!animated) {
        setContentOffset(target);
        isResetting_ = false;
        checkPage();
        if (completion) {
            completion();
        }
        return;
    }
    QPointer<RXEpubScrollView> guard(this);
    // Both flags stay up until the animation ends, so the offsets in between report nothing.
    moving_ = true;
    platform::View::animate(
        turnAnimationDuration(), 0, platform::AnimationOptions::CurveEaseIn,
        [this, target] { setContentOffset(target); },
        [guard, completion = std::move(completion)](bool) {
            if (!guard) {
                return;
            }
            guard->moving_ = false;
            guard->isResetting_ = false;
            guard->checkPage();
            if (completion) {
                completion();
            }
        });
}

void RXEpubScrollView::checkPage() {
    const qreal width = bounds().width();
    if (width <= 0) {
        return;
    }
    // The fraction is cut off: offset 500 at a width of 320 is still page 1.
    const int page = static_cast<int>(contentOffset().x() / width);
    const int old = currentPage_;
    // Stored before the notifications, so a position set by a listener through
    // resetContentPageOffset is not overwritten afterwards.
    currentPage_ = page;
    for (int i = old; i < page; ++i) {
        notifyNextPage();
    }
    for (int i = page; i < old; ++i) {
        notifyPreviousPage();
    }
}

void RXEpubScrollView::scrollViewDidScroll(platform::ScrollView*) {
    const qreal width = bounds().width();
    if (isResetting_ || width <= 0) {
        return;
    }
    // Only a full page counts. At a width of 320 on page 1, offset 639 reports nothing and 640
    // reports the next page.
    if (std::abs(contentOffset().x() / width - currentPage_) >= 1) {
        checkPage();
    }
}

bool RXEpubScrollView::panShouldBegin(platform::PanGestureRecognizer* pan) {
    hysteresisX_ = pan->translationInView(this).x();
    return ScrollView::panShouldBegin(pan);
}

void RXEpubScrollView::scrollViewWillBeginDragging(platform::ScrollView*) {
    dragStartX_ = contentOffset().x();
}

void RXEpubScrollView::scrollViewWillEndDragging(platform::ScrollView*, const QPointF& velocity,
                                                 QPointF* targetContentOffset) {
    // The finger's way since it came down: what the pan took before the content followed it,
    // and the way the content followed.
    const qreal translation = hysteresisX_ + panGestureRecognizer()->translationInView(this).x();
    const qreal width = bounds().width();
    // A target further away means the paging already turns the page, and adding a width would skip
    // one.
    if (std::abs(dragStartX_ - targetContentOffset->x()) >= kSnapBackSlack) {
        return;
    }
    // Velocity follows the content and translation the finger, hence the opposite signs. A drag
    // from 320 that would settle at 320 with a translation of -50 is sent on to 640.
    if (velocity.x() > kTurnVelocity || translation < -kTurnDistance) {
        targetContentOffset->rx() += width;
    } else if (velocity.x() < -kTurnVelocity || translation > kTurnDistance) {
        targetContentOffset->rx() -= width;
    }
}
