// Drawing a tree without a scene skips what cannot show and draws everything that can: these
// trees put views at the edges where skipping could go wrong.
#include "platform/views/Snapshot.h"
#include "platform/views/View.h"

#include "tests/support/TestEnvironment.h"
#include "tests/views/PixelDifference.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace viewrenderertest {

using platform::Snapshot;
using platform::View;

namespace {

// QImage::pixel returns unpremultiplied 0xAARRGGBB, so a probe must match these constants in all
// four channels. Even a slight blend at the probe fails the case.
constexpr QRgb kTreeRed = 0xffff0000;
constexpr QRgb kTreeWhite = 0xffffffff;

// The frame is in the parent's bounds coordinates, so a scrolled parent shifts it. The parent
// deletes the new view along with itself; the returned pointer is borrowed and is good for further
// set-up while the tree lives. An invalid QColor() gives a view without a fill of its own.
View* addFilledView(View& parent, const QRectF& frame, const QColor& colour) {
    auto* view = new View(frame);
    view->setBackgroundColor(colour);
    parent.addSubview(view);
    return view;
}

// One case: a tree, one pixel to look at and the colour it must have. The probe should lie clear
// of any antialiased edge, since the comparison is exact.
struct RenderedTree {
    const char* name;
    // Builds a tree under the white 100 x 100 root.
    std::function<void(View&)> build;
    // In picture pixels, which at scale 1 are also the root's points.
    QPoint probe;
    QRgb expected;
};

class ViewRendererDrawsWhatShows : public ::testing::TestWithParam<RenderedTree> {};

// The root sits on the stack and takes the subviews built under it along when the test ends, so
// the cases share no views.
TEST_P(ViewRendererDrawsWhatShows, AtTheProbe) {
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    GetParam().build(root);
    const QImage picture = Snapshot::image(root, 1).qimage();
    EXPECT_EQ(picture.pixel(GetParam().probe), GetParam().expected) << GetParam().name;
}

// Each case places something where a shortcut based on plain frames would go wrong: either
// dropping a view that does show, or leaving out the root's fill where it is still needed. White
// probes mean the root must show through, red ones that the subview must.
const RenderedTree kRenderedTrees[] = {
    {"scrolled content inside a clipping view",
     [](View& root) {
         View* scroller = addFilledView(root, QRectF(0, 0, 100, 100), Qt::white);
         scroller->setClipsToBounds(true);
         // Moving the bounds origin to 500 scrolls the content: the child at y 540 lands at 540 -
         // 500 = 40 and covers rows 40 to 60, so the probe at 50 is red. Its unscrolled frame lies
         // far below the picture.
         scroller->setBounds(QRectF(0, 500, 100, 100));
         addFilledView(*scroller, QRectF(0, 540, 100, 20), Qt::red);
     },
     QPoint(50, 50), kTreeRed},
    {"content scrolled out of a clipping view",
     [](View& root) {
         View* scroller = addFilledView(root, QRectF(0, 0, 100, 50), Qt::white);
         scroller->setClipsToBounds(true);
         // Rows 60 to 80 lie below the 50-point clip, so nothing of the child may reach the probe
         // at row 70, although that row is within the picture.
         addFilledView(*scroller, QRectF(0, 60, 100, 20), Qt::red);
     },
     QPoint(50, 70), kTreeWhite},
    {"a grandchild beyond a parent that does not clip",
     [](View& root) {
         View* parent = addFilledView(root, QRectF(-200, 0, 10, 10), Qt::white);
         // The parent lies wholly left of the picture, but the child starts at -200 + 250 = 50 and
         // covers x 50 to 70. Skipping the subtree by the parent's frame alone would lose it.
         addFilledView(*parent, QRectF(250, 40, 20, 20), Qt::red);
     },
     QPoint(55, 50), kTreeRed},
    {"a rotated view reaching in from outside",
     [](View& root) {
         View* bar = addFilledView(root, QRectF(-60, 45, 120, 10), Qt::red);
         // The quarter turn makes the bar 10 wide and 120 high, and the new centre puts it at x 45
         // to 55 over the picture's full height. Unturned it would cover just rows 45 to 55 and
         // miss the probe at row 20.
         bar->setTransform(QTransform().rotate(90));
         bar->setCenter(QPointF(50, 50));
     },
     QPoint(50, 20), kTreeRed},
    {"the shadow of a view outside the picture",
     [](View& root) {
         View* casting = addFilledView(root, QRectF(-50, 0, 40, 100), Qt::white);
         // The view ends at x -10, outside the picture, while its shadow is shifted by 60 and
         // covers x 10 to 50. The radius of 0 keeps the shadow's colour unblurred, so the probe
         // can be compared exactly.
         casting->setShadowColor(Qt::red);
         casting->setShadowOpacity(1);
         casting->setShadowRadius(0);
         casting->setShadowOffset(QSizeF(60, 0));
     },
     QPoint(30, 50), kTreeRed},
    {"the inside of a rounded clip",
     [](View& root) {
         View* rounded = addFilledView(root, QRectF(10, 10, 80, 80), Qt::red);
         rounded->setClipsToBounds(true);
         rounded->setCornerRadius(20);
     },
     QPoint(50, 50), kTreeRed},
    {"the corner of a rounded clip",
     [](View& root) {
         View* rounded = addFilledView(root, QRectF(10, 10, 80, 80), Qt::white);
         rounded->setClipsToBounds(true);
         rounded->setCornerRadius(20);
         // The corner's circle is centred at (30, 30) in root points. The middle of pixel (11, 11)
         // is about 26 points from it, beyond the radius of 20, so the red child must be cut away
         // there.
         addFilledView(*rounded, QRectF(0, 0, 80, 80), Qt::red);
     },
     QPoint(11, 11), kTreeWhite},
    // A view whose subview covers it opaquely leaves its own fill out; these subviews cover
    // the white root only in part or see-through, so the root's fill must still show.
    {"a whole-size subview of a see-through colour",
     [](View& root) { addFilledView(root, QRectF(0, 0, 100, 100), QColor(255, 0, 0, 0)); },
     QPoint(50, 50), kTreeWhite},
    {"the corner of a whole-size subview with rounded corners",
     [](View& root) { addFilledView(root, QRectF(0, 0, 100, 100), Qt::red)->setCornerRadius(30); },
     QPoint(1, 1), kTreeWhite},
    {"the corner beside a larger subview turned",
     [](View& root) {
         // Turned by 45 degrees, the square reaches about 85 points from the centre (50, 50) along
         // each axis, so its bounding box covers the whole root. The corner pixel is 48.5 + 48.5 =
         // 97 away measured along the axes, outside the diamond, so the root's fill is still
         // needed.
         View* turned = addFilledView(root, QRectF(-10, -10, 120, 120), Qt::red);
         turned->setTransform(QTransform().rotate(45));
     },
     QPoint(1, 1), kTreeWhite},
    {"a whole-size subview hidden",
     [](View& root) { addFilledView(root, QRectF(0, 0, 100, 100), Qt::red)->setHidden(true); },
     QPoint(50, 50), kTreeWhite},
    {"a whole-size subview of no alpha",
     [](View& root) { addFilledView(root, QRectF(0, 0, 100, 100), Qt::red)->setAlpha(0); },
     QPoint(50, 50), kTreeWhite},
    {"the edge beside a subview moved a point",
     [](View& root) { addFilledView(root, QRectF(1, 0, 100, 100), Qt::red); }, QPoint(0, 50),
     kTreeWhite},
    {"a whole-size opaque subview",
     [](View& root) { addFilledView(root, QRectF(0, 0, 100, 100), Qt::red); }, QPoint(50, 50),
     kTreeRed},
};

// The generated test names carry an index by default, which is why the assertions also print the
// case's own name.
INSTANTIATE_TEST_SUITE_P(Trees, ViewRendererDrawsWhatShows, ::testing::ValuesIn(kRenderedTrees));

// A background beneath opaque subviews may go unfilled; wherever anything of it can show, the
// picture must be the one that filling every background in turn gives.
struct CoveredBackground {
    const char* name;
    // Builds a tree under a red 100 x 100 parent, itself on the white root.
    std::function<void(View&)> build;
    QPoint probe;
    // Paints, onto the white picture, what the tree must look like.
    std::function<void(QPainter&)> reference;
};

class BackgroundsBeneathSubviews : public ::testing::TestWithParam<CoveredBackground> {};

// Draws the tree once through Snapshot and once by hand with a plain QPainter, then compares one
// pixel. The hand-made picture fills the parent's red in every case, so a background wrongly left
// out shows up as a difference.
TEST_P(BackgroundsBeneathSubviews, ShowWhereNothingHidesThem) {
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    View* parent = addFilledView(root, QRectF(0, 0, 100, 100), Qt::red);
    GetParam().build(*parent);
    const QImage picture = Snapshot::image(root, 1).qimage();
    // Takes the snapshot's size, so the probe addresses the same pixel in both pictures.
    QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture's pixels are read.
        QPainter painter(&expected);
        // Antialiasing matters for the children off whole pixels: their edge pixels are blends,
        // and the reference has to blend them by the same coverage.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::red);
        GetParam().reference(painter);
    }
    // Compared as #AARRGGBB text, so a failure prints two readable colours.
    EXPECT_EQ(QColor(picture.pixel(GetParam().probe)).name(QColor::HexArgb),
              QColor(expected.pixel(GetParam().probe)).name(QColor::HexArgb))
        << GetParam().name;
}

