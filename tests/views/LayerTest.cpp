/*
 * Draws gradient and shape layers into images and compares pixels, path lengths and presentation
 * values with numbers worked out by hand. The simpler tests build a layer or a small view tree,
 * render it through picture() and probe single pixels; the animated ones step a test clock between
 * renders instead of waiting. The last three tests paint with ViewRenderer::renderItem under a
 * scaled painter and demand whole images that are equal. Their reference is either the same view
 * drawn where it fits, or an unmasked copy cut by a separately drawn mask, so builder lambdas make
 * a fresh view for each picture.
 */
#include "platform/views/Animation.h"
#include "platform/views/Geometry.h"
#include "platform/views/GradientLayer.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/Snapshot.h"
#include "platform/views/ViewRenderer.h"

#include "tests/support/TestEnvironment.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace layertest {

using platform::GradientLayer;
using platform::LayerAnimation;
using platform::ShapeLayer;
using platform::Snapshot;
using platform::View;

namespace {

qreal pathLength(const QPainterPath& path) {
    return path.length();
}

// Callers read pixel (x, y) of the result as point (x, y) of the view, so the 1 passed here must
// stay 1; at any other scale their probe coordinates would miss.
QImage picture(View& view) {
    return Snapshot::image(view, 1).qimage();
}

// An opaque view with a translucent band over it.
std::unique_ptr<View> bandedView(const QRectF& bounds, const QColor& background,
                                 const QRectF& bandFrame, const QColor& bandColour) {
    auto view = std::make_unique<View>(bounds);
    view->setBackgroundColor(background);
    // With a translucent band the order of blending matters: cutting band and background
    // separately by a half-covered edge gives another colour than blending them first and cutting
    // once. The exact comparisons depend on that difference being visible.
    auto* band = new View(bandFrame);
    band->setBackgroundColor(bandColour);
    view->addSubview(band);
    return view;
}

QPainterPath oval(const QRectF& bounds) {
    QPainterPath path;
    path.addEllipse(bounds);
    return path;
}

} // namespace

TEST(GradientLayer, FillsFromStartToEnd) {
    // No start or end point is set, so this checks the default axis, top to bottom. The probes go
    // down the middle column: row 0 is nearly black, row 99 nearly white, and row 50 close to half
    // of 255.
    GradientLayer layer(QRectF(0, 0, 10, 100));
    layer.setColors({Qt::black, Qt::white});
    QImage image = picture(layer);
    EXPECT_LT(image.pixelColor(5, 0).red(), 10);
    EXPECT_GT(image.pixelColor(5, 99).red(), 245);
    EXPECT_NEAR(image.pixelColor(5, 50).red(), 128, 6);

    // Stops move where the colours change; a left-to-right axis turns it.
    layer.setLocations({0.5, 1});
    image = picture(layer);
    // With the first stop at 0.5 the rows above 50 keep the first colour. Evenly spread stops
    // would give about 0.4 * 255 = 102 at row 40, so a value under 10 proves that the locations
    // were used.
    EXPECT_LT(image.pixelColor(5, 40).red(), 10);
    layer.setLocations({});
    layer.setStartPoint(QPointF(0, 0.5));
    layer.setEndPoint(QPointF(1, 0.5));
    GradientLayer wide(QRectF(0, 0, 100, 10));
    wide.setColors({Qt::black, Qt::white});
    // Start and end are fractions of the bounds, not points: x runs from 0 to 1 at half height, so
    // on this layer the colour changes over 100 columns.
    wide.setStartPoint(QPointF(0, 0.5));
    wide.setEndPoint(QPointF(1, 0.5));
    image = picture(wide);
    EXPECT_LT(image.pixelColor(0, 5).red(), 10);
    EXPECT_GT(image.pixelColor(99, 5).red(), 245);
    // The test never touches this setting, so it pins the default: a gradient laid over other
    // views does not take their touches.
    EXPECT_FALSE(wide.isUserInteractionEnabled());
}

