/*
 * Draws pie charts into images and reads single pixels to check ring, slice order and empty
 * charts. One helper object answers as data source and, where a test sets it, as delegate. The
 * views are 120 x 120 and drawn at scale 1, so the centre is pixel (60, 60) and the outer radius
 * 60.
 */
#include "ui/PieChartView.h"

#include "platform/views/Snapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace piechartviewtest {

namespace {

class Slices : public PieChartViewDataSource, public PieChartViewDelegate {
public:
    std::vector<double> values;
    // No value means that the delegate gives no answer, which is different from a radius of 0.
    std::optional<double> hole;

    long numberOfSlicesInPieChartView(PieChartView*) override { return long(values.size()); }
    double valueForSliceAtIndex(PieChartView*, unsigned long index) override {
        return values[index];
    }
    QColor colorForSliceAtIndex(PieChartView*, unsigned long index) override {
        return index % 2 == 0 ? QColor(Qt::red) : QColor(Qt::blue);
    }
    std::optional<double> centerCircleRadius() override { return hole; }
};

QImage drawn(PieChartView& view) {
    return platform::Snapshot::image(view, 1).qimage();
}

TEST(PieChartViewTest, RingOrFullPieFromTheDelegate) {
    Slices slices;
    slices.values = {1};
    PieChartView view(QRectF(0, 0, 120, 120));
    view.setDatasource(&slices);
    view.setDelegate(&slices);
    // The ring runs from radius 40 to 60: the sample at 50 is in its middle, while the one at 35
    // falls in the hole.
    slices.hole = 40; // thickness 20 about radius 50
    QImage image = drawn(view);
    EXPECT_EQ(image.pixelColor(60 + 50, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60 + 35, 60).alpha(), 0);
    EXPECT_EQ(image.pixelColor(60, 60).alpha(), 0);

    slices.hole.reset(); // a delegate without the answer: a full pie of radius 60
    // The radius changed behind the view's back, so it is told to ask again before it is redrawn.
    view.reloadData();
    image = drawn(view);
    EXPECT_EQ(image.pixelColor(64, 57), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60 + 35, 60), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60 + 55, 60), QColor(Qt::red));
}

TEST(PieChartViewTest, SlicesRunClockwiseFromTwelve) {
    Slices slices;
    // 1 of 4 is a quarter turn. With y growing downwards, (80, 40) lies at half past one, (80, 80)
    // at half past four and (40, 40) at half past ten.
    slices.values = {1, 3}; // red: 12 to 3 o'clock, blue the rest
    PieChartView view(QRectF(0, 0, 120, 120));
    view.setDatasource(&slices);
    const QImage image = drawn(view);
    EXPECT_EQ(image.pixelColor(80, 40), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(80, 80), QColor(Qt::blue));
}

TEST(PieChartViewTest, NothingForNoSlicesOrSlicesSummingToZero) {
    // Two zero slices are not the same as none: there are slices to draw, but their shares of a
    // zero sum are undefined.
    for (const std::vector<double>& values : {std::vector<double>{}, std::vector<double>{0, 0}}) {
        Slices slices;
        slices.values = values;
        PieChartView view(QRectF(0, 0, 120, 120));
        view.setDatasource(&slices);
        const QImage image = drawn(view);
        bool empty = true;
        for (int y = 0; y < image.height(); y += 5) {
            for (int x = 0; x < image.width(); x += 5) {
                empty = empty && image.pixelColor(x, y).alpha() == 0;
            }
        }
        EXPECT_TRUE(empty) << values.size() << " slices";
    }
}

} // namespace

} // namespace piechartviewtest
