/*
 * Checks how a button resolves its titles, colours and pictures per state, how it lays them out
 * and what it paints. Most tests build a button without a window, set its contents, then read back
 * resolved values, subview frames after layoutIfNeeded(), or pixels from render(). The touch test
 * instead puts the button in a key window and drives it through EventInjector. Frames and insets
 * are in points, while render() paints two pixels a point, so the sampled pixel coordinates are
 * double the button's own.
 */
#include "platform/views/Button.h"

#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Window.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace buttontest {

namespace {

using platform::Button;
using platform::Control;
using platform::EdgeInsets;
using platform::EventInjector;
using platform::Image;
using platform::Window;

// Layout comes first so that the subviews have their frames before painting. The image is cleared
// because a new QImage holds undefined pixels, and the clear background lets a test read the
// button's own alpha. A 44 x 44 button gives 88 x 88 pixels, so pixel (44, 44) is its centre. The
// painter is ended before the image it paints on is returned.
QImage render(platform::View& view) {
    view.layoutIfNeeded();
    QImage image(view.bounds().size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    view.render(painter);
    painter.end();
    return image;
}

// A 44 x 44 pixel picture at 2x: 22 x 22 points.
Image icon(const QColor& color = QColor(200, 30, 30)) {
    return Image::filled(color, QSizeF(22, 22), 2);
}

TEST(ButtonTest, StatesFallBackToNormal) {
    Button button(Button::Type::Custom, QRectF(0, 0, 100, 40));
    button.setTitle(QStringLiteral("Buy"));
    // Selected gets a title but no colour, and highlighted a colour but no title, so the table
    // below shows that each property falls back by itself.
    button.setTitle(QStringLiteral("Bought"), Control::StateSelected);
    button.setTitleColor(QColor(1, 2, 3));
    button.setTitleColor(QColor(9, 9, 9), Control::StateHighlighted);

    struct Case {
        unsigned state;
        const char* title;
        QColor color;
    };
    const Case cases[] = {
        {Control::StateNormal, "Buy", QColor(1, 2, 3)},
        {Control::StateHighlighted, "Buy", QColor(9, 9, 9)},
        {Control::StateSelected, "Bought", QColor(1, 2, 3)},
        // The combination has nothing of its own: the normal state's, as on the platform.
        {Control::StateSelected | Control::StateHighlighted, "Buy", QColor(1, 2, 3)},
        {Control::StateDisabled, "Buy", QColor(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(button.titleForState(c.state), QString::fromUtf8(c.title));
        EXPECT_EQ(button.titleColorForState(c.state), c.color);
    }

    // A null title unsets the state's own; an empty one is a title.
    button.setTitle(QString(), Control::StateSelected);
    EXPECT_EQ(button.titleForState(Control::StateSelected), QStringLiteral("Buy"));
    // QStringLiteral("") is empty but not null, so it counts as the state's own title. QString's
    // comparison treats null and empty as equal; what the next check rules out is a fall back to
    // "Buy".
    button.setTitle(QStringLiteral(""), Control::StateDisabled);
    EXPECT_EQ(button.titleForState(Control::StateDisabled), QString());
    // Put back because the null title above removed it, and the selection checks below need it.
    button.setTitle(QStringLiteral("Bought"), Control::StateSelected);

    button.setSelected(true);
    EXPECT_EQ(button.currentTitle(), QStringLiteral("Bought"));
    // No layout is asked for between the state change and this read, so the label must show the
    // new title without one.
    EXPECT_EQ(button.titleLabel()->text(), QStringLiteral("Bought"));
    button.setSelected(false);
    EXPECT_EQ(button.titleLabel()->text(), QStringLiteral("Buy"));
}

TEST(ButtonTest, DefaultTitleColoursByType) {
    Button custom(Button::Type::Custom);
    EXPECT_EQ(custom.titleColorForState(Control::StateNormal), QColor(Qt::white));
    Button system(Button::Type::System);
    system.setTintColor(QColor(10, 20, 30));
    EXPECT_EQ(system.titleColorForState(Control::StateNormal), QColor(10, 20, 30));
    // The highlighted colour is checked by its alpha alone, and the disabled one only for
    // differing from the tint, so their exact shades may change.
    EXPECT_LT(system.titleColorForState(Control::StateHighlighted).alphaF(), 0.5);
    EXPECT_NE(system.titleColorForState(Control::StateDisabled), QColor(10, 20, 30));
}

TEST(ButtonTest, ImageAndTitleSitSideBySideInTheContent) {
    Button button(Button::Type::Custom, QRectF(0, 0, 200, 44));
    button.setImage(icon());
    button.setTitle(QStringLiteral("Share"));
    button.layoutIfNeeded();
    // Measured, not written as a number, because the text's width depends on the font.
    const qreal titleWidth = button.titleLabel()->sizeThatFits(QSizeF()).width();
    const QRectF image = button.imageView()->frame();
    const QRectF title = button.titleLabel()->frame();
    EXPECT_DOUBLE_EQ(image.width(), 22);
    // Image and title are centred as one block. With a title 40 wide, the image starts at (200 -
    // 22 - 40) / 2 = 69 and the title at 91. Vertically, (44 - 22) / 2 = 11.
    EXPECT_DOUBLE_EQ(image.x(), (200 - 22 - titleWidth) / 2);
    EXPECT_DOUBLE_EQ(image.y(), 11);
    EXPECT_DOUBLE_EQ(title.x(), image.right());
    EXPECT_DOUBLE_EQ(title.width(), titleWidth);

    struct Case {
        Control::ContentHorizontalAlignment alignment;
        EdgeInsets content;
        qreal imageX;
    };
    // Insets are given as top, left, bottom, right. On the right, with a title 40 wide, the image
    // starts at 200 - 8 - 40 - 22 = 130 and the title at 152, ending at 192, 8 short of the edge.
    const Case cases[] = {
        {Control::ContentHorizontalAlignment::Left, EdgeInsets(0, 8, 0, 0), 8},
        {Control::ContentHorizontalAlignment::Right, EdgeInsets(0, 0, 0, 8),
         200 - 8 - titleWidth - 22},
    };
    for (const Case& c : cases) {
        button.setContentHorizontalAlignment(c.alignment);
        button.setContentEdgeInsets(c.content);
        button.layoutIfNeeded();
        EXPECT_DOUBLE_EQ(button.imageView()->frame().x(), c.imageX);
        EXPECT_DOUBLE_EQ(button.titleLabel()->frame().x(), c.imageX + 22);
    }
}

TEST(ButtonTest, ImageInsetsMoveTheImage) {
    // An image bar item: a 22-point image in a 22-point button, nudged one point to the left.
    Button item(Button::Type::Custom, QRectF(0, 0, 22, 22));
    item.setImage(icon());
    // Equal and opposite insets shift without resizing: the left edge goes to -1 and the width
    // stays 22 + 1 - 1 = 22.
    item.setImageEdgeInsets(EdgeInsets(0, -1, 0, 1));
    EXPECT_EQ(item.imageRectForContentRect(item.bounds()), QRectF(-1, 0, 22, 22));

    // A bar's double button: 42 x 40 with the image inset to its middle.
    Button twin(Button::Type::Custom, QRectF(0, 0, 42, 40));
    twin.setImage(icon());
    // The insets leave 42 - 20 = 22 by 40 - 18 = 22 points, exactly the picture's size.
    twin.setImageEdgeInsets(EdgeInsets(9, 10, 9, 10));
    EXPECT_EQ(twin.imageRectForContentRect(twin.bounds()), QRectF(10, 9, 22, 22));
}

TEST(ButtonTest, SizeThatFitsTheContent) {
    Button button(Button::Type::Custom);
    button.setImage(icon());
    button.setTitle(QStringLiteral("Go"));
    // Left and right add 6 + 6 = 12 to the width, top and bottom 4 + 4 = 8 to the height.
    button.setContentEdgeInsets(EdgeInsets(4, 6, 4, 6));
    const QSizeF title = button.titleLabel()->sizeThatFits(QSizeF());
    const QSizeF size = button.sizeThatFits(QSizeF());
    EXPECT_DOUBLE_EQ(size.width(), 22 + title.width() + 12);
    EXPECT_DOUBLE_EQ(size.height(), std::max<qreal>(22, title.height()) + 8);

    // A background image sets the least size.
    button.setBackgroundImage(Image::filled(Qt::gray, QSizeF(120, 50)));
    // The background decides only while it is larger than the content with its insets, so the
    // title has to stay short here.
    EXPECT_DOUBLE_EQ(button.sizeThatFits(QSizeF()).height(), 50);
    EXPECT_DOUBLE_EQ(button.sizeThatFits(QSizeF()).width(), 120);
}

TEST(ButtonTest, TappingHighlightsThenSendsTouchUpInside) {
    EventInjector::advance(1000);
    Window window;
    window.makeKeyAndVisible();
    auto* button = new Button(Button::Type::Custom, QRectF(50, 50, 120, 44));
    button->setTitle(QStringLiteral("Normal"));
    button->setTitle(QStringLiteral("Pressed"), Control::StateHighlighted);
    window.addSubview(button);
    int taps = 0;
    button->addAction([&](Control*, platform::Event*) { ++taps; }, Control::TouchUpInside);

    EventInjector in(&window);
    // The point lies inside the button, which spans 50 to 170 across and 50 to 94 down. The finger
    // lifts without moving, so the touch ends inside as well.
    const int id = in.touchDown(QPointF(100, 70));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->titleLabel()->text(), QStringLiteral("Pressed"));
    in.touchUp(id);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->titleLabel()->text(), QStringLiteral("Normal"));
    EXPECT_EQ(taps, 1);
}

TEST(ButtonTest, SystemButtonsDrawTheirImageInTheTint) {
    Button button(Button::Type::System, QRectF(0, 0, 44, 44));
    button.setTintColor(QColor(0, 0, 255));
    button.setImage(icon(QColor(255, 0, 0)));
    const QImage image = render(button);
    // The 22-point picture covers points 11 to 33, so the centre sample falls on it. Red pixels
    // must come out in the tint's blue.
    EXPECT_EQ(image.pixelColor(44, 44), QColor(0, 0, 255));

    // An always-original picture keeps its colours.
    button.setImage(
        icon(QColor(255, 0, 0)).withRenderingMode(Image::RenderingMode::AlwaysOriginal));
    EXPECT_EQ(render(button).pixelColor(44, 44), QColor(255, 0, 0));
}

TEST(ButtonTest, CustomButtonsDarkenTheirImageWhileHighlighted) {
    Button button(Button::Type::Custom, QRectF(0, 0, 44, 44));
    // White leaves the most room to darken, so a lower red value shows the change.
    button.setImage(icon(QColor(255, 255, 255)));
    const QColor normal = render(button).pixelColor(44, 44);
    button.setHighlighted(true);
    const QColor pressed = render(button).pixelColor(44, 44);
    EXPECT_LT(pressed.red(), normal.red());

    // Not when told not to, nor when a highlighted image is given.
    button.setAdjustsImageWhenHighlighted(false);
    // The button is still highlighted here, so an exact match means that the highlight left the
    // picture alone.
    EXPECT_EQ(render(button).pixelColor(44, 44), normal);
    button.setAdjustsImageWhenHighlighted(true);
    // Darkening is on again, so the pure green shows that a state's own picture is drawn
    // unaltered.
    button.setImage(icon(QColor(0, 255, 0)), Control::StateHighlighted);
    EXPECT_EQ(render(button).pixelColor(44, 44), QColor(0, 255, 0));
}

TEST(ButtonTest, BackgroundImagePerStateFillsTheButton) {
    Button button(Button::Type::Custom, QRectF(0, 0, 80, 30));
    button.setBackgroundImage(
        Image::filled(QColor(0, 128, 0), QSizeF(4, 4)).resizableImage(EdgeInsets::uniform(1)));
    button.setBackgroundImage(Image::filled(QColor(128, 0, 0), QSizeF(4, 4)),
                              Control::StateDisabled);
    // Pixel (150, 50) is point (75, 25), near the far corner, which a 4-point picture reaches only
    // when stretched.
    EXPECT_EQ(render(button).pixelColor(150, 50), QColor(0, 128, 0));
    button.setEnabled(false);
    // The exact colour also shows that a disabled state with its own background is not faded.
    EXPECT_EQ(render(button).pixelColor(150, 50), QColor(128, 0, 0));
}

// The faded look of a disabled button covers the whole button also for a picture read from a
// "@2x" file, whose pixels carry their device pixel ratio.
TEST(ButtonTest, ADisabledBackgroundFadesOverTheWholeButton) {
    QImage pixels(8, 8, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(0, 128, 0));
    // At a ratio of 2, Qt takes these 8 pixels as 4 points. Without it the picture would not be
    // like one read from a file.
    pixels.setDevicePixelRatio(2);
    Button button(Button::Type::Custom, QRectF(0, 0, 80, 30));
    button.setBackgroundImage(Image(pixels, 2).resizableImage(EdgeInsets::uniform(1)));
    // Only the normal state has a background, so the disabled button falls back to it and fades
    // it.
    button.setEnabled(false);
    const QImage image = render(button);
    // The samples are points (5, 5), (40, 15) and (75, 25): near one corner, the middle and near
    // the opposite corner. Alpha above 0 means painted there, below 255 means faded there.
    for (const QPoint point : {QPoint(10, 10), QPoint(80, 30), QPoint(150, 50)}) {
        const QColor colour = image.pixelColor(point);
        EXPECT_GT(colour.alpha(), 0) << point.x() << "," << point.y();
        EXPECT_LT(colour.alpha(), 255) << point.x() << "," << point.y();
    }
}

TEST(ButtonTest, GlyphTypesHaveTheirSize) {
    // No frame is passed, so the size must come from the type itself.
    const auto add = Button::buttonWithType(Button::Type::ContactAdd);
    EXPECT_EQ(add->frame().size(), QSizeF(22, 22));
    EXPECT_EQ(add->buttonType(), Button::Type::ContactAdd);
}

} // namespace

} // namespace buttontest
