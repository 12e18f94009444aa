// Drawing a tree without a scene skips what cannot show and draws everything that can: these
// trees put views at the edges where skipping could go wrong.
#include "platform/views/Snapshot.h"
#include "platform/views/View.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace viewrenderertest {

using platform::Snapshot;
using platform::View;

namespace {

constexpr QRgb kTreeRed = 0xffff0000;
constexpr QRgb kTreeWhite = 0xffffffff;

View* addFilledView(View& parent, const QRectF& frame, const QColor& colour) {
    auto* view = new View(frame);
    view->setBackgroundColor(colour);
    parent.addSubview(view);
    return view;
}

struct RenderedTree {
    const char* name;
    // Builds a tree under the white 100 x 100 root.
    std::function<void(View&)> build;
    QPoint probe;
    QRgb expected;
};

class ViewRendererDrawsWhatShows : public ::testing::TestWithParam<RenderedTree> {};

TEST_P(ViewRendererDrawsWhatShows, AtTheProbe) {
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    GetParam().build(root);
    const QImage picture = Snapshot::image(root, 1).qimage();
    EXPECT_EQ(picture.pixel(GetParam().probe), GetParam().expected) << GetParam().name;
}

const RenderedTree kRenderedTrees[] = {
    {"scrolled content inside a clipping view",
     [](View& root) {
         View* scroller = addFilledView(root, QRectF(0, 0, 100, 100), Qt::white);
         scroller->setClipsToBounds(true);
         scroller->setBounds(QRectF(0, 500, 100, 100));
         addFilledView(*scroller, QRectF(0, 540, 100, 20), Qt::red);
     },
     QPoint(50, 50), kTreeRed},
    {"content scrolled out of a clipping view",
     [](View& root) {
         View* scroller = addFilledView(root, QRectF(0, 0, 100, 50), Qt::white);
         scroller->setClipsToBounds(true);
         addFilledView(*scroller, QRectF(0, 60, 100, 20), Qt::red);
     },
     QPoint(50, 70), kTreeWhite},
    {"a grandchild beyond a parent that does not clip",
     [](View& root) {
         View* parent = addFilledView(root, QRectF(-200, 0, 10, 10), Qt::white);
         addFilledView(*parent, QRectF(250, 40, 20, 20), Qt::red);
     },
     QPoint(55, 50), kTreeRed},
    {"a rotated view reaching in from outside",
     [](View& root) {
         View* bar = addFilledView(root, QRectF(-60, 45, 120, 10), Qt::red);
         bar->setTransform(QTransform().rotate(90));
         bar->setCenter(QPointF(50, 50));
     },
     QPoint(50, 20), kTreeRed},
    {"the shadow of a view outside the picture",
     [](View& root) {
         View* casting = addFilledView(root, QRectF(-50, 0, 40, 100), Qt::white);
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

INSTANTIATE_TEST_SUITE_P(Trees, ViewRendererDrawsWhatShows, ::testing::ValuesIn(kRenderedTrees));

} // namespace

} // namespace viewrenderertest