const QColor kHalfBlue(0, 0, 255, 128);

// For the quarter-pixel child, which spans 10.25 to 89.75, pixels 10 and 89 are covered three
// quarters in each direction, about 0.56 of their area, and need the red beneath. Pixel 11 is
// covered wholly. The child starting at 10.5 covers half of row 10.
const CoveredBackground kCoveredBackgrounds[] = {
    {"an opaque child over all of its parent",
     [](View& parent) { addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue); }, QPoint(50, 50),
     [](QPainter& p) { p.fillRect(QRectF(0, 0, 100, 100), Qt::blue); }},
    {"the part of the parent an opaque child leaves",
     [](View& parent) { addFilledView(parent, QRectF(0, 50, 100, 50), Qt::blue); }, QPoint(50, 20),
     [](QPainter&) {}},
    {"the edge where the child starts",
     [](View& parent) { addFilledView(parent, QRectF(0, 50, 100, 50), Qt::blue); }, QPoint(50, 49),
     [](QPainter&) {}},
    {"a child with a translucent background",
     [](View& parent) { addFilledView(parent, QRectF(0, 0, 100, 100), kHalfBlue); }, QPoint(50, 50),
     [](QPainter& p) { p.fillRect(QRectF(0, 0, 100, 100), kHalfBlue); }},
    {"a child faded by its alpha",
     [](View& parent) { addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue)->setAlpha(0.5); },
     QPoint(50, 50),
     [](QPainter& p) {
         // An opaque colour does not make a faded child opaque: half of the parent's red must
         // remain in the result.
         p.setOpacity(0.5);
         p.fillRect(QRectF(0, 0, 100, 100), Qt::blue);
     }},
    {"a hidden child",
     [](View& parent) { addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue)->setHidden(true); },
     QPoint(50, 50), [](QPainter&) {}},
    {"the corner of a rounded child",
     [](View& parent) {
         // The middle of pixel (2, 2) is about 39 points from the corner circle's centre at (30,
         // 30), beyond the radius of 30, so the parent shows although the child's frame covers it.
         addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue)->setCornerRadius(30);
     },
     QPoint(2, 2), [](QPainter&) {}},
    {"the corner of a rounded child that clips",
     [](View& parent) {
         View* rounded = addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue);
         rounded->setCornerRadius(30);
         rounded->setClipsToBounds(true);
     },
     QPoint(2, 2), [](QPainter&) {}},
    {"a child on half a pixel",
     [](View& parent) { addFilledView(parent, QRectF(0, 10.5, 100, 89.5), Qt::blue); },
     QPoint(50, 10), [](QPainter& p) { p.fillRect(QRectF(0, 10.5, 100, 89.5), Qt::blue); }},
    // A child off whole pixels hides the pixels wholly inside it; its soft edges still show
    // the parent beneath.
    {"the soft edge of a child a quarter pixel in on every side",
     [](View& parent) { addFilledView(parent, QRectF(10.25, 10.25, 79.5, 79.5), Qt::blue); },
     QPoint(10, 10), [](QPainter& p) { p.fillRect(QRectF(10.25, 10.25, 79.5, 79.5), Qt::blue); }},
    {"the far soft edge of a child a quarter pixel in on every side",
     [](View& parent) { addFilledView(parent, QRectF(10.25, 10.25, 79.5, 79.5), Qt::blue); },
     QPoint(89, 89), [](QPainter& p) { p.fillRect(QRectF(10.25, 10.25, 79.5, 79.5), Qt::blue); }},
    {"inside a child a quarter pixel in on every side",
     [](View& parent) { addFilledView(parent, QRectF(10.25, 10.25, 79.5, 79.5), Qt::blue); },
     QPoint(11, 11), [](QPainter& p) { p.fillRect(QRectF(10.25, 10.25, 79.5, 79.5), Qt::blue); }},
    {"a child turned by a transform",
     [](View& parent) {
         // The turned child reaches about 71 points from the centre along the axes, so its
         // bounding box covers the parent. The probe is 95 away measured along both axes, outside
         // the diamond, and stays red.
         View* turned = addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue);
         turned->setTransform(QTransform().rotate(45));
     },
     QPoint(2, 2), [](QPainter&) {}},
    {"a parent scrolled under its child",
     [](View& parent) {
         // The child moves up by 30 and covers rows -30 to 70, leaving the parent's background to
         // show at row 80.
         parent.setBounds(QRectF(0, 30, 100, 100));
         addFilledView(parent, QRectF(0, 0, 100, 100), Qt::blue);
     },
     QPoint(50, 80), [](QPainter&) {}},
    // Opaque views further down hide the parent too, seen through plain containers.
    {"an opaque grandchild in a plain container",
     [](View& parent) {
         // The container has no fill, so it hides nothing itself; the blue grandchild is what
         // covers the parent.
         View* container = addFilledView(parent, QRectF(0, 0, 100, 100), QColor());
         addFilledView(*container, QRectF(0, 0, 100, 100), Qt::blue);
     },
     QPoint(50, 50), [](QPainter& p) { p.fillRect(QRectF(0, 0, 100, 100), Qt::blue); }},
    {"below a container that clips its opaque child",
     [](View& parent) {
         View* container = addFilledView(parent, QRectF(0, 0, 100, 50), QColor());
         // The clip cuts the child down to the container's 50 rows. Judged by its own 100-point
         // height, the child would seem to hide row 75 as well.
         container->setClipsToBounds(true);
         addFilledView(*container, QRectF(0, 0, 100, 100), Qt::blue);
     },
     QPoint(50, 75), [](QPainter&) {}},
    {"below a container scrolled up over its opaque child",
     [](View& parent) {
         View* container = addFilledView(parent, QRectF(0, 0, 100, 100), QColor());
         // The scroll moves the child to rows -30 to 70 inside the container, so row 85 is bare
         // although both frames are 100 points high.
         container->setBounds(QRectF(0, 30, 100, 100));
         addFilledView(*container, QRectF(0, 0, 100, 100), Qt::blue);
     },
     QPoint(50, 85), [](QPainter&) {}},
    {"an opaque grandchild in a faded container",
     [](View& parent) {
         View* container = addFilledView(parent, QRectF(0, 0, 100, 100), QColor());
         // The fade sits on the container and not on the grandchild, so an opacity check has to
         // take in the ancestors between the grandchild and the parent.
         container->setAlpha(0.5);
         addFilledView(*container, QRectF(0, 0, 100, 100), Qt::blue);
     },
     QPoint(50, 50),
     [](QPainter& p) {
         p.setOpacity(0.5);
         p.fillRect(QRectF(0, 0, 100, 100), Qt::blue);
     }},
};

