#include "platform/views/ImageView.h"

#include "platform/views/EventInjector.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace imageviewtest {

namespace {

using platform::ContentMode;
using platform::EventInjector;
using platform::Image;
using platform::ImageView;

QImage render(ImageView& view) {
    QImage image(view.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(painter);
    painter.end();
    return image;
}

Image frameImage(const QColor& color) {
    return Image::filled(color, QSizeF(10, 10));
}

TEST(ImageViewTest, SizesToItsPicture) {
    ImageView view(Image::filled(Qt::red, QSizeF(30, 20), 2));
    EXPECT_EQ(view.frame(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(view.sizeThatFits(QSizeF()), QSizeF(30, 20));
    EXPECT_FALSE(view.isUserInteractionEnabled());
    ImageView empty;
    EXPECT_EQ(empty.intrinsicContentSize(), QSizeF(-1, -1));
}

TEST(ImageViewTest, ContentModesPlaceThePicture) {
    struct Case {
        ContentMode mode;
        QPoint inside;  // a pixel the picture covers
        QPoint outside; // a pixel it leaves empty
    };
    // A 20 x 10 picture in a 40 x 40 view.
    const Case cases[] = {
        {ContentMode::ScaleToFill, QPoint(1, 1), QPoint(-1, -1)},
        {ContentMode::ScaleAspectFit, QPoint(20, 20), QPoint(20, 5)},
        {ContentMode::Center, QPoint(20, 20), QPoint(5, 20)},
        {ContentMode::TopLeft, QPoint(2, 2), QPoint(30, 30)},
        {ContentMode::BottomRight, QPoint(38, 38), QPoint(2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ImageView view(QRectF(0, 0, 40, 40));
        view.setImage(Image::filled(QColor(0, 0, 255), QSizeF(20, 10)));
        view.setContentMode(c.mode);
        const QImage image = render(view);
        EXPECT_EQ(image.pixelColor(c.inside), QColor(0, 0, 255));
        if (c.outside.x() >= 0) {
            EXPECT_EQ(image.pixelColor(c.outside).alpha(), 0);
        }
    }
}

// A picture drawn at its own pixel size lands on whole device pixels, also where the view sits
// between pixels (a scrolled cell): it is copied, never filtered into greys.
TEST(ImageViewTest, APictureAtItsOwnSizeLandsPixelForPixel) {
    QImage stripes(8, 4, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y) {
            stripes.setPixelColor(x, y, x % 2 == 0 ? Qt::black : Qt::white);
        }
    }
    for (const qreal offset : {0.25, 0.3, 0.7}) {
        SCOPED_TRACE(offset);
        ImageView view(Image(stripes, 2));
        QImage image(24, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        painter.translate(offset, 0);
        view.render(painter);
        painter.end();
        for (int x = 2; x < 8; ++x) {
            const QColor c = image.pixelColor(x, 1);
            EXPECT_TRUE(c == QColor(Qt::black) || c == QColor(Qt::white))
                << x << " " << c.name().toStdString();
        }
    }
}

// A picture read from a "@2x" file carries its pixel ratio; laid on pixel for pixel it still
// covers its whole size, every row of it, short or tall.
TEST(ImageViewTest, APictureWithItsPixelRatioCoversItsWholeSize) {
    for (const int rows : {40, 160, 300}) {
        SCOPED_TRACE(rows);
        QImage pixels(60, rows, QImage::Format_ARGB32);
        pixels.fill(QColor(0, 0, 255));
        pixels.setDevicePixelRatio(2);
        ImageView view(Image(pixels, 2));
        QImage image(60, rows, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        view.render(painter);
        painter.end();
        for (int y = 0; y < rows; ++y) {
            ASSERT_EQ(image.pixelColor(59, y), QColor(0, 0, 255)) << y;
        }
    }
}

// A picture scaled on the device is drawn from a copy of the device's size; another picture, or
// another part of it, is drawn anew.
TEST(ImageViewTest, AScaledPictureFollowsItsPictureAndPart) {
    ImageView view(QRectF(0, 0, 10, 10));
    view.setImage(Image::filled(QColor(255, 0, 0), QSizeF(20, 20)));
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(255, 0, 0));
    view.setImage(Image::filled(QColor(0, 0, 255), QSizeF(20, 20)));
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(0, 0, 255));
    QImage halves(40, 20, QImage::Format_ARGB32_Premultiplied);
    halves.fill(QColor(0, 255, 0));
    QPainter(&halves).fillRect(QRect(20, 0, 20, 20), QColor(0, 0, 255));
    view.setImage(Image(halves, 1));
    view.setContentsRect(QRectF(0, 0, 0.5, 1));
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(0, 255, 0));
    view.setContentsRect(QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(0, 0, 255));
    // Another view of the same picture at the same size, which may share the scaled copy:
    // each part its own, and a picture changed since shows its new pixels.
    ImageView other(QRectF(0, 0, 10, 10));
    other.setImage(Image(halves, 1));
    other.setContentsRect(QRectF(0, 0, 0.5, 1));
    EXPECT_EQ(render(other).pixelColor(5, 5), QColor(0, 255, 0));
    other.setContentsRect(QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(render(other).pixelColor(5, 5), QColor(0, 0, 255));
    QPainter(&halves).fillRect(QRect(20, 0, 20, 20), QColor(255, 0, 0));
    other.setImage(Image(halves, 1));
    EXPECT_EQ(render(other).pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(0, 0, 255)) << "still the picture it was given";
}

TEST(ImageViewTest, TheContentsRectShowsPartOfThePicture) {
    // A 30 x 10 picture: red, green and blue thirds, in a 30 x 10 view filled by it.
    QImage pixels(30, 10, QImage::Format_ARGB32_Premultiplied);
    const QColor thirds[] = {Qt::red, Qt::green, Qt::blue};
    for (int third = 0; third < 3; ++third) {
        QPainter(&pixels).fillRect(QRect(third * 10, 0, 10, 10), thirds[third]);
    }
    struct Case {
        QRectF contentsRect;
        QColor left, middle, right; // at x 2, 13 and 27
    };
    const Case cases[] = {
        {QRectF(0, 0, 1, 1), Qt::red, Qt::green, Qt::blue},
        // The middle third stretched over the whole view.
        {QRectF(1.0 / 3, 0, 1.0 / 3, 1), Qt::green, Qt::green, Qt::green},
        // The right two thirds: green on the left half, blue on the right.
        {QRectF(1.0 / 3, 0, 2.0 / 3, 1), Qt::green, Qt::green, Qt::blue},
    };
    for (const Case& c : cases) {
        ImageView view{Image(pixels)};
        view.setContentMode(ContentMode::ScaleToFill);
        view.setContentsRect(c.contentsRect);
        EXPECT_EQ(view.contentsRect(), c.contentsRect);
        const QImage image = render(view);
        EXPECT_EQ(image.pixelColor(2, 5), c.left) << c.contentsRect.x();
        EXPECT_EQ(image.pixelColor(13, 5), c.middle) << c.contentsRect.x();
        EXPECT_EQ(image.pixelColor(27, 5), c.right) << c.contentsRect.x();
    }
    // A rectangle outside the picture shows nothing.
    ImageView view{Image(pixels)};
    view.setContentsRect(QRectF(2, 0, 1, 1));
    EXPECT_EQ(render(view).pixelColor(15, 5).alpha(), 0);
}

TEST(ImageViewTest, TemplatesTakeTheTintAndHighlightSwapsThePicture) {
    ImageView view(QRectF(0, 0, 10, 10));
    view.setImage(frameImage(Qt::red).withRenderingMode(Image::RenderingMode::AlwaysTemplate));
    view.setTintColor(QColor(0, 255, 0));
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(0, 255, 0));
    view.setHighlightedImage(frameImage(QColor(0, 0, 255)));
    view.setHighlighted(true);
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(0, 0, 255));
}

TEST(ImageViewTest, PlaysASequenceOnTheClock) {
    ImageView view(QRectF(0, 0, 10, 10));
    view.setImage(frameImage(Qt::black));
    view.setAnimationImages({frameImage(Qt::red), frameImage(Qt::green), frameImage(Qt::blue)});
    view.setAnimationDuration(0.3); // 100 ms a picture
    view.setAnimationRepeatCount(2);
    view.startAnimating();
    EXPECT_TRUE(view.isAnimating());
    struct Step {
        qint64 advanceMs;
        int frame;
        QColor color;
    };
    const Step steps[] = {
        {0, 0, Qt::red},   {100, 1, Qt::green}, {100, 2, Qt::blue},
        {100, 0, Qt::red}, {250, 2, Qt::blue},
    };
    for (const Step& s : steps) {
        EventInjector::advance(s.advanceMs);
        EXPECT_EQ(view.currentAnimationFrame(), s.frame);
        EXPECT_EQ(render(view).pixelColor(5, 5), s.color);
    }
    // Two passes, then the still picture again.
    EventInjector::advance(100);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(render(view).pixelColor(5, 5), QColor(Qt::black));
}

TEST(ImageViewTest, StopAndDestroyWhileAnimating) {
    auto view = std::make_unique<ImageView>(QRectF(0, 0, 10, 10));
    view->setAnimationImages({frameImage(Qt::red), frameImage(Qt::green)});
    view->startAnimating();
    EventInjector::advance(40);
    view->stopAnimating();
    EXPECT_EQ(view->currentAnimationFrame(), -1);
    view->startAnimating();
    view.reset();
    EventInjector::advance(200); // nothing fires into the gone view
}

} // namespace

} // namespace imageviewtest
