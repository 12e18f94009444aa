/*
 * Checks the buttons that lie over links in laid-out text. Buttons with the same GUID act as
 * pieces of one link: highlighting one posts a notification, and the others take over its state.
 * Small buttons grow around their content to a minimum hit size, with insets that keep the content
 * at its old size. The drawing tests render a button into a transparent image and judge single
 * pixels, so they depend on colours and alpha rather than on exact glyph shapes.
 */
#include "epub/layout/KXLinkButton.h"
#include "tests/support/TestEnvironment.h"

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXHTMLElement.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/TextAttributeNames.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace kxlinkbuttontest {

namespace {

// Exposes drawing for the look test.
class DrawableLinkButton : public KXLinkButton {
public:
    using KXLinkButton::KXLinkButton;
    // Draws the button alone on a transparent ground, so any alpha in the image comes from the
    // button itself.
    QImage render() {
        QImage image(bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Moves the top left of the bounds to the image's origin, so that bounds starting
        // elsewhere are still drawn inside the image.
        painter.translate(-bounds().topLeft());
        draw(painter, bounds());
        return image;
    }
};

} // namespace

// Two buttons share a GUID and a third has its own, so the test sees both that the state spreads
// and where it stops.
TEST(KXLinkButton, PiecesOfOneLinkHighlightTogether) {
    KXLinkButton first(QRectF(0, 0, 50, 20));
    KXLinkButton second(QRectF(0, 20, 30, 20));
    KXLinkButton other(QRectF(0, 40, 30, 20));
    first.setGUID(QStringLiteral("link-1"));
    second.setGUID(QStringLiteral("link-1"));
    other.setGUID(QStringLiteral("link-2"));

    int posts = 0;
    QVariantMap lastInfo;
    // The observer writes to posts and lastInfo by reference. Both are declared before the token
    // and so outlive it.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        KXLinkButton::kDidHighlightNotification, nullptr,
        [&](const platform::Notification& notification) {
            ++posts;
            lastInfo = notification.userInfo;
        });

    first.setHighlighted(true);
    EXPECT_TRUE(first.isHighlighted());
    EXPECT_TRUE(second.isHighlighted());
    EXPECT_FALSE(other.isHighlighted());
    // The sibling takes the state without posting again.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(lastInfo.value(KXLinkButton::kGUIDKey).toString(), QStringLiteral("link-1"));
    EXPECT_TRUE(lastInfo.value(KXLinkButton::kHighlightedKey).toBool());

    // The state is now changed through the other piece, to show that it travels both ways. It adds
    // one post, which makes two in all.
    second.setHighlighted(false);
    EXPECT_FALSE(first.isHighlighted());
    EXPECT_FALSE(second.isHighlighted());
    EXPECT_EQ(posts, 2);
}

TEST(KXLinkButton, WithoutHighlightedBackgroundItStaysDarkAndSaysSo) {
    KXLinkButton quiet(QRectF(0, 0, 50, 20));
    KXLinkButton sibling(QRectF(0, 20, 50, 20));
    quiet.setGUID(QStringLiteral("g"));
    sibling.setGUID(QStringLiteral("g"));
    // Lights both buttons through the sibling, so that the change to dark further down can be seen
    // on each of them.
    sibling.setHighlighted(true);
    ASSERT_TRUE(quiet.isHighlighted());

    quiet.setShowHighlightedBackground(false);
    // With the background turned off, a request to highlight ends as not highlighted. That outcome
    // is also what the sibling receives, so it goes dark although it was lit before.
    quiet.setHighlighted(true);
    EXPECT_FALSE(quiet.isHighlighted());
    EXPECT_FALSE(sibling.isHighlighted());
}

// The GUID is what ties pieces together. Without one the button still changes its own state, but
// there is nobody to tell.
TEST(KXLinkButton, ButtonsWithoutGUIDPostNothing) {
    int posts = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        KXLinkButton::kDidHighlightNotification, nullptr,
        [&](const platform::Notification&) { ++posts; });
    KXLinkButton button(QRectF(0, 0, 10, 10));
    button.setHighlighted(true);
    EXPECT_TRUE(button.isHighlighted());
    EXPECT_EQ(posts, 0);
}

