// The reading screen while the reader pulls the page down to bookmark it, on the device in
// use: the finger held half way to the distance that adds the bookmark, the page following
// it, the strip with its prompt uncovered above the page and the ribbon fading in at the top
// right.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "notes/BookmarkView.h"
#include "platform/views/EventInjector.h"

#include <QtCore/QCoreApplication>

namespace readingscreenpullbookmarkentry {

namespace {

// The page follows the finger at this share of its way; a release adds the bookmark once the
// page has dropped further than the strip is high.
constexpr qreal kPageFollowShare = 0.6;

QImage pullHalfWay() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open({});
    if (!screen || !screen->pullBookmarkView()) {
        return {};
    }
    const qreal halfWay = screen->pullBookmarkView()->frame().height() / kPageFollowShare / 2;
    const QRectF page = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);
    const QPointF from(page.center().x(), page.top() + page.height() / 3);
    platform::EventInjector finger(&stage.window());
    finger.drag(from, from + QPointF(0, halfWay), 300, 10, 1, false);
    QCoreApplication::processEvents();
    const QImage image = stage.snapshot();
    finger.touchUp(finger.lastTouchIds().front());
    stage.settlePages();
    return image;
}

const screenshot::Entry kPullHalfWay("reading-screen-pull-bookmark",
                                     "The page pulled down half way to adding a bookmark: the "
                                     "strip with \"下拉添加书签\" above it, the ribbon fading in",
                                     pullHalfWay);

} // namespace

} // namespace readingscreenpullbookmarkentry
