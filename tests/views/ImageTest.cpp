/*
 * Checks how pictures are found by name, decoded, measured in points and painted, and the
 * rectangle arithmetic of content modes and edge insets. A size in points is the size in pixels
 * divided by the picture's scale, and many expected values rest on that. Drawing tests build tiny
 * pictures in memory, paint them onto a canvas of a contrasting colour and read back single pixels
 * where a wrong result would show another colour. Tests that need files write them to a temporary
 * folder, which goes away with its QTemporaryDir.
 */
#include "platform/views/Image.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ContentMode.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace imagetest {

using platform::ContentMode;
using platform::DeviceProfile;
using platform::EdgeInsets;
using platform::Image;

namespace {

QImage solid(int w, int h, const QColor& color) {
    // The format has an alpha channel, so transparent and half-transparent colours survive the
    // fill.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

void writePng(const QString& path, int w, int h, const QColor& color) {
    QDir().mkpath(QFileInfo(path).path());
    // A failed ASSERT returns from this helper only, and the calling test goes on. It also
    // requires the helper to return void.
    ASSERT_TRUE(solid(w, h, color).save(path, "PNG"));
}

// A 30 x 30 picture: a 10-pixel red frame around a blue middle.
QImage framed() {
    QImage image = solid(30, 30, Qt::red);
    QPainter p(&image);
    p.fillRect(10, 10, 10, 10, Qt::blue);
    return image;
}

QImage drawInto(const Image& image, const QSize& canvas, const QRectF& rect,
                const QColor& tint = QColor()) {
    // White shows through wherever the picture leaves a pixel unpainted. The default tint is an
    // invalid QColor, which stands for no tint.
    QImage out = solid(canvas.width(), canvas.height(), Qt::white);
    QPainter p(&out);
    image.draw(p, rect, 1, tint);
    return out;
}

} // namespace

TEST(Image, NamedPicksTheVariantForTheScreen) {
    QTemporaryDir dir;
    writePng(dir.filePath("icon.png"), 10, 10, Qt::red);
    writePng(dir.filePath("icon@2x.png"), 20, 20, Qt::green);
    writePng(dir.filePath("icon@3x.png"), 30, 30, Qt::blue);
    writePng(dir.filePath("only@2x.png"), 8, 8, Qt::green);
    // This folder later serves as the starting point for "../icon". An icon.png does exist one
    // level up, so the null image there comes from the refusal to climb and not from a missing
    // file.
    writePng(dir.filePath("QVToastView.bundle/arrow.png"), 15, 7, Qt::black);

    const struct {
        const char* device;
        const char* name;
        qreal scale;
        QSizeF points;
    } cases[] = {
        {"phone", "icon", 2, {10, 10}},
        {"phone", "icon.png", 2, {10, 10}},
        {"phone-large", "icon", 3, {10, 10}},
        {"tablet", "only", 2, {4, 4}},
        {"phone-large", "only", 2, {4, 4}},    // the nearest variant there is
        {"phone", "icon@3x.png", 3, {10, 10}}, // an explicit variant is taken as named
        {"phone", "QVToastView.bundle/arrow.png", 1, {15, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.name);
        // Has to be in place before the lookup, which picks the variant by the current device.
        DeviceProfile::Override device{QString::fromLatin1(c.device)};
        const Image image = Image::named(QString::fromLatin1(c.name), dir.path());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.scale(), c.scale);
        EXPECT_EQ(image.size(), c.points);
    }
    EXPECT_TRUE(Image::named(QStringLiteral("missing"), dir.path()).isNull());
    // Names from outside cannot climb out of the folder.
    EXPECT_TRUE(
        Image::named(QStringLiteral("../icon"), dir.filePath("QVToastView.bundle")).isNull());
}

TEST(Image, FromFileAndDataTakeTheScale) {
    QTemporaryDir dir;
    writePng(dir.filePath("cover@2x.png"), 40, 60, Qt::gray);
    // The scale comes from the @2x in the file name: 40 x 60 pixels are 20 x 30 points.
    const Image file = Image::fromFile(dir.filePath("cover@2x.png"));
    EXPECT_EQ(file.scale(), 2);
    EXPECT_EQ(file.size(), QSizeF(20, 30));
    EXPECT_TRUE(Image::fromFile(dir.filePath("none.png")).isNull());

    // The PNG bytes hold all 40 x 60 pixels but not the scale, so the caller's 3 decides: 40 / 3
    // by 20 points.
    const Image decoded = Image::fromData(file.pngData(), 3);
    EXPECT_EQ(decoded.size(), QSizeF(40.0 / 3, 20));
    EXPECT_TRUE(Image::fromData(QByteArray("not a picture")).isNull());
    EXPECT_FALSE(Image::fromData(file.jpegData(0.8)).isNull());
    EXPECT_TRUE(Image().pngData().isEmpty());
}

TEST(Image, NinePatchKeepsCornersAndStretchesOrTilesTheMiddle) {
    const Image caps =
        Image(framed(), 1).resizableImage(EdgeInsets(10, 10, 10, 10), Image::ResizingMode::Stretch);
    // The caps match the 10-pixel frame, so the middle covers x 10 to 90 and y 10 to 50. The pixel
    // at (12, 30) is the telling one: if the whole picture were stretched, the left frame would be
    // about 33 wide and this pixel red.
    const QImage stretched = drawInto(caps, QSize(100, 60), QRectF(0, 0, 100, 60));
    EXPECT_EQ(stretched.pixelColor(5, 5), QColor(Qt::red));    // corner as drawn
    EXPECT_EQ(stretched.pixelColor(50, 5), QColor(Qt::red));   // top edge stretched
    EXPECT_EQ(stretched.pixelColor(50, 30), QColor(Qt::blue)); // middle stretched
    EXPECT_EQ(stretched.pixelColor(95, 55), QColor(Qt::red));
    EXPECT_EQ(stretched.pixelColor(12, 30), QColor(Qt::blue)); // caps stay 10 wide

    // Caps larger than the target shrink in proportion instead of overlapping.
    const QImage small = drawInto(caps, QSize(10, 10), QRectF(0, 0, 10, 10));
    EXPECT_EQ(small.pixelColor(2, 2), QColor(Qt::red));

    // Tiling the whole picture (zero caps) repeats it at its own size.
    QImage checker = solid(2, 1, Qt::black);
    checker.setPixelColor(1, 0, Qt::white);
    // With zero caps the whole picture is the middle. Two pixels repeated over a width of 8 put
    // black on even columns and white on odd ones.
    const Image tiles = Image(checker, 1).resizableImage(EdgeInsets(), Image::ResizingMode::Tile);
    const QImage tiled = drawInto(tiles, QSize(8, 1), QRectF(0, 0, 8, 1));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(tiled.pixelColor(x, 0), QColor(x % 2 ? Qt::white : Qt::black)) << x;
    }
}

