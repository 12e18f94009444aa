/*
 * Checks the colours of a navigation bar's button titles and the painting of its stretchable
 * background picture. Title colours are read from the live buttons and compared as strings after
 * each change of tint. Background drawings are taken as snapshots and must equal, pixel for pixel,
 * the same picture painted straight with a QPainter at the same size and scale. One picture test
 * changes a single bar step by step, the other makes a new bar for each case, so a drawing wrongly
 * kept by a bar or wrongly shared between bars shows up as a difference.
 */
#include "platform/views/NavigationBar.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Snapshot.h"
#include "platform/views/Window.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace navigationbartest {

namespace {

using platform::BarButtonItem;
using platform::NavigationBar;
using platform::NavigationItem;

// The colour a button's title is drawn in now, as "#aarrggbb".
std::string titleColor(platform::Button* button) {
    // A missing button or label gives an invalid colour, which is named like opaque black. None of
    // the tints used here is black, so the comparison fails instead of crashing.
    const QColor color =
        button && button->titleLabel() ? button->titleLabel()->textColor() : QColor();
    return color.name(QColor::HexArgb).toStdString();
}

std::string named(const QColor& color) {
    return color.name(QColor::HexArgb).toStdString();
}

TEST(NavigationBarTest, ButtonTitlesOnADarkBarFollowTheBarsTint) {
    // The items outlive the window and its bar.
    NavigationItem shelf(QStringLiteral("Shelf"));
    NavigationItem book(QStringLiteral("Book"));
    BarButtonItem done(QStringLiteral("Done"), BarButtonItem::Style::Done, nullptr);
    book.setRightBarButtonItem(&done);
    platform::Window window;
    window.makeKeyAndVisible();
    // Placed 20 points down and as wide as the window, and added before any tint is set, so it can
    // later inherit the window's.
    auto* bar = new NavigationBar(QRectF(0, 20, window.bounds().width(), NavigationBar::kHeight));
    window.addSubview(bar);
    bar->setBarTintColor(QColor(20, 20, 20));
    bar->setTintColor(Qt::white);
    // Two items are needed: the last is the one on top, and the one below it gives the back button
    // something to lead to.
    bar->setItems({&shelf, &book});

    platform::Button* back = bar->backButton();
    ASSERT_NE(back, nullptr);
    // The item's view is asked for after setItems, and the cast makes sure it is a button with a
    // title to read.
    auto* right = qobject_cast<platform::Button*>(done.view());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(titleColor(back), named(QColor(Qt::white))) << "made after the tint was set";
    EXPECT_EQ(titleColor(right), named(QColor(Qt::white)));

    // The button pointers are not fetched again, so this checks that existing buttons are
    // recoloured, not that new ones are made.
    bar->setTintColor(QColor(255, 200, 0));
    EXPECT_EQ(titleColor(back), named(QColor(255, 200, 0))) << "the tint changed on the bar";
    EXPECT_EQ(titleColor(right), named(QColor(255, 200, 0)));

    // A tint of the window above, inherited by the bar.
    bar->setTintColor(QColor());
    // The bar's own tint was just replaced by an invalid colour, which leaves it without one, so a
    // change on the window has to reach the same back button.
    window.setTintColor(QColor(0, 200, 120));
    EXPECT_EQ(titleColor(back), named(QColor(0, 200, 120)));
}

// A stretchable picture 10 pixels wide whose two left pixels are green, the rest red: a cap
// drawn at a stale size shows as green where red belongs.
platform::Image cappedPicture(const QColor& body) {
    QImage pixels(10, 4, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(body);
    for (int y = 0; y < pixels.height(); ++y) {
        // Opaque green has the same value premultiplied or not, so it can be written unconverted
        // into this format.
        pixels.setPixel(0, y, QColor(Qt::green).rgba());
        pixels.setPixel(1, y, QColor(Qt::green).rgba());
    }
    // At a width of 60 the two caps stay 2 wide each and the 6 columns between them stretch over
    // the remaining 56.
    return platform::Image(pixels, 1).resizableImage(platform::EdgeInsets{0, 2, 0, 2},
                                                     platform::Image::ResizingMode::Stretch);
}

// The picture as drawn straight onto a device of `size` at `scale`.
QImage drawnStraight(const platform::Image& image, const QSizeF& size, qreal scale) {
    // The size is in points: 30 by 20 at scale 2 gives a picture of 60 by 40 pixels, and the
    // painter is scaled to match.
    QImage pixels((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    // The results are compared for exact equality, so smoothing has to be the same as in the
    // drawing under test.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    image.draw(painter, QRectF(QPointF(0, 0), size));
    return pixels;
}

TEST(NavigationBarTest, DrawsItsBackgroundPictureAsLastSetAndSized) {
    NavigationBar bar(QRectF(0, 0, 60, 20));
    // The shadow would add pixels that the straight drawing does not have.
    bar.setHidesShadow(true);
    struct Step {
        const char* name;
        QColor body; // the picture set before the step
        qreal width;
        qreal scale;
    };
    // Each step changes at most one thing from the step before: nothing, the picture, the width
    // twice, then the scale. A failure therefore names what was not noticed.
    const Step steps[] = {
        {"first drawn", Qt::red, 60, 1},      {"drawn again", Qt::red, 60, 1},
        {"another picture", Qt::blue, 60, 1}, {"a wider bar", Qt::blue, 120, 1},
        {"a narrower bar", Qt::blue, 30, 1},  {"a denser screen", Qt::blue, 30, 2},
    };
    for (const Step& step : steps) {
        // A new picture object is made on each pass, even where its pixels are the same as before.
        const platform::Image picture = cappedPicture(step.body);
        bar.setBackgroundImage(picture);
        bar.setFrame(QRectF(0, 0, step.width, 20));
        const QImage drawn = platform::Snapshot::image(bar, step.scale).qimage();
        EXPECT_EQ(drawn, drawnStraight(picture, bar.bounds().size(), step.scale)) << step.name;
    }
}

// Bars share what they drew of one picture at one size; a bar of another picture, other caps,
// another size, density or pixel phase must never be handed that drawing.
TEST(NavigationBarTest, BarsShareTheirDrawingOnlyOfTheSamePictureAndPlace) {
    const platform::Image picture = cappedPicture(Qt::red);
    // Built from the very same pixels, so the insets are what tells the two pictures apart.
    const platform::Image otherCaps = platform::Image(picture.qimage(), 1)
                                          .resizableImage(platform::EdgeInsets{0, 4, 0, 1},
                                                          platform::Image::ResizingMode::Stretch);
    struct Case {
        const char* name;
        platform::Image image;
        QRectF frame;
        qreal scale;
    };
    // The denser case is 30 by 10 points at scale 2, which is 60 by 20 pixels, just the size of
    // the first bar's drawing. The last case keeps size and scale and moves the bar by half a
    // pixel.
    const Case cases[] = {
        {"the first bar", picture, QRectF(0, 0, 60, 20), 1},
        {"a second bar alike", picture, QRectF(0, 0, 60, 20), 1},
        {"the same pixels with other caps", otherCaps, QRectF(0, 0, 60, 20), 1},
        {"a wider bar", picture, QRectF(0, 0, 90, 20), 1},
        {"a denser screen", picture, QRectF(0, 0, 30, 10), 2},
        {"half a pixel along", picture, QRectF(0.5, 0, 60, 20), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder is drawn rather than the bar, so that the bar's position counts. It is 100
        // wide, room enough for the widest bar at 90 and for the shifted one ending at 60.5.
        // Holder and bar are new for each case, so a drawing reused from an earlier case must come
        // from something bars share.
        platform::View holder(QRectF(0, 0, 100, 20));
        auto* bar = new NavigationBar(c.frame);
        bar->setHidesShadow(true);
        bar->setBackgroundImage(c.image);
        holder.addSubview(bar);
        const QImage drawn = platform::Snapshot::image(holder, c.scale).qimage();
        QImage expected((holder.bounds().size() * c.scale).toSize(),
                        QImage::Format_ARGB32_Premultiplied);
        // The holder paints nothing beside the bar, so the rest of the expected picture stays
        // transparent.
        expected.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the picture is compared.
            QPainter painter(&expected);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                   QPainter::TextAntialiasing);
            painter.scale(c.scale, c.scale);
            c.image.draw(painter, c.frame);
        }
        EXPECT_EQ(drawn, expected);
    }
}

} // namespace

} // namespace navigationbartest