INSTANTIATE_TEST_SUITE_P(Trees, BackgroundsBeneathSubviews,
                         ::testing::ValuesIn(kCoveredBackgrounds));

using pixeldifference::largestDifference;

// Drawn at 2x the way a view draws its outlines: rounded clips and borders come out as the
// antialiased outline filled or stroked, also where the view is faded.
struct Outline {
    const char* name;
    // Builds a view under the white 100 x 100 root.
    std::function<void(View&)> build;
    // Paints, onto the white picture at 2x, what it must look like.
    std::function<void(QPainter&)> reference;
};

class ViewRendererOutlines : public ::testing::TestWithParam<Outline> {};

// Compares the whole picture instead of one probe, because an error in an outline can appear
// anywhere along it. Both pictures are 200 x 200 pixels; a difference of 1 is allowed for
// rounding.
TEST_P(ViewRendererOutlines, MatchTheAntialiasedOutline) {
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    GetParam().build(root);
    const QImage picture = Snapshot::image(root, 2).qimage();
    QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        // Lets the reference painters work in the same points as the view tree.
        painter.scale(2, 2);
        painter.setRenderHint(QPainter::Antialiasing);
        GetParam().reference(painter);
    }
    EXPECT_LE(largestDifference(picture, expected), 1) << GetParam().name;
}