// The missing size is split evenly between opposite sides. A 20 by 10 button at (100, 100) lacks
// 24 in width and 34 in height, so it gains 12 left and right and 17 above and below, and its
// origin moves to (88, 83). A side that is long enough already stays as it is, as the width of 60
// and the whole third case show.
TEST(KXLinkButton, SmallButtonsGrowToTheMinimumHitSize) {
    const struct {
        QRectF frame;
        QSizeF minimum;
        QRectF grownFrame;
        platform::EdgeInsets insets;
    } cases[] = {
        {{100, 100, 20, 10}, {44, 44}, {88, 83, 44, 44}, {17, 12, 17, 12}},
        {{0, 0, 60, 10}, {44, 44}, {0, -17, 60, 44}, {17, 0, 17, 0}},
        {{0, 0, 60, 50}, {44, 44}, {0, 0, 60, 50}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum.width());
        KXLinkButton button;
        // The minimum is set first here, so it is setFrame that has to enlarge the frame.
        button.setMinimumHitSize(c.minimum);
        button.setFrame(c.frame);
        EXPECT_EQ(button.frame(), c.grownFrame);
        EXPECT_EQ(button.contentEdgeInsets(), c.insets);
        // Only the touch area grows: with the insets taken off, the content keeps the size that
        // was asked for.
        EXPECT_EQ(button.contentRectForBounds(button.bounds()).size(), c.frame.size());
    }
    // Setting the minimum after the frame grows the button as well.
    KXLinkButton late(QRectF(100, 100, 20, 10));
    late.setFrame(QRectF(100, 100, 20, 10));
    late.setMinimumHitSize({44, 44});
    EXPECT_EQ(late.frame(), QRectF(88, 83, 44, 44));
}

TEST(KXLinkButton, HighlightShowsARoundedGreyPatch) {
    DrawableLinkButton button(QRectF(0, 0, 40, 20));
    const QImage idle = button.render();
    // Nothing is drawn before the touch, so the patch measured below comes from the highlight
    // alone.
    EXPECT_EQ(qAlpha(idle.pixel(20, 10)), 0);
    button.setHighlighted(true);
    const QImage touched = button.render();
    // The patch is translucent: an alpha of 91 to 114 out of 255 is roughly 36 to 45 percent,
    // which leaves the text beneath readable.
    EXPECT_GT(qAlpha(touched.pixel(20, 10)), 90);
    EXPECT_LT(qAlpha(touched.pixel(20, 10)), 115);
    // The corner is rounded off.
    EXPECT_LT(qAlpha(touched.pixel(0, 0)), qAlpha(touched.pixel(20, 10)));
}

TEST(KXLinkButton, KeepsItsLinkFields) {
    KXLinkButton button;
    EXPECT_TRUE(button.showHighlightedBackground());
    EXPECT_EQ(button.urlType(), KXLinkButton::OrdinaryLink);
    button.setURL(QUrl(QStringLiteral("chapter2.xhtml#n1")));
    button.setUrlType(KXLinkButton::AudioPlayControl);
    EXPECT_EQ(button.URL(), QUrl(QStringLiteral("chapter2.xhtml#n1")));
    // Compared with the bare number, so the test also fixes the value of the enumerator.
    EXPECT_EQ(button.urlType(), 1);
}

TEST(KXLinkButton, DrawsItsTextAndUnderline) {
    KXCoreTextFontDescriptor descriptor;
    descriptor.setPointSize(14);
    const auto font = descriptor.newMatchingFont();
    if (!font) {
        ZOZURU_SKIP_WITHOUT_FONT("no font matches on this machine");
    }
    DrawableLinkButton button(QRectF(0, 0, 60, 24));
    // The underline is asked for by an attribute of its own key next to font and colour, and the
    // button has to draw it along with the glyphs.
    button.setAttributedString(platform::AttributedString(
        QStringLiteral("Link"), {{platform::TextAttributeName::font, *font},
                                 {platform::TextAttributeName::foregroundColor, QColor(Qt::blue)},
                                 {KXHTMLElement::kUnderlineKey, 1}}));
    const QImage image = button.render();
    int bluePixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The condition adds 1 for a pixel that is mostly opaque, blue and has little red.
            // Faint pixels at the smoothed edges of the glyphs don't count.
            bluePixels += pixel.alpha() > 128 && pixel.blue() > 128 && pixel.red() < 100;
        }
    }
    EXPECT_GT(bluePixels, 20);
    // The underline runs the whole width of the link.
    bool underlined = false;
    // Looks through the lower half for one row that is more than half opaque at both column 2 and
    // column 57. In a button 60 wide these lie close to the two edges, with room for a softened
    // end.
    for (int y = image.height() / 2; y < image.height() && !underlined; ++y) {
        underlined = qAlpha(image.pixel(2, y)) > 128 && qAlpha(image.pixel(57, y)) > 128;
    }
    EXPECT_TRUE(underlined);
}

} // namespace kxlinkbuttontest