TEST(Image, AColourMadeIntoAPictureFillsItsRect) {
    const struct {
        QColor colour;
        qreal alpha;
        QColor tint;
        QColor expected; // over white
    } cases[] = {
        {QColor(255, 0, 0), 1, QColor(), QColor(255, 0, 0)},
        {QColor(0, 0, 255), 0.5, QColor(), QColor(127, 127, 255)},
        {QColor(0, 0, 0, 0), 1, QColor(), QColor(Qt::white)},
        {QColor(0, 0, 0), 1, QColor(0, 255, 0), QColor(0, 255, 0)},
    };
    for (const auto& c : cases) {
        // 2 x 2 pixels at scale 2 make a tile of one point, repeated over the rectangle.
        Image colour =
            Image(solid(2, 2, c.colour), 2).resizableImage(EdgeInsets(), Image::ResizingMode::Tile);
        // Only a template takes a tint, so the tinted case needs the other rendering mode: its
        // black turns green.
        if (c.tint.isValid()) {
            colour = colour.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
        }
        QImage out = solid(40, 20, Qt::white);
        QPainter p(&out);
        colour.draw(p, QRectF(3, 2, 30, 15), c.alpha, c.tint);
        p.end();
        // The rectangle covers columns 3 to 32 and rows 2 to 16, so these are its first pixel, one
        // inside and its last. The tolerance of 1 allows for rounding when half-transparent blue
        // mixes with white: 255 / 2 is 127 or 128.
        for (const QPoint at : {QPoint(3, 2), QPoint(20, 10), QPoint(32, 16)}) {
            const QColor drawn = out.pixelColor(at);
            EXPECT_NEAR(drawn.red(), c.expected.red(), 1) << c.colour.name().toStdString();
            EXPECT_NEAR(drawn.green(), c.expected.green(), 1) << c.colour.name().toStdString();
            EXPECT_NEAR(drawn.blue(), c.expected.blue(), 1) << c.colour.name().toStdString();
        }
        EXPECT_EQ(out.pixelColor(35, 10), QColor(Qt::white)) << "outside the rect";
    }
}

