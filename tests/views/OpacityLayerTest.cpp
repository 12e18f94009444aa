/*
 * Checks drawing through a translucent layer against drawing with a translucent painter.
 * OpacityLayer::draw hands its callback a painter, which is either the caller's own or one on a
 * separate picture that is then laid on at the caller's opacity. The tests compare the resulting
 * pixels, look at which painter was handed over, and measure the separate picture to see that it
 * covers no more than the visible part.
 */
#include "platform/views/OpacityLayer.h"
#include "tests/views/PixelDifference.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace opacitylayertest {

namespace {

using platform::OpacityLayer;

const QString kText = QString::fromUtf8("这是一本书 Abg 1234");

using pixeldifference::largestDifference;

// Draws the text at 2x on `background` through `paint`, which gets the painter set up.
QImage drawn(const QColor& background, const std::function<void(QPainter&)>& paint) {
    // At 2x this is 200 by 30 points, the rectangle given to the layer below.
    QImage picture(400, 60, QImage::Format_ARGB32_Premultiplied);
    picture.fill(background);
    QPainter painter(&picture);
    painter.scale(2, 2);
    QFont font;
    font.setPixelSize(15);
    painter.setFont(font);
    paint(painter);
    return picture;
}

void drawText(QPainter& painter) {
    // At 2x, 3.25 becomes 6.5 pixels, so a layer that shifted its content to whole pixels would
    // show. Pen and font are not set here: the painter handed over must already have them.
    painter.drawText(QPointF(3.25, 20), kText);
}

struct TranslucentText {
    const char* name;
    QColor background;
    QColor ink;
    qreal opacity;
};

class OpacityLayerText : public ::testing::TestWithParam<TranslucentText> {};

// Draws the same text twice with the same opacity and pen, once directly and once through the
// layer, and allows a difference of 2 levels for rounding.
TEST_P(OpacityLayerText, LooksAsDrawnTranslucentDirectly) {
    const TranslucentText& c = GetParam();
    const auto setUp = [&c](QPainter& painter) {
        painter.setOpacity(c.opacity);
        painter.setPen(c.ink);
    };
    const QImage direct = drawn(c.background, [&](QPainter& painter) {
        setUp(painter);
        drawText(painter);
    });
    const QImage layered = drawn(c.background, [&](QPainter& painter) {
        setUp(painter);
        OpacityLayer::draw(painter, QRectF(0, 0, 200, 30), drawText);
    });
    // Laid on in one step instead of glyph by glyph: the same up to rounding.
    EXPECT_LE(largestDifference(direct, layered), 2) << c.name;
    // Guards the comparison above, which two empty pictures would pass as well.
    EXPECT_NE(direct, drawn(c.background, [](QPainter&) {})) << "some text was drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpacityLayerText,
    ::testing::Values(TranslucentText{"black on white, half", Qt::white, Qt::black, 0.5},
                      TranslucentText{"grey on light grey, a fifth", QColor(252, 252, 252),
                                      QColor(153, 153, 153), 0.2},
                      TranslucentText{"red on dark, nearly opaque", QColor(40, 40, 40), Qt::red,
                                      0.95}));

// An opaque painter needs no layer, and a rotated one gets none even at half opacity. In both
// cases the callback must receive the caller's painter itself, which is why addresses are
// compared. The picture's pixels are never read, so it is not filled.
TEST(OpacityLayerTest, OpaqueOrTurnedPaintersDrawDirectly) {
    for (const bool turned : {false, true}) {
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        if (turned) {
            painter.rotate(30);
            painter.setOpacity(0.5);
        }
        const QPainter* given = nullptr;
        OpacityLayer::draw(painter, QRectF(0, 0, 40, 40),
                           [&given](QPainter& target) { given = &target; });
        EXPECT_EQ(given, &painter) << (turned ? "turned" : "opaque");
    }
}

TEST(OpacityLayerTest, OnlyTheVisiblePartIsDrawnAndLaidOn) {
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Halves the visible area, so the layer should be 20 by 40 although the rectangle asked for is
    // 40 by 40.
    painter.setClipRect(QRectF(0, 0, 20, 40));
    painter.setOpacity(0.5);
    QRect layer;
    OpacityLayer::draw(painter, QRectF(0, 0, 40, 40), [&layer](QPainter& target) {
        layer = QRect(QPoint(0, 0), QSize(target.device()->width(), target.device()->height()));
        // Filled in the caller's coordinates, beyond the layer's own edge; what lies outside is
        // cut off.
        target.fillRect(QRectF(0, 0, 40, 40), Qt::black);
    });
    painter.end();
    EXPECT_EQ(layer.size(), QSize(20, 40));
    // Half of 255 is 127.5, so 127 to 129 is accepted.
    EXPECT_NEAR(qRed(picture.pixel(10, 10)), 128, 1) << "black at half on white";
    EXPECT_EQ(picture.pixel(30, 10), QColor(Qt::white).rgb()) << "clipped away";

    // Nothing of it visible: nothing is drawn.
    QImage other(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter outside(&other);
    outside.setOpacity(0.5);
    bool called = false;
    // The rectangle starts at 100, outside the 40 by 40 picture, so the callback must not be
    // called.
    OpacityLayer::draw(outside, QRectF(100, 100, 10, 10), [&called](QPainter&) { called = true; });
    EXPECT_FALSE(called);
}

} // namespace

} // namespace opacitylayertest