TEST(GradientLayer, ColoursAnimate) {
    GradientLayer layer(QRectF(0, 0, 10, 10));
    layer.setColors({Qt::black, Qt::black});
    auto change = LayerAnimation::basic(QStringLiteral("colors"));
    // There is no fromValue, so the change starts from the layer's own two blacks. Both stops take
    // the same way to white, and at half time each channel is near 255 / 2 = 127.5, hence 128 give
    // or take 1.
    change.toValue = QVariant::fromValue(QList<QColor>{Qt::white, Qt::white});
    change.duration = 1;
    layer.addAnimation(change, QStringLiteral("colors"));
    testsupport::testClock().advance(500);
    const auto shown = layer.presentationValue(QStringLiteral("colors")).value<QList<QColor>>();
    // This has to be an ASSERT: if the list came back empty, the index below would read past its
    // end.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NEAR(shown[0].red(), 128, 1);
}

TEST(ShapeLayer, TrimmedPathFollowsTheLength) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    // A second moveTo starts a new piece. The jump from (100, 0) to (0, 10) is not drawn and adds
    // nothing to the path's length, so the total stays 200.
    line.moveTo(0, 10);
    line.lineTo(100, 10); // two pieces, 200 long in all

    // Start and end are fractions of the whole length across pieces. 0.25 to 0.75 means 50 to 150:
    // the last half of the first line and the first half of the second, so two pieces. 0.5 begins
    // exactly at the joint and must give the second line alone. Equal or reversed ends give an
    // empty path.
    const struct {
        qreal start;
        qreal end;
        qreal length;
        int pieces;
    } cases[] = {
        {0, 1, 200, 2},   {0, 0.25, 50, 1}, {0.25, 0.75, 100, 2},
        {0.5, 1, 100, 1}, {0.6, 0.6, 0, 0}, {0.8, 0.2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        const QPainterPath part = ShapeLayer::trimmedPath(line, c.start, c.end);
        EXPECT_NEAR(pathLength(part), c.length, 0.01);
        EXPECT_EQ(static_cast<int>(part.toSubpathPolygons().size()), c.pieces);
    }
    // A circle: half of it is half its length, within the flattening.
    QPainterPath circle;
    circle.addEllipse(QPointF(50, 50), 40, 40);
    // The circumference is about 251.3, so half is about 125.7. The tolerance is wider than for
    // straight lines because the circle is built from curves that only approximate it.
    const qreal full = 2 * M_PI * 40;
    EXPECT_NEAR(pathLength(ShapeLayer::trimmedPath(circle, 0, 0.5)), full / 2, 0.5);
}

TEST(ShapeLayer, StrokeEndDrawsPartOfTheLine) {
    ShapeLayer layer(QRectF(0, 0, 100, 10));
    QPainterPath line;
    line.moveTo(0, 5);
    line.lineTo(100, 5);
    layer.setPath(line);
    // An invalid colour replaces the default black fill, so that the probes speak for the stroke
    // alone.
    layer.setFillColor(QColor());
    layer.setStrokeColor(Qt::black);
    layer.setLineWidth(4);
    // A 4 wide stroke around y = 5 covers rows 3 to 6, so row 5 is fully inside it. Ending at half
    // of 100 puts the tip at x = 50, between the probes at 25 and 75.
    layer.setStrokeEnd(0.5);
    QImage image = picture(layer);
    EXPECT_EQ(image.pixelColor(25, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(75, 5).alpha(), 0);

    // The line draws on as strokeEnd animates.
    layer.setStrokeEnd(1);
    auto draw = LayerAnimation::basic(QStringLiteral("strokeEnd"));
    draw.fromValue = 0.0;
    draw.toValue = 1.0;
    draw.duration = 1;
    layer.addAnimation(draw, QStringLiteral("draw"));
    // A quarter of the one-second animation puts the tip near x = 25. The probes at 20 and 30
    // stand five pixels off on either side, so the antialiased tip itself is not tested.
    testsupport::testClock().advance(250);
    image = picture(layer);
    EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 5).alpha(), 0);
    // The clock has now moved 1000 ms in all, the full duration. The layer's own strokeEnd was set
    // to 1 beforehand, the same as toValue, so the line is whole whether the last animated value
    // or the layer's value is drawn.
    testsupport::testClock().advance(750);
    image = picture(layer);
    EXPECT_EQ(image.pixelColor(95, 5), QColor(Qt::black));
}

