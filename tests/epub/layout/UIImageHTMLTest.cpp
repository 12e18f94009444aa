/*
 * Encodes a small opaque image as PNG and decodes it again; PNG is lossless, so size and colour
 * must match exactly, and a null image must give empty data.
 */
#include "epub/layout/UIImageHTML.h"

#include <gtest/gtest.h>

namespace uiimagehtmltest {

TEST(UIImageHTML, WritesPngThatReadsBack) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    const QByteArray data = UIImageHTML::dataForPNGRepresentation(image);
    ASSERT_TRUE(data.startsWith("\x89PNG"));
    const QImage back = QImage::fromData(data, "PNG");
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(10, 20, 30));
    EXPECT_TRUE(UIImageHTML::dataForPNGRepresentation(QImage()).isEmpty());
}

} // namespace uiimagehtmltest