TEST(Image, StretchableCapsLeaveOnePixelToStretch) {
    // The far caps are what remains after the near cap and one pixel: 21 - 10 - 1 = 10 on the
    // right and 9 - 4 - 1 = 4 at the bottom.
    const Image image = Image(solid(21, 9, Qt::red), 1).stretchableImage(10, 4);
    EXPECT_EQ(image.capInsets(), EdgeInsets(4, 10, 4, 10));
    EXPECT_EQ(image.resizingMode(), Image::ResizingMode::Stretch);
    // A cap of 0 means no caps in that direction, so the bottom is 0 as well and not 9 - 0 - 1 =
    // 8.
    const Image across = Image(solid(21, 9, Qt::red), 1).stretchableImage(10, 0);
    EXPECT_EQ(across.capInsets(), EdgeInsets(0, 10, 0, 10));
}

TEST(Image, CapsThatMeetStretchThePixelWhereTheyMeet) {
    // Caps of half the picture each, as a level bar of a gauge has them.
    QImage bar = solid(4, 2, Qt::red);
    QPainter(&bar).fillRect(2, 0, 2, 2, Qt::blue);
    for (const Image::ResizingMode mode :
         {Image::ResizingMode::Stretch, Image::ResizingMode::Tile}) {
        // Caps of 2 + 2 use up the whole width of 4, leaving no middle to fill the 16 columns
        // between them. The last column of the left cap fills them, so x = 10 is red in both
        // modes; a gap would be white.
        const Image image = Image(bar, 1).resizableImage(EdgeInsets(1, 2, 1, 2), mode);
        const QImage drawn = drawInto(image, QSize(20, 2), QRectF(0, 0, 20, 2));
        EXPECT_EQ(drawn.pixelColor(1, 0), QColor(Qt::red));
        EXPECT_EQ(drawn.pixelColor(10, 1), QColor(Qt::red)) << int(mode); // no gap
        EXPECT_EQ(drawn.pixelColor(18, 0), QColor(Qt::blue));
    }
}

TEST(Image, TemplatesTakeTheTint) {
    QImage glyph = solid(4, 4, Qt::transparent);
    glyph.setPixelColor(1, 1, QColor(0, 0, 0, 255));
    const Image original(glyph, 1);
    // A template gives only its alpha: the opaque black pixel turns red, and the transparent ones
    // leave the canvas white.
    const Image templ = original.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    EXPECT_TRUE(templ.isTemplate());
    const QImage tinted = drawInto(templ, QSize(4, 4), QRectF(0, 0, 4, 4), Qt::red);
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(tinted.pixelColor(0, 0), QColor(Qt::white));
    // An original picture ignores the tint.
    const QImage plain = drawInto(original, QSize(4, 4), QRectF(0, 0, 4, 4), Qt::red);
    EXPECT_EQ(plain.pixelColor(1, 1), QColor(Qt::black));
    // tinted() recolours the pixels themselves, so it works on an image that isn't a template.
    EXPECT_EQ(original.tinted(Qt::green).qimage().pixelColor(1, 1), QColor(Qt::green));
}

