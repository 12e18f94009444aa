/*
 * Checks where a magnifier places itself for a touch point and what it draws, by reading single
 * pixels of its image against views of known colour. The first test puts the loupe beside the
 * magnified page in the window; the second tries it with no target and then inside the page it
 * magnifies.
 */
#include "platform/components/MagnifierView.h"

#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace magnifierviewtest {

namespace {

using platform::MagnifierView;
using platform::View;

TEST(MagnifierViewTest, FloatsAboveThePointAndShowsItEnlarged) {
    platform::Window window;
    window.makeKeyAndVisible();
    auto* page = new View(QRectF(0, 100, 375, 400));
    page->setBackgroundColor(QColor(255, 255, 255));
    window.addSubview(page);
    auto* mark = new View(QRectF(190, 190, 20, 20)); // centred on (200, 200)
    mark->setBackgroundColor(QColor(255, 0, 0));
    page->addSubview(mark);

    auto* loupe = new MagnifierView();
    window.addSubview(loupe);
    loupe->setViewToMagnify(page);
    // The point is in the page's coordinates. The page starts at y = 100, so y = 200 there is 300
    // in the window, where the bottom edge is checked.
    loupe->setTouchPoint(QPointF(200, 200));
    EXPECT_DOUBLE_EQ(loupe->center().x(), 200);
    EXPECT_DOUBLE_EQ(loupe->frame().bottom(), 300 - MagnifierView::kLift);

    const QImage shown = loupe->magnifiedImage();
    // Used for both column and row, which relies on the image being square.
    const int mid = shown.width() / 2;
    EXPECT_EQ(shown.pixelColor(mid, mid), QColor(255, 0, 0));
    // 10 points from the mark's centre is its edge; at 1.5x it lies 15 points from the lens's.
    EXPECT_EQ(shown.pixelColor(mid + 13, mid), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(mid + 17, mid), QColor(255, 255, 255));

    loupe->setMagnification(3);
    // At 3x the mark's edge lies 10 * 3 = 30 from the middle, so 27 is still red; at the earlier
    // scale it was white.
    EXPECT_EQ(loupe->magnifiedImage().pixelColor(mid + 27, mid), QColor(255, 0, 0));
    // Zero is not kept as a scale but puts the default back.
    loupe->setMagnification(0);
    EXPECT_DOUBLE_EQ(loupe->magnification(), MagnifierView::kDefaultScale);
}

TEST(MagnifierViewTest, WithoutAViewOrInsideItsOwnTargetItStaysSafe) {
    MagnifierView loose;
    loose.setTouchPoint(QPointF(5, 5));
    // With nothing to magnify, the image is still drawn, with white at this pixel.
    EXPECT_EQ(loose.magnifiedImage().pixelColor(10, 10), QColor(255, 255, 255));

    platform::Window window;
    window.makeKeyAndVisible();
    auto* page = new View(QRectF(0, 0, 375, 600));
    page->setBackgroundColor(QColor(0, 0, 255));
    window.addSubview(page);
    auto* loupe = new MagnifierView();
    page->addSubview(loupe); // renders the view it sits in without recursing
    loupe->setViewToMagnify(page);
    loupe->setTouchPoint(QPointF(100, 400));
    const QImage shown = loupe->magnifiedImage();
    // The loupe floats above the touch point within the page, and the centre must still show the
    // page's blue.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0, 0, 255));
}

} // namespace

} // namespace magnifierviewtest