TEST(ShapeLayer, FillsAndDashes) {
    ShapeLayer layer(QRectF(0, 0, 40, 10));
    QPainterPath box;
    box.addRect(0, 0, 10, 10);
    layer.setPath(box);
    QImage image = picture(layer);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black)); // filled black by default
    EXPECT_EQ(image.pixelColor(20, 5).alpha(), 0);

    QPainterPath line;
    line.moveTo(0, 5);
    line.lineTo(40, 5);
    layer.setPath(line);
    layer.setStrokeColor(Qt::red);
    layer.setLineWidth(2);
    // Dashes cover x 0 to 4 and 8 to 12, with a gap from 4 to 8, hence the probes at 1, 6 and 9. A
    // QPen counts its pattern in pen widths; taken that way, 4 would mean 8 points at width 2 and
    // pixel 6 would be red.
    layer.setLineDashPattern({4, 4}); // points, whatever the width
    image = picture(layer);
    EXPECT_EQ(image.pixelColor(1, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(6, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(9, 5), QColor(Qt::red));
}

TEST(ShapeLayer, WorksAsAMask) {
    View root(QRectF(0, 0, 20, 20));
    root.setBackgroundColor(Qt::blue);
    auto* mask = new ShapeLayer(QRectF(0, 0, 20, 20));
    QPainterPath left;
    left.addRect(0, 0, 10, 20);
    // The mask keeps its default black fill and still lets blue through: it is the mask's alpha
    // that counts, not its brightness, and its own colour does not reach the picture.
    mask->setPath(left);
    root.setMaskView(mask);
    const QImage image = picture(root);
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(15, 10).alpha(), 0);
}

TEST(ShapeLayer, AnAnimatedMaskRedrawsTheViewItMasks) {
    // A mask is drawn only through the view it masks, so each step of its animation has to
    // repaint that view on screen.
    QGraphicsScene scene;
    auto* root = new View(QRectF(0, 0, 40, 40));
    scene.addItem(root);
    root->setBackgroundColor(Qt::blue);
    auto* mask = new ShapeLayer(QRectF(0, 0, 40, 40));
    QPainterPath line;
    line.moveTo(0, 20);
    line.lineTo(40, 20);
    mask->setPath(line);
    mask->setStrokeColor(Qt::black);
    // A 40 wide stroke along y = 20 fills the full height of the view, so a growing strokeEnd
    // uncovers it from left to right like a curtain.
    mask->setLineWidth(40);
    root->setMaskView(mask);
    // Flushes the change reports caused by the set-up before anyone listens. Without this they
    // would arrive later and satisfy the check even if the animation repainted nothing.
    testsupport::processEvents();

    QList<QRectF> repainted;
    QObject::connect(&scene, &QGraphicsScene::changed,
                     [&repainted](const QList<QRectF>& rects) { repainted += rects; });
    auto grow = LayerAnimation::basic(QStringLiteral("strokeEnd"));
    grow.fromValue = 0.0;
    grow.toValue = 1.0;
    grow.duration = 1;
    mask->addAnimation(grow, QStringLiteral("grow"));
    testsupport::testClock().advance(500);
    // QGraphicsScene gathers its changes and emits them from the event loop, so moving the clock
    // alone would leave the list empty.
    testsupport::processEvents();
    ASSERT_FALSE(repainted.isEmpty());
    // The view sits at the scene's origin, so its scene rectangle is the same as its bounds.
    EXPECT_TRUE(std::any_of(repainted.begin(), repainted.end(),
                            [](const QRectF& r) { return r.intersects(QRectF(0, 0, 40, 40)); }));
    // Half the line is revealed.
    const QImage image = picture(*root);
    // At 500 ms strokeEnd is about 0.5 and the stroke ends near x = 20, between the two probes.
    EXPECT_EQ(image.pixelColor(10, 20), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(30, 20).alpha(), 0);
    // removeItem hands ownership back to the caller, hence the delete. If the ASSERT above returns
    // early, the scene still owns the view and deletes it.
    scene.removeItem(root);
    delete root;
}

