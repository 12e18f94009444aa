/*
 * Checks a page control's size, the range of its current page, its answer to taps and its drawing.
 * Taps are sent through a window by an injector and seen through the control's ValueChanged
 * action, while the drawing is checked by rendering into a picture and reading single pixels.
 */
#include "platform/views/PageControl.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace pagecontroltest {

namespace {

using platform::Control;
using platform::EventInjector;
using platform::PageControl;
using platform::Window;

TEST(PageControlTest, SizeForPages) {
    // The widths fit 7 a dot and 9 between dots: three pages give 3 * 7 + 2 * 9 = 39. No pages
    // give 0, not a negative width.
    const std::pair<int, qreal> cases[] = {{0, 0}, {1, 7}, {3, 39}, {10, 151}};
    for (const auto& [pages, width] : cases) {
        EXPECT_EQ(PageControl::sizeForNumberOfPages(pages), QSizeF(width, 37)) << pages;
    }
}

TEST(PageControlTest, CurrentPageStaysInRange) {
    PageControl dots;
    dots.setNumberOfPages(3);
    dots.setCurrentPage(5);
    EXPECT_EQ(dots.currentPage(), 2);
    dots.setCurrentPage(-1);
    EXPECT_EQ(dots.currentPage(), 0);
    dots.setCurrentPage(2);
    // Page 2 was the last of three; with two pages left it must fall back to 1.
    dots.setNumberOfPages(2);
    EXPECT_EQ(dots.currentPage(), 1);
}

TEST(PageControlTest, TapsStepTowardsTheirSide) {
    EventInjector::advance(1000);
    Window window;
    window.makeKeyAndVisible();
    auto* dots = new PageControl(QRectF(0, 100, 200, 37));
    dots->setNumberOfPages(3);
    window.addSubview(dots);
    std::vector<int> pages;
    // Reads the page inside the action, so it also shows that the page is already changed when the
    // event is sent.
    dots->addAction([&](Control*, platform::Event*) { pages.push_back(dots->currentPage()); },
                    Control::ValueChanged);
    EventInjector in(&window);
    const auto tapAt = [&](qreal x) {
        // Puts time between the taps, so that they do not follow each other at the same moment.
        EventInjector::advance(1000);
        in.tap(QPointF(x, 118));
    };
    // The control is 200 wide, so 150 is on its right half and steps forward, and 20 is on its
    // left half and steps back.
    tapAt(150); // 1
    tapAt(150); // 2
    tapAt(150); // stays 2: no event
    tapAt(20);  // 1
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 1}));

    // Deferred display: the dots keep showing the old page until told.
    dots->setDefersCurrentPageDisplay(true);
    tapAt(20);
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_EQ(dots->displayedPage(), 1);
    dots->updateCurrentPageDisplay();
    EXPECT_EQ(dots->displayedPage(), 0);
}

TEST(PageControlTest, DrawsTheCurrentDotBrighter) {
    // Exactly the size for three pages. The dots start at 0, 16 and 32, so pixels 3, 19 and 35 are
    // their middles, and 18 is the middle row of 37.
    PageControl dots(QRectF(0, 0, 39, 37));
    dots.setNumberOfPages(3);
    dots.setCurrentPage(1);
    dots.setPageIndicatorTintColor(QColor(0, 0, 255));
    dots.setCurrentPageIndicatorTintColor(QColor(255, 0, 0));
    const auto render = [&] {
        QImage image(39, 37, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        dots.render(painter);
        // Ended before the picture is returned, so that no painter is still active on it.
        painter.end();
        return image;
    };
    QImage image = render();
    EXPECT_EQ(image.pixelColor(3, 18), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(19, 18), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(35, 18), QColor(0, 0, 255));
    // A single page hides when asked to.
    dots.setNumberOfPages(1);
    dots.setHidesForSinglePage(true);
    image = render();
    // The transparent fill shows where the current dot was red before.
    EXPECT_EQ(image.pixelColor(19, 18).alpha(), 0);
}

} // namespace

} // namespace pagecontroltest
