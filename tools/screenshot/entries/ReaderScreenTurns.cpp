// The real reading screen on the generated English book half way through a turn, the finger
// still down in the middle of the page: the slide (mode 1) and the curl (mode 2), on the device
// in use.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"

namespace readerscreenturnsentry {

namespace {

constexpr qint64 kSlide = 1;
constexpr qint64 kCurl = 2;

QImage halfWayTurn(qint64 mode) {
    readershots::ReaderScreenStage stage;
    ReaderManager::sharedManager().setTpAnimationType(mode);
    ReadBookViewController* screen = stage.open({});
    if (!screen) {
        return {};
    }
    platform::EventInjector touches(&stage.window());
    const QRectF bounds = stage.window().bounds();
    const QPointF from(bounds.width() * 0.9, bounds.height() * 0.55);
    touches.drag(from, from - QPointF(bounds.width() / 2, 0), 400, 12, 1, false);
    QCoreApplication::processEvents();
    const QImage shot = stage.snapshot();
    touches.touchesUp(touches.lastTouchIds());
    stage.clock().advance(2000);
    return shot;
}

const screenshot::Entry kSlideHalfWay("reader-screen-slide-half-way",
                                      "The reading screen half way through a slide turn, the "
                                      "finger still down",
                                      [] { return halfWayTurn(kSlide); });
const screenshot::Entry kCurlHalfWay("reader-screen-curl-half-way",
                                     "The reading screen half way through a curl turn, the "
                                     "finger still down",
                                     [] { return halfWayTurn(kCurl); });

} // namespace

} // namespace readerscreenturnsentry
