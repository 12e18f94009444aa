/*
 * Checks that values are rounded, or raised, to a multiple of one device pixel, which is 1 /
 * scale.
 */
#include "epub/layout/KXPixelGrid.h"

#include <gtest/gtest.h>

namespace kxpixelgridtest {

TEST(KXPixelGrid, RoundsAndCeilsToDevicePixels) {
    // At scale 2 the step is 0.5. 10.1 is 20.2 steps, so it rounds to 20 (10.0) and ceils to 21
    // (10.5). Halves round away from zero: -10.25 is -20.5 steps and gives -10.5, while its
    // ceiling is -10.0.
    const struct {
        double value;
        double scale;
        double rounded;
        double ceiled;
    } cases[] = {
        {10.3, 2, 10.5, 10.5},  {10.1, 2, 10.0, 10.5},
        {10.25, 2, 10.5, 10.5}, {-10.25, 2, -10.5, -10.0},
        {7.4, 1, 7, 8},         {1.0 / 3, 3, 1.0 / 3, 1.0 / 3},
        {0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " @" << c.scale);
        EXPECT_DOUBLE_EQ(roundToPixelGrid(c.value, c.scale), c.rounded);
        EXPECT_DOUBLE_EQ(ceilToPixelGrid(c.value, c.scale), c.ceiled);
    }
}

} // namespace kxpixelgridtest
