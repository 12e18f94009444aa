#include "src/util/GeometryFunctions.h"

#include <gtest/gtest.h>

namespace geometryfunctionstest {

TEST(GeometryFunctions, FitAndFill) {
    const struct {
        QSizeF size;
        QSizeF box;
        QSizeF fit;
        QSizeF fill;
    } cases[] = {
        {{200, 100}, {100, 100}, {100, 50}, {200, 100}},
        {{100, 300}, {90, 90}, {30, 90}, {90, 270}},
        // 3 x 0.5 = 1.5 rounds away from zero to 2.
        {{3, 5}, {1.5, 10}, {2, 3}, {6, 10}},
        {{750, 1334}, {375, 667}, {375, 667}, {375, 667}},
        {{0, 0}, {100, 100}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        EXPECT_EQ(aspectFitSize(c.size, c.box), c.fit);
        EXPECT_EQ(aspectFillSize(c.size, c.box), c.fill);
    }
    EXPECT_EQ(rectCenterPoint(QRectF(10, 20, 100, 50)), QPointF(60, 45));
}

} // namespace geometryfunctionstest
