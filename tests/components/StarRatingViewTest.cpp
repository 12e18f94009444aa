#include "platform/components/StarRatingView.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace starratingviewtest {

namespace {

using platform::Image;
using platform::StarRatingView;

class RecordingDelegate : public platform::StarRatingViewDelegate {
public:
    std::vector<double> rates;
    void rateViewChangedToNewRate(StarRatingView*, double rate) override { rates.push_back(rate); }
};

Image star(const QColor& color) {
    return Image::filled(color, QSizeF(20, 20));
}

TEST(StarRatingViewTest, StarsArePlacedByAlignmentPaddingAndOrigin) {
    struct Case {
        StarRatingView::Alignment alignment;
        qreal firstLeft;
    };
    // Five 20-point stars with 5 points between them make a 120-point row in a 200-point view.
    const Case cases[] = {{StarRatingView::Alignment::Left, 0},
                          {StarRatingView::Alignment::Center, 40},
                          {StarRatingView::Alignment::Right, 80}};
    for (const Case& c : cases) {
        StarRatingView view(QRectF(0, 0, 200, 30), star(Qt::yellow), star(Qt::gray));
        view.setPadding(5);
        view.setAlignment(c.alignment);
        view.setStartOriginY(4);
        EXPECT_EQ(view.starRect(0), QRectF(c.firstLeft, 4, 20, 20));
        EXPECT_EQ(view.starRect(4), QRectF(c.firstLeft + 100, 4, 20, 20));
    }
    StarRatingView view(QRectF(), star(Qt::yellow), star(Qt::gray));
    view.setPadding(8);
    EXPECT_EQ(view.sizeThatFits(QSizeF()), QSizeF(132, 20));
}

TEST(StarRatingViewTest, RateIsClampedAndEveryChangeIsTold) {
    StarRatingView view(QRectF(0, 0, 100, 20), star(Qt::yellow), star(Qt::gray));
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.setRate(3.5);
    view.setRate(3.5); // no change, no call
    view.setRate(9);
    view.setRate(-2);
    EXPECT_EQ(delegate.rates, (std::vector<double>{3.5, 5, 0}));
    view.setMinimumRate(1);
    EXPECT_DOUBLE_EQ(view.rate(), 1) << "raised to the new minimum";
    view.setRate(0);
    EXPECT_DOUBLE_EQ(view.rate(), 1);
}

TEST(StarRatingViewTest, DrawsFullPartAndEmptyStars) {
    StarRatingView view(QRectF(0, 0, 100, 20), star(QColor(255, 200, 0)),
                        star(QColor(200, 200, 200)));
    view.setRate(2.5);
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.render(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 200, 0));   // star 1 full
    EXPECT_EQ(image.pixelColor(45, 10), QColor(255, 200, 0));   // star 3, left half
    EXPECT_EQ(image.pixelColor(55, 10), QColor(200, 200, 200)); // star 3, right half
    EXPECT_EQ(image.pixelColor(90, 10), QColor(200, 200, 200)); // star 5 empty
}

TEST(StarRatingViewTest, EditingFollowsTheFingerDownToTheMinimum) {
    platform::Window window;
    window.makeKeyAndVisible();
    auto* view = new StarRatingView(QRectF(0, 100, 100, 20), star(Qt::yellow), star(Qt::gray));
    window.addSubview(view);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    platform::EventInjector touch(&window);

    touch.tap(QPointF(50, 110));
    EXPECT_DOUBLE_EQ(view->rate(), 0) << "read-only by default";

    view->setEditable(true);
    view->setMinimumRate(1);
    touch.tap(QPointF(65, 110));
    EXPECT_DOUBLE_EQ(view->rate(), 4);
    touch.tap(QPointF(2, 110));
    EXPECT_DOUBLE_EQ(view->rate(), 1);
    touch.drag(QPointF(10, 110), QPointF(99, 110));
    EXPECT_DOUBLE_EQ(view->rate(), 5);
    view->setAllowsHalfStars(true);
    EXPECT_DOUBLE_EQ(view->rateForPoint(45), 2.5);
    EXPECT_DOUBLE_EQ(view->rateForPoint(-30), 1);
    EXPECT_DOUBLE_EQ(delegate.rates.front(), 1);
}

} // namespace

} // namespace starratingviewtest