// The rounded outline filled in device pixels, as the clip is laid on the screen.
void fillRoundedOutline(QPainter& painter) {
    QPainterPath path;
    path.addRoundedRect(QRectF(10.5, 10, 80, 80), 20, 20);
    // The path is mapped to device pixels before the transform is reset, and the transform is put
    // back for the caller. At 2x the left edge at 10.5 becomes pixel 21, so the straight sides are
    // crisp and just the curves are blended. The painter's opacity is untouched, which the faded
    // case relies on.
    const QTransform device = painter.transform();
    painter.resetTransform();
    painter.fillPath(device.map(path), Qt::red);
    painter.setTransform(device);
}

// A square border as the ring between the bounds and the bounds inset by its width.
void fillRing(QPainter& painter, const QRectF& bounds, qreal width) {
    QPainterPath ring;
    ring.addRect(bounds);
    ring.addRect(bounds.adjusted(width, width, -width, -width));
    // Under the odd-even rule the inner rectangle counts twice and stays empty, so the fill
    // beneath the border's inside is not painted over.
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, Qt::blue);
}

// A square border as the antialiased stroke of its middle line.
void strokeSquare(QPainter& painter, const QRectF& bounds, qreal width) {
    QPen pen(Qt::blue, width);
    // A mitred join keeps the outer corners square; the pen's default join would cut them off.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The stroke spreads half its width to either side of the line, so the inset keeps it within
    // the bounds. For a left edge at 10.25 and a width of 0.5 the line runs at 10.5 and the stroke
    // covers 10.25 to 10.75, half of two neighbouring pixels at 2x.
    painter.drawRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

const Outline kOutlines[] = {
    {"a rounded clip",
     [](View& root) {
         View* rounded = addFilledView(root, QRectF(10.5, 10, 80, 80), QColor());
         rounded->setClipsToBounds(true);
         rounded->setCornerRadius(20);
         // The child overhangs the view by 5 points on every side, so the red outline is made by
         // the clip and not by the child's own edges.
         addFilledView(*rounded, QRectF(-5, -5, 90, 90), Qt::red);
     },
     fillRoundedOutline},
    {"a rounded clip faded",
     [](View& root) {
         View* rounded = addFilledView(root, QRectF(10.5, 10, 80, 80), QColor());
         rounded->setClipsToBounds(true);
         rounded->setCornerRadius(20);
         rounded->setAlpha(0.4);
         addFilledView(*rounded, QRectF(-5, -5, 90, 90), Qt::red);
     },
     [](QPainter& p) {
         p.setOpacity(0.4);
         fillRoundedOutline(p);
     }},
    {"a square border on whole pixels",
     [](View& root) {
         View* bordered = addFilledView(root, QRectF(10, 10, 60, 70), Qt::yellow);
         // Half a point is one device pixel at 2x, from pixel 20 to 21 on the left, so no border
         // pixel is a blend.
         bordered->setBorderWidth(0.5);
         bordered->setBorderColor(Qt::blue);
     },
     [](QPainter& p) {
         p.fillRect(QRectF(10, 10, 60, 70), Qt::yellow);
         fillRing(p, QRectF(10, 10, 60, 70), 0.5);
     }},
    {"a square border faded",
     [](View& root) {
         View* bordered = addFilledView(root, QRectF(10, 10, 60, 70), Qt::yellow);
         bordered->setBorderWidth(1.5);
         bordered->setBorderColor(Qt::blue);
         bordered->setAlpha(0.5);
     },
     [](QPainter& p) {
         // The opacity applies to the fill and the ring separately, so some yellow shows through
         // the border: over white the ring comes out near (128, 128, 191), where fading the
         // finished view as one would give (128, 128, 255).
         p.setOpacity(0.5);
         p.fillRect(QRectF(10, 10, 60, 70), Qt::yellow);
         fillRing(p, QRectF(10, 10, 60, 70), 1.5);
     }},
    {"a square border off the pixel grid",
     [](View& root) {
         // At 2x the left edge falls on pixel 20.5, so the border has to be soft there.
         View* bordered = addFilledView(root, QRectF(10.25, 10, 60, 70), Qt::yellow);
         bordered->setBorderWidth(0.5);
         bordered->setBorderColor(Qt::blue);
     },
     [](QPainter& p) {
         p.fillRect(QRectF(10.25, 10, 60, 70), Qt::yellow);
         strokeSquare(p, QRectF(10.25, 10, 60, 70), 0.5);
     }},
};

INSTANTIATE_TEST_SUITE_P(Views, ViewRendererOutlines, ::testing::ValuesIn(kOutlines));

} // namespace

} // namespace viewrenderertest