TEST(Image, ScaledToSizeAndPattern) {
    const Image big(solid(40, 40, Qt::blue), 2);
    // The scale of 2 is kept, so 10 x 10 points need 20 x 20 pixels.
    const Image half = big.scaledToSize(QSizeF(10, 10));
    EXPECT_EQ(half.size(), QSizeF(10, 10));
    EXPECT_EQ(half.scale(), 2);
    EXPECT_EQ(half.qimage().size(), QSize(20, 20));

    QImage stripe = solid(2, 2, Qt::black);
    stripe.setPixelColor(1, 0, Qt::white);
    stripe.setPixelColor(1, 1, Qt::white);
    QImage canvas = solid(8, 2, Qt::red);
    QPainter p(&canvas);
    // The pattern repeats every two columns, black then white, so column 2 is black again and
    // column 3 white. Red would mean an unpainted spot.
    Image(stripe, 1).drawAsPattern(p, QRectF(0, 0, 8, 2));
    p.end();
    EXPECT_EQ(canvas.pixelColor(2, 0), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(3, 1), QColor(Qt::white));
}

TEST(ContentMode, RectanglesForEveryMode) {
    const QRectF bounds(0, 0, 100, 50);
    // The same 2:1 shape as the bounds, so fit and fill both give the full bounds. The other modes
    // keep the size and only place it: centred, x is (100 - 20) / 2 = 40 and y is (50 - 10) / 2 =
    // 20.
    const QSizeF content(20, 10);
    const struct {
        ContentMode mode;
        QRectF expected;
    } cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 50}},
        {ContentMode::ScaleAspectFit, {0, 0, 100, 50}},
        {ContentMode::ScaleAspectFill, {0, 0, 100, 50}},
        {ContentMode::Redraw, {0, 0, 100, 50}},
        {ContentMode::Center, {40, 20, 20, 10}},
        {ContentMode::Top, {40, 0, 20, 10}},
        {ContentMode::Bottom, {40, 40, 20, 10}},
        {ContentMode::Left, {0, 20, 20, 10}},
        {ContentMode::Right, {80, 20, 20, 10}},
        {ContentMode::TopLeft, {0, 0, 20, 10}},
        {ContentMode::TopRight, {80, 0, 20, 10}},
        {ContentMode::BottomLeft, {0, 40, 20, 10}},
        {ContentMode::BottomRight, {80, 40, 20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(platform::contentRect(c.mode, content, bounds), c.expected);
    }
    // Aspect modes with a different shape: fit letterboxes, fill overflows.
    const QSizeF tall(10, 20);
    // Fit takes the smaller factor, 50 / 20 = 2.5, giving 25 x 50 with 37.5 free on each side.
    // Fill takes the larger, 100 / 10 = 10, giving 100 x 200, which sticks out by 75 above and
    // below.
    EXPECT_EQ(platform::contentRect(ContentMode::ScaleAspectFit, tall, bounds),
              QRectF(37.5, 0, 25, 50));
    EXPECT_EQ(platform::contentRect(ContentMode::ScaleAspectFill, tall, bounds),
              QRectF(0, -75, 100, 200));
    // An empty content size has no shape to keep, so the result is the bounds.
    EXPECT_EQ(platform::contentRect(ContentMode::Center, QSizeF(), bounds), bounds);
}

TEST(EdgeInsets, InsetAndOutset) {
    // The order is top, left, bottom, right: the origin moves to (2, 1), the width is 100 - 2 - 4
    // = 94 and the height 50 - 1 - 3 = 46.
    const EdgeInsets insets(1, 2, 3, 4);
    EXPECT_EQ(insets.inset(QRectF(0, 0, 100, 50)), QRectF(2, 1, 94, 46));
    EXPECT_EQ(insets.outset(insets.inset(QRectF(0, 0, 100, 50))), QRectF(0, 0, 100, 50));
    // Insets larger than the rectangle stop at a size of zero, not 10 - 60 = -50, while the origin
    // still moves by the full 30.
    EXPECT_EQ(EdgeInsets::uniform(30).inset(QRectF(0, 0, 10, 10)), QRectF(30, 30, 0, 0));
    EXPECT_EQ(insets + insets, EdgeInsets(2, 4, 6, 8));
    EXPECT_TRUE(EdgeInsets().isZero());
}

} // namespace imagetest