TEST(ShapeLayer, AShapeMaskCoversAsItsDrawnPictureDoes) {
    // A mask that only fills a path opaquely is applied through the path's coverage; the
    // result has to match, pixel for pixel, the view's picture cut by the mask's own picture.
    const auto content = [] {
        // The band starts at half a point and overlaps the rounded, translucent spot in rows 10 to
        // 15, so the picture has fractional edges and several blended layers, where a rounding
        // difference would show up.
        auto view = bandedView(QRectF(0, 0, 60, 40), QColor(20, 120, 220), QRectF(5.5, 3, 50, 12),
                               QColor(240, 40, 40, 150));
        auto* spot = new View(QRectF(30, 10, 28, 28));
        spot->setBackgroundColor(QColor(10, 200, 60, 90));
        spot->setCornerRadius(9);
        view->addSubview(spot);
        return view;
    };
    // Both ellipses run in the same direction, so the non-zero rule would fill the inner one too.
    // Only even-odd leaves a hole, which makes this row fail if the fill rule is ignored.
    QPainterPath ring;
    ring.addEllipse(QRectF(2, 2, 56, 36));
    ring.addEllipse(QRectF(18, 10, 20, 16));
    // Scales and shifts are chosen to put edges between pixels. In the last row the mask's left
    // edge lands at 7.5 * 3 + 1 = 23.5 and its top at -4 * 3 + 0.5 = -11.5, above the canvas, so
    // the mask's position has to be respected as well as its shape.
    const struct {
        const char* name;
        QRectF frame;
        QPainterPath path;
        ShapeLayer::FillRule rule;
        qreal scale;
        QPointF shift;
    } cases[] = {
        {"rounded corners", QRectF(0, 0, 60, 40),
         platform::geometry::roundedRect(QRectF(0, 0, 60, 40), 4, 0x3),
         ShapeLayer::FillRule::NonZero, 2, QPointF(0, 0)},
        {"a ring, even-odd", QRectF(0, 0, 60, 40), ring, ShapeLayer::FillRule::EvenOdd, 1.5,
         QPointF(3.25, 1.5)},
        {"a moved mask", QRectF(7.5, -4, 60, 40),
         platform::geometry::roundedRect(QRectF(0, 0, 40, 30), 8, 0xf),
         ShapeLayer::FillRule::NonZero, 3, QPointF(1, 0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs twice for each row: one mask goes onto the view, its twin is drawn alone as the
        // reference. Both must be set up alike or the comparison means nothing.
        const auto makeMask = [&c] {
            auto* mask = new ShapeLayer(c.frame);
            mask->setPath(c.path);
            mask->setFillRule(c.rule);
            mask->setFillColor(Qt::white);
            mask->setBackgroundColor(Qt::transparent);
            return mask;
        };
        // Room for the largest row: 60 * 3 + 1 = 181 wide and 40 * 3 + 0.5 = 120.5 high.
        const QSize size(200, 140);
        const auto canvas = [&] {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        // Translating before scaling keeps the shift in pixels, not multiplied by the scale. All
        // three pictures go through this same transform, so they line up pixel by pixel.
        const auto place = [&c](QPainter& p) {
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.translate(c.shift);
            p.scale(c.scale, c.scale);
        };
        const auto masked = content();
        masked->setMaskView(makeMask());
        QImage drawn = canvas();
        {
            // The block ends the painter before the image is used again; the same holds for the
            // blocks below.
            QPainter p(&drawn);
            place(p);
            platform::ViewRenderer::renderItem(masked.get(), p, true);
        }
        const auto plain = content();
        QImage expected = canvas();
        {
            QPainter p(&expected);
            place(p);
            platform::ViewRenderer::renderItem(plain.get(), p, true);
        }
        const std::unique_ptr<ShapeLayer> maskCopy(makeMask());
        QImage cut = canvas();
        {
            QPainter p(&cut);
            place(p);
            platform::ViewRenderer::renderItem(maskCopy.get(), p, false);
        }
        {
            QPainter p(&expected);
            // DestinationIn multiplies what is already there by the alpha of the source: clear
            // mask pixels erase, opaque ones keep, and edge pixels are scaled. The view must
            // therefore be complete before this step, which cuts the blended result once.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, cut);
        }
        // Exact equality without a tolerance: one channel of one pixel off by one level fails the
        // row.
        EXPECT_EQ(drawn, expected);
    }
}

TEST(ShapeLayer, AMaskedViewPartlyOffThePictureDrawsItsVisiblePartAsAWholeOne) {
    // Only the part of a masked view that lands on the picture is rendered; that part has to
    // come out as it does when the whole view fits.
    const auto masked = [] {
        auto view = bandedView(QRectF(0, 0, 80, 80), QColor(30, 90, 200), QRectF(10, 30, 60, 20),
                               QColor(250, 200, 0, 160));
        auto* mask = new ShapeLayer(QRectF(0, 0, 80, 80));
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 80, 80));
        mask->setPath(circle);
        view->setMaskView(mask);
        return view;
    };
    const auto draw = [&masked](const QSize& size, const QPointF& shift) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(shift);
        p.scale(2, 2);
        const auto view = masked();
        platform::ViewRenderer::renderItem(view.get(), p, true);
        return image;
    };
    // The view is 80 * 2 = 160 pixels wide and high, so with a margin of 20 it fits into 200 by
    // 200 and nothing is clipped.
    const QImage whole = draw(QSize(200, 200), QPointF(20, 20));
    const QImage part = draw(QSize(90, 70), QPointF(-40, -60));
    // The shifts differ by (60, 80), so pixel (0, 0) here is pixel (60, 80) of the whole. The
    // small canvas shows the view's pixels 40 to 130 across and 60 to 130 down, cutting it on all
    // four sides. Both shifts are whole pixels, so edges are antialiased alike.
    EXPECT_EQ(part, whole.copy(60, 80, 90, 70));
}

