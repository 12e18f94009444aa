/*
 * Checks where a text bubble lands for a given point: above it for type 1, to its left or right
 * for types 2 and 3. The width depends on the font, so a case first measures it in a wide probe
 * view and then sizes the real superview as a multiple of it, which keeps the proportions the same
 * with other font metrics.
 */
#include "ui/QVPopShowView.h"

#include "platform/views/Label.h"

#include <gtest/gtest.h>

namespace qvpopshowviewtest {

namespace {

// A bubble made for `text`: its width L comes from the text, so the cases are given in L.
struct Placed {
    // Copied out because the bubble is destroyed when place returns. The type is read after
    // placement, which may change the one that was set.
    QRectF frame;
    QPointF pointer;
    int type;
};
Placed place(int type, const QPointF& point, const QString& text, platform::View& superView) {
    QVPopShowView pop(QRectF(0, 0, 40, 27));
    pop.setDrawType(type);
    pop.setTextLabFontSize(12);
    pop.setPopPoint(point, text, &superView);
    return {pop.frame(), pop.startPoint(), pop.drawType()};
}

TEST(QVPopShowViewTest, AboveThePointKeptInsideTheSuperview) {
    const QString text = QStringLiteral("三月  12条");
    platform::View probe(QRectF(0, 0, 1000, 100));
    const qreal l = place(1, QPointF(500, 50), text, probe).frame.width();
    {
        QVPopShowView pop(QRectF(0, 0, 40, 27));
        pop.setTextLabFontSize(12);
        pop.setPopPoint(QPointF(500, 50), text, &probe);
        EXPECT_EQ(l, pop.textLab()->frame().width());
        EXPECT_EQ(pop.textLab()->frame().x(), 0);
        EXPECT_EQ(pop.textLab()->frame().y(), (27 - 6 - pop.textLab()->frame().height()) / 2);
    }
    // With L = 60 in a 300-point view these are the points 3, 20, 150, 270, 290 and 297.
    const qreal ws = 5 * l;
    platform::View superView(QRectF(0, 0, ws, 100));
    struct Case {
        qreal px;
        qreal x;
        qreal pointer;
    };
    // In each row x plus pointer equals px, so the tip stays on the point. With L = 60, point 290
    // has the frame stopped at 240 and the tip at 50. The tip keeps 6 points from either end, so
    // point 297 pushes the frame 3 past the edge, to 243, with the tip at 54.
    const Case cases[] = {
        {3, -3, 6},
        {l / 3, 0, l / 3},
        {ws / 2, ws / 2 - l / 2, l / 2},
        {ws - l / 2, ws - l, l / 2},
        {ws - 10, ws - l, l - 10},
        {ws - 3, ws - l + 3, l - 6},
    };
    for (const Case& c : cases) {
        const Placed placed = place(1, QPointF(c.px, 80), text, superView);
        EXPECT_NEAR(placed.frame.x(), c.x, 1e-9) << "px " << c.px;
        EXPECT_EQ(placed.frame.y(), 80 - 27) << "px " << c.px;
        EXPECT_EQ(placed.frame.size(), QSizeF(l, 27)) << "px " << c.px;
        EXPECT_NEAR(placed.pointer.x(), c.pointer, 1e-9) << "px " << c.px;
        EXPECT_EQ(placed.pointer.y(), 27) << "px " << c.px;
    }
}

TEST(QVPopShowViewTest, BesideThePointOnTheSideThatFits) {
    const QString text = QStringLiteral("四月");
    platform::View probe(QRectF(0, 0, 1000, 100));
    const qreal w = place(2, QPointF(100, 50), text, probe).frame.width();
    // With a 46-wide bubble in a 300-point view these are the points 280 and 100.
    const qreal ws = 300 * w / 46;
    platform::View superView(QRectF(0, 0, ws, 100));
    // Both types give the same result, as the room decides the side: at 280 a 46-wide bubble would
    // end at 326, beyond 300, so it goes left and starts at 234.
    for (const int type : {2, 3}) {
        const Placed left = place(type, QPointF(ws - 20, 50), text, superView);
        EXPECT_EQ(left.type, QVPopShowView::Left);
        EXPECT_NEAR(left.frame.x(), ws - 20 - w, 1e-9);
        EXPECT_EQ(left.frame.y(), 50 - 27 / 2.0);
        const Placed right = place(type, QPointF(100, 50), text, superView);
        EXPECT_EQ(right.type, QVPopShowView::Right);
        EXPECT_EQ(right.frame.x(), 100);
    }
}

} // namespace

} // namespace qvpopshowviewtest
