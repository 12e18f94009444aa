/*
 * Checks a progress bar both through its numbers and through the pixels it draws. The value set is
 * kept apart from the value presented: they agree after a plain set, while an animated set lets
 * the presented one catch up as the injected clock advances.
 */
#include "platform/views/ProgressView.h"

#include "platform/views/EventInjector.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace progressviewtest {

namespace {

using platform::EventInjector;
using platform::ProgressView;

QImage render(ProgressView& view) {
    QImage image(view.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // Starts see-through, so a pixel with alpha 0 afterwards is one the view never painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(painter);
    painter.end();
    return image;
}

TEST(ProgressViewTest, ProgressIsClamped) {
    ProgressView bar(QRectF(0, 0, 100, 2));
    const std::pair<float, float> cases[] = {{0.4f, 0.4f}, {-1, 0}, {3, 1}};
    for (const auto& [given, kept] : cases) {
        bar.setProgress(given);
        EXPECT_FLOAT_EQ(bar.progress(), kept);
        EXPECT_FLOAT_EQ(bar.presentedProgress(), kept);
    }
}

TEST(ProgressViewTest, FillsFromTheLeftInItsColours) {
    ProgressView bar(QRectF(0, 0, 100, 2));
    bar.setProgressTintColor(QColor(255, 0, 0));
    bar.setTrackTintColor(QColor(0, 0, 255));
    bar.setProgress(0.3f);
    const QImage image = render(bar);
    // At 0.3 of 100 points the fill ends at x = 30, so the checks sit on either side of that edge
    // and leave column 30 alone.
    EXPECT_EQ(image.pixelColor(10, 1), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(29, 1), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(31, 1), QColor(0, 0, 255));
    // The bar style has no track.
    bar.setProgressViewStyle(ProgressView::Style::Bar);
    EXPECT_EQ(render(bar).pixelColor(80, 1).alpha(), 0);
}

TEST(ProgressViewTest, AnimatedChangesSlideOnTheClock) {
    ProgressView bar(QRectF(0, 0, 100, 2));
    bar.setProgress(0.2f);
    bar.setProgress(0.8f, true);
    // The target is taken at once, while the bar on show stays put until the clock moves.
    EXPECT_FLOAT_EQ(bar.progress(), 0.8f);
    EXPECT_FLOAT_EQ(bar.presentedProgress(), 0.2f);
    EventInjector::advance(125);
    EXPECT_GT(bar.presentedProgress(), 0.2f);
    EXPECT_LT(bar.presentedProgress(), 0.8f);
    // A new target mid-way starts from where the bar is.
    const float midway = bar.presentedProgress();
    bar.setProgress(0.5f, true);
    EXPECT_NEAR(bar.presentedProgress(), midway, 0.01);
    // Enough time for the new slide to finish, so the value must match exactly.
    EventInjector::advance(300);
    EXPECT_FLOAT_EQ(bar.presentedProgress(), 0.5f);
}

} // namespace

} // namespace progressviewtest
