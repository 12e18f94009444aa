// Taps on the page of the PDF reading screen: the single tap's zones and the double tap's zoom.

#include "pdf/PDFReaderVC.h"

#include "platform/views/Control.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Touch.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "ui/ZMActionSheet.h"

namespace {

// The middle of the page takes this share of its width (and height) from each side.
constexpr qreal kMiddleInset = 0.3;
// How far the turning zones reach past the thirds of the height, in points.
constexpr qreal kZoneOverlap = 16;

} // namespace

platform::TapGestureRecognizer* PDFReaderVC::singleTap() const {
    return singleTap_;
}

platform::TapGestureRecognizer* PDFReaderVC::doubleTap() const {
    return doubleTap_;
}

// The order of the tests settles overlaps: the middle box first, then Previous, then Next. On a
// 300 by 600 page the middle box spans x 90 to 210 and y 180 to 420. A tap at (150, 100) lies
// above y 184 and gives Previous; (250, 100) fails both Previous tests and gives Next.
PDFReaderVC::TapAction PDFReaderVC::singleTapAction(const QPointF& point, const QSizeF& size,
                                                    bool vertical) {
    const qreal w = size.width();
    const qreal h = size.height();
    const QRectF middle(w * kMiddleInset, h * kMiddleInset, w * (1 - 2 * kMiddleInset),
                        h * (1 - 2 * kMiddleInset));
    if (middle.contains(point)) {
        return TapAction::Middle;
    }
    // A vertical column has no turning zones, so outside the middle box a tap does nothing.
    if (vertical) {
        return TapAction::None;
    }
    const qreal x = point.x();
    const qreal y = point.y();
    if ((x < 2 * w / 3 && y < h / 3 - kZoneOverlap) || (x < w / 3 && y > h / 3 - kZoneOverlap)) {
        return TapAction::Previous;
    }
    if ((x > 2 * w / 3 && y < 2 * h / 3 + kZoneOverlap) ||
        (x > w / 3 && y > 2 * h / 3 + kZoneOverlap)) {
        return TapAction::Next;
    }
    // Short pages leave a strip between the zones. With a height of 300 the upper Previous zone
    // ends at y 84 and the middle box starts at y 90, so a tap at half the width and y 87 falls
    // through to here.
    return TapAction::Middle;
}

namespace {

// The part of `view`'s bounds between the top bar and the bottom bar.
QRectF pageBand(const platform::View* view, const platform::View* topBar,
                const platform::View* bottomBar) {
    const QRectF bounds = view->bounds();
    const qreal top = bounds.y() + (topBar ? topBar->frame().bottom() : bounds.top());
    const qreal bottom = bottomBar ? bottomBar->frame().top() : bounds.bottom();
    return {bounds.x(), top, bounds.width(), bottom - top};
}

} // namespace

bool PDFReaderVC::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer* recognizer,
                                                      platform::Touch* touch) {
    const ZMActionSheet* sheet = currentActionSheet();
    // An open sheet or side panel takes precedence, whichever recognizer is asking.
    if ((sheet && sheet->isVisible()) || sideVCOpened_) {
        return false;
    }
    // The single tap is limited to the band between the bars, so a press on a bar does not also
    // turn the page.
    if (recognizer == singleTap_) {
        const platform::View* on = recognizer->view();
        return on && pageBand(on, topNaviBar(), progressView()).contains(touch->locationInView(on));
    }
    // Other recognizers stay off controls, which handle their own presses.
    return !qobject_cast<platform::Control*>(touch->view());
}

void PDFReaderVC::handleSingleTap(platform::TapGestureRecognizer* recognizer) {
    if (recognizer->state() != platform::GestureRecognizer::State::Ended) {
        return;
    }
    const platform::View* on = recognizer->view();
    switch (singleTapAction(recognizer->locationInView(on), on->bounds().size(), isVertical())) {
    case TapAction::Middle:
        didPressedMiddle();
        break;
    case TapAction::Previous:
        pdfScrollView()->prePage();
        break;
    case TapAction::Next:
        pdfScrollView()->nextPage();
        break;
    case TapAction::None:
        break;
    }
}

void PDFReaderVC::turnPageByKey(int step) {
    const ZMActionSheet* sheet = currentActionSheet();
    if (!didCalculation_ || !document_ || sideVCOpened_ || (sheet && sheet->isVisible())) {
        return;
    }
    PDFScrollView* container = pdfScrollView();
    // Sideways paging uses just the sign of the step; the column below adds the step to the page
    // index.
    if (!isVertical()) {
        if (step < 0) {
            container->prePage();
        } else {
            container->nextPage();
        }
        return;
    }
    const qint64 target = container->currentPage() + step;
    // Indexes start at 0, so with 10 pages a step of +1 from page 9 gives 10 and is dropped.
    if (target >= 0 && target < container->pageCount()) {
        container->jumpToPage(target);
    }
}

void PDFReaderVC::handleDoubleTapGesture(platform::TapGestureRecognizer* recognizer) {
    const ZMActionSheet* sheet = currentActionSheet();
    if ((sheet && sheet->isVisible()) ||
        recognizer->state() != platform::GestureRecognizer::State::Ended) {
        return;
    }
    const platform::View* on = recognizer->view();
    const QPointF point = recognizer->locationInView(on);
    if (!pageBand(on, topNaviBar(), progressView()).contains(point)) {
        return;
    }
    // The tap was measured in the recognizer's view, while the zoom needs its centre in the scroll
    // view's coordinates.
    platform::ScrollView* scroll = pdfScrollView()->scrollView();
    pdfScrollView()->zoomToLocation(scroll->convertPointFromView(point, on));
}