TEST(ShapeLayer, AMaskedViewOverOthersDrawsAsItsMaskedLayer) {
    // A masked view that fills itself opaquely draws the inside of its mask straight onto the
    // picture and only the rest through layers; whatever lies beneath, and wherever the view
    // lands on the pixel grid, the picture has to match, pixel for pixel, its whole layer cut by
    // the mask's own picture and laid over what lies beneath.
    const auto content = [](const QColor& background) {
        // The band starts 4 points left of the view, and the spot and the badge reach x = 64 on a
        // view 60 wide, so the outer mask also has to cut children that stick out.
        auto view = bandedView(QRectF(0, 0, 60, 80), background, QRectF(-4, 2, 40, 9),
                               QColor(240, 40, 40, 150));
        auto* spot = new View(QRectF(40, 30, 24, 28));
        spot->setBackgroundColor(QColor(10, 200, 60, 90));
        spot->setCornerRadius(9);
        view->addSubview(spot);
        // A child with a mask of its own, and with a translucent end colour, tests one mask inside
        // another.
        auto* gradient = new GradientLayer(QRectF(6, 20, 30, 40));
        gradient->setColors({QColor(250, 200, 0), QColor(0, 90, 250, 60)});
        auto* round = new ShapeLayer(QRectF(0, 0, 30, 40));
        round->setPath(oval(QRectF(0, 0, 30, 40)));
        round->setFillColor(Qt::white);
        round->setBackgroundColor(Qt::transparent);
        gradient->setMaskView(round);
        view->addSubview(gradient);
        // A masked badge across the rows of the top corners and over the right edge.
        auto* badge = new View(QRectF(38, 3, 26, 14));
        badge->setBackgroundColor(QColor(200, 60, 200, 180));
        auto* badgeShape = new ShapeLayer(QRectF(0, 0, 26, 14));
        badgeShape->setPath(oval(QRectF(0, 0, 26, 14)));
        badgeShape->setFillColor(Qt::white);
        badgeShape->setBackgroundColor(Qt::transparent);
        badge->setMaskView(badgeShape);
        view->addSubview(badge);
        // An opaque strip over the lowest 10 points. In the row with every corner rounded by 12,
        // the bottom corners cut through it, so the edge pixels there mix its colour and not the
        // background's.
        auto* foot = new View(QRectF(0, 70, 60, 10));
        foot->setBackgroundColor(QColor(90, 30, 160));
        view->addSubview(foot);
        return view;
    };
    QPainterPath ring;
    ring.addEllipse(QRectF(2, 2, 56, 76));
    ring.addEllipse(QRectF(18, 20, 24, 30));
    const QColor grey(244, 244, 244);
    // The second row differs from the first only in x: 10.37 * 2 = 20.74 puts the sides between
    // pixels. The last two rows change the second one by a background of alpha 200 or a view alpha
    // of 0.6, so the view no longer hides what lies beneath it.
    const struct {
        const char* name;
        QPointF origin; // of the view, in points
        QPainterPath path;
        ShapeLayer::FillRule rule;
        QColor background;
        qreal alpha;
        qreal scale;
    } cases[] = {
        {"top corners rounded, on whole pixels", QPointF(10, 6),
         platform::geometry::roundedRect(QRectF(0, 0, 60, 80), 8, 0x3),
         ShapeLayer::FillRule::NonZero, grey, 1, 2},
        {"top corners rounded, sliding between pixels", QPointF(10.37, 6),
         platform::geometry::roundedRect(QRectF(0, 0, 60, 80), 8, 0x3),
         ShapeLayer::FillRule::NonZero, grey, 1, 2},
        {"every corner rounded, at 1.5x", QPointF(7.25, 4.5),
         platform::geometry::roundedRect(QRectF(0, 0, 60, 80), 12, 0xf),
         ShapeLayer::FillRule::NonZero, grey, 1, 1.5},
        {"an oval", QPointF(9, 5), oval(QRectF(0, 0, 60, 80)), ShapeLayer::FillRule::NonZero, grey,
         1, 2},
        {"a ring, even-odd", QPointF(9.5, 5), ring, ShapeLayer::FillRule::EvenOdd, grey, 1, 3},
        {"a translucent view", QPointF(10.37, 6),
         platform::geometry::roundedRect(QRectF(0, 0, 60, 80), 8, 0x3),
         ShapeLayer::FillRule::NonZero, QColor(244, 244, 244, 200), 1, 2},
        {"a faded view", QPointF(10.37, 6),
         platform::geometry::roundedRect(QRectF(0, 0, 60, 80), 8, 0x3),
         ShapeLayer::FillRule::NonZero, grey, 0.6, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto makeMask = [&c] {
            auto* mask = new ShapeLayer(QRectF(0, 0, 60, 80));
            mask->setPath(c.path);
            mask->setFillRule(c.rule);
            mask->setFillColor(Qt::white);
            mask->setBackgroundColor(Qt::transparent);
            return mask;
        };
        // The canvas matches the 90 by 100 root at the row's scale, for example 135 by 150 at 1.5.
        const QSize size(int(std::ceil(90 * c.scale)), int(std::ceil(100 * c.scale)));
        // What lies beneath: stripes of colour, some translucent.
        const auto beneath = [&size] {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            // Stripes 3 pixels wide alternate with 3 clear ones, and their alpha varies from 120
            // to below 250, so the view is laid over both clear and translucent pixels.
            for (int x = 0; x < size.width(); x += 6) {
                p.fillRect(QRect(x, 0, 3, size.height()),
                           QColor(30 + x % 200, 160, 90, 120 + x % 130));
            }
            return image;
        };
        const auto place = [&c](QPainter& p) {
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.scale(c.scale, c.scale);
        };
        // The root gets no background, so the stripes stay visible around the masked view and
        // through it.
        View root(QRectF(0, 0, 90, 100));
        auto masked = content(c.background);
        masked->setFrame(QRectF(c.origin, QSizeF(60, 80)));
        masked->setAlpha(c.alpha);
        masked->setMaskView(makeMask());
        // Releases the view so that the unique_ptr does not delete it while it is in the root's
        // tree.
        root.addSubview(masked.release());
        QImage drawn = beneath();
        {
            QPainter p(&drawn);
            place(p);
            platform::ViewRenderer::renderItem(&root, p, true);
        }
        // The reference view gets no frame, alpha or mask. The steps below apply these by hand,
        // each once: the origin by translate, the mask by DestinationIn, the alpha by setOpacity.
        const auto plain = content(c.background);
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            place(p);
            // Coming after the scale, this moves in points, as the view's frame does: 10.37
            // becomes 20.74 pixels at scale 2.
            p.translate(c.origin);
            platform::ViewRenderer::renderItem(plain.get(), p, true);
        }
        const std::unique_ptr<ShapeLayer> maskCopy(makeMask());
        QImage cut(size, QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::transparent);
        {
            QPainter p(&cut);
            place(p);
            p.translate(c.origin);
            platform::ViewRenderer::renderItem(maskCopy.get(), p, false);
        }
        QImage expected = beneath();
        {
            QPainter p(&layer);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, cut);
        }
        {
            QPainter p(&expected);
            // Fades the finished layer as one picture. Fading each child separately would let the
            // background show through the children that overlap it.
            p.setOpacity(c.alpha);
            p.drawImage(0, 0, layer);
        }
        EXPECT_EQ(drawn, expected);
    }
}

} // namespace layertest
