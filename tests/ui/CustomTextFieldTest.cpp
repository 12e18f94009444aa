/*
 * Checks the rectangles a text field works out from its bounds, then renders a placeholder and
 * scans its pixels for colour and left edge.
 */
#include "src/ui/CustomTextField.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace customtextfieldtest {

namespace {

// For 200 by 40, the clear button is a square as high as the field, starting at 200 - 40 + 1 =
// 161. The editing width is 200 - 40 = 160, and the placeholder loses 13 points on each side and
// 4.5 above and below, giving 174 by 31.
TEST(CustomTextFieldTest, RectanglesOfTheBounds) {
    struct Case {
        QSizeF size;
        QRectF editing;
        QRectF placeholder;
        QRectF clear;
    };
    const Case cases[] = {
        {{200, 40}, {13, 0, 160, 40}, {13, 4.5, 174, 31}, {161, 0, 40, 40}},
        {{240, 43}, {13, 0, 197, 43}, {13, 4.5, 214, 34}, {198, 0, 43, 43}},
    };
    for (const Case& c : cases) {
        const CustomTextField field(QRectF(QPointF(), c.size));
        const QRectF bounds = field.bounds();
        EXPECT_EQ(field.editingRectForBounds(bounds), c.editing);
        EXPECT_EQ(field.placeholderRectForBounds(bounds), c.placeholder);
        EXPECT_EQ(field.clearButtonRectForBounds(bounds), c.clear);
    }
}

TEST(CustomTextFieldTest, ThePlaceholderIsDrawnLightGrey) {
    CustomTextField field(QRectF(0, 0, 200, 40));
    field.setPlaceholder(QStringLiteral("验证码"));
    QImage image(400, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        field.render(painter);
    }
    // The darkest pixel of the placeholder is its own colour, and it starts after the inset.
    int darkest = 255;
    // Starts past the last column, so any pixel darker than 250 lowers it; fainter ones count as
    // background.
    int firstColumn = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey < 250) {
                firstColumn = std::min(firstColumn, x);
            }
            darkest = std::min(darkest, grey);
        }
    }
    EXPECT_NEAR(darkest, 0xd7, 3);
    EXPECT_GE(firstColumn, 26) << "13 points at 2x";
}

} // namespace

} // namespace customtextfieldtest
