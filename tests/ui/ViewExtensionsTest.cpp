/*
 * Exercises the helpers that read and change views: frame accessors, subview removal, spinner
 * placement, screenshots, cloning an image view and the reuse identifier of a cell mapping. Each
 * test builds its own views, calls a helper and reads the result back, so the tests share no state
 * and can run in any order. Frames and image sizes are in points, while single colours are read
 * from the underlying bitmap in pixels, so pixel positions depend on the image's scale.
 */
#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CloneImgView.h"
#include "ui/QVCategory.h"
#include "ui/QVReusableCellMapping.h"
#include "ui/RXLayout.h"
#include "ui/Screenshot.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace viewextensionstest {

namespace {

using platform::View;

// One row of the table: a change applied to a fresh view, and the whole frame expected after it.
// Comparing the whole frame catches a helper that also disturbs a part it should leave alone.
struct FrameCase {
    const char* name;
    std::function<void(View&)> change;
    QRectF expected;
};

TEST(ViewExtensionsTest, FrameAccessorsChangeOnlyTheirPart) {
    const QRectF start(10, 20, 30, 40);
    // With x 10 and width 30, a right edge of 100 gives x 70, and a horizontal centre of 50 gives
    // 50 - 15 = 35. A vertical centre of 0 with height 40 gives y -20, so negative origins must
    // not be clamped.
    const FrameCase cases[] = {
        {"setRight moves the right edge, keeps the width",
         [](View& v) { QVCategory::setRight(v, 100); }, QRectF(70, 20, 30, 40)},
        {"setBottom moves the bottom edge, keeps the height",
         [](View& v) { QVCategory::setBottom(v, 100); }, QRectF(10, 60, 30, 40)},
        {"setCenterX", [](View& v) { QVCategory::setCenterX(v, 50); }, QRectF(35, 20, 30, 40)},
        {"reCenterY", [](View& v) { RXLayout::reCenterY(v, 0); }, QRectF(10, -20, 30, 40)},
        {"setLeft", [](View& v) { QVCategory::setLeft(v, 1); }, QRectF(1, 20, 30, 40)},
        {"resetOriginY", [](View& v) { RXLayout::resetOriginY(v, 2); }, QRectF(10, 2, 30, 40)},
        {"resetOrigin_x_y", [](View& v) { RXLayout::resetOrigin_x_y(v, 3, 4); },
         QRectF(3, 4, 30, 40)},
        {"resetOriginXWidth", [](View& v) { RXLayout::resetOriginXWidth(v, 5, 6); },
         QRectF(5, 20, 6, 40)},
        {"resetOriginYHeight", [](View& v) { RXLayout::resetOriginYHeight(v, 7, 8); },
         QRectF(10, 7, 30, 8)},
        {"setWidth", [](View& v) { QVCategory::setWidth(v, 9); }, QRectF(10, 20, 9, 40)},
        {"resetSizeHeight", [](View& v) { RXLayout::resetSizeHeight(v, 11); },
         QRectF(10, 20, 30, 11)},
        {"setSize", [](View& v) { QVCategory::setSize(v, QSizeF(1, 2)); }, QRectF(10, 20, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each row keeps one change from carrying over into the next.
        View view(start);
        c.change(view);
        EXPECT_EQ(view.frame(), c.expected);
    }
    // The getters on the unchanged frame: 10 + 30 = 40, 20 + 40 = 60, 10 + 15 = 25 and 20 + 20 =
    // 40.
    View view(start);
    EXPECT_EQ(QVCategory::right(view), 40);
    EXPECT_EQ(QVCategory::bottom(view), 60);
    EXPECT_EQ(QVCategory::centerX(view), 25);
    EXPECT_EQ(QVCategory::centerY(view), 40);
}

TEST(ViewExtensionsTest, RemoveAllSubviewsRemovesEveryOneAndNothingWhenEmpty) {
    View empty(QRectF(0, 0, 10, 10));
    QVCategory::removeAllSubviews(empty);
    EXPECT_TRUE(empty.subviews().empty());

    View parent(QRectF(0, 0, 10, 10));
    // QPointer turns null when its object is destroyed, so the children can still be asked about
    // after the removal without touching freed memory.
    std::vector<QPointer<View>> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = new View(QRectF(0, 0, 1, 1));
        parent.addSubview(child);
        children.emplace_back(child);
    }
    QVCategory::removeAllSubviews(parent);
    EXPECT_TRUE(parent.subviews().empty());
    for (const auto& child : children) {
        // Either outcome is accepted, deleted or merely detached; what must not happen is a child
        // that still names a parent.
        EXPECT_TRUE(child.isNull() || child->superview() == nullptr);
    }
}

TEST(ViewExtensionsTest, SpinnersArePlacedGreyStoppedAndOnTop) {
    View view(QRectF(0, 0, 100, 60));
    // This child covers the whole view, so a spinner placed beneath it would be hidden.
    view.addSubview(new View(QRectF(0, 0, 100, 60)));
    // A zero size falls back to 20 x 20, centred at (100 - 20) / 2 = 40 and (60 - 20) / 2 = 20.
    platform::ActivityIndicator* centred = QVCategory::activityAtCenterWithSize(view, QSizeF(0, 0));
    EXPECT_EQ(centred->frame(), QRectF(40, 20, 20, 20));
    // The last subview is drawn on top.
    EXPECT_EQ(view.subviews().back(), centred);
    EXPECT_FALSE(centred->isAnimating());
    EXPECT_EQ(centred->style(), platform::ActivityIndicator::Style::Gray);
    EXPECT_TRUE(centred->hidesWhenStopped());

    // An explicit size is kept and centred in the same way: (100 - 40) / 2 = 30 and (60 - 30) / 2
    // = 15.
    EXPECT_EQ(QVCategory::activityAtCenterWithSize(view, QSizeF(40, 30))->frame(),
              QRectF(30, 15, 40, 30));
    EXPECT_EQ(QVCategory::activityWithOrigin(view, QPointF(3, 4))->frame(), QRectF(3, 4, 20, 20));
}

TEST(ViewExtensionsTest, ScreenshotsKeepSizeScaleAndTransparencyAsAsked) {
    View view(QRectF(0, 0, 100, 50));
    // Only the left half is covered; the right half tells a transparent picture from an opaque
    // one.
    view.addSubview(new View(QRectF(0, 0, 50, 50)));
    view.subviews().front()->setBackgroundColor(Qt::red);

    const platform::Image shot = Screenshot::screenshot(view);
    EXPECT_EQ(shot.size(), QSizeF(100, 50));
    EXPECT_EQ(shot.scale(), 2); // the phone profile's screen
    EXPECT_TRUE(shot.qimage().hasAlphaChannel());
    // At scale 2 the bitmap is 200 x 100 pixels, so pixel (150, 50) is point (75, 25), in the bare
    // right half.
    EXPECT_EQ(qAlpha(shot.qimage().pixel(150, 50)), 0) << "the uncovered half stays clear";

    // The second argument sets the scale, so here pixel (10, 10) is also point (10, 10), inside
    // the red half.
    const platform::Image opaque = Screenshot::screenshotWithQuality(view, 1);
    EXPECT_EQ(opaque.size(), QSizeF(100, 50));
    EXPECT_EQ(opaque.scale(), 1);
    EXPECT_FALSE(opaque.qimage().hasAlphaChannel());
    EXPECT_EQ(opaque.qimage().pixelColor(10, 10), QColor(Qt::red));

    const auto shotView = Screenshot::screenshotView(view);
    EXPECT_EQ(shotView->frame(), view.frame());
    EXPECT_EQ(shotView->image().scale(), 2);
}

TEST(ViewExtensionsTest, CloneCopiesTheImageViewsLook) {
    platform::ImageView source(QRectF(5, 6, 30, 30));
    source.setImage(platform::Image::filled(Qt::green, QSizeF(3, 3)));
    source.setContentMode(platform::ContentMode::ScaleAspectFill);
    source.setBackgroundColor(Qt::yellow);
    source.setCornerRadius(15);
    source.setBorderColor(Qt::blue);
    source.setBorderWidth(2);
    source.setClipsToBounds(true);
    const auto copy = CloneImgView::cloneImgView(source);
    EXPECT_EQ(copy->frame(), source.frame());
    EXPECT_EQ(copy->image(), source.image());
    EXPECT_EQ(copy->contentMode(), source.contentMode());
    EXPECT_EQ(copy->backgroundColor(), source.backgroundColor());
    // Radius, border and clipping are compared with the values set above rather than with the
    // source, so a setter that lost its value would fail here too.
    EXPECT_EQ(copy->cornerRadius(), 15);
    EXPECT_EQ(copy->borderColor(), QColor(Qt::blue));
    EXPECT_EQ(copy->borderWidth(), 2);
    EXPECT_TRUE(copy->clipsToBounds());
}

struct Module : QVReusableCellMapping {};

TEST(ViewExtensionsTest, ReuseIdentifierIsNothingUntilSetAndACopyAfter) {
    Module module;
    EXPECT_FALSE(module.qeb_cellReuseIdetifier().has_value());
    QString text = QStringLiteral("BannerCell");
    module.setQeb_cellReuseIdetifier(text);
    // The caller's string changes after it was handed over; the stored identifier must not follow
    // it.
    text.append(QStringLiteral("Changed"));
    EXPECT_EQ(module.qeb_cellReuseIdetifier(), QStringLiteral("BannerCell"));
    const Module copy = module;
    EXPECT_EQ(copy.qeb_cellReuseIdetifier(), QStringLiteral("BannerCell"));
    // Storing nullopt goes back to the unset state, which is distinct from holding an empty
    // string.
    module.setQeb_cellReuseIdetifier(std::nullopt);
    EXPECT_FALSE(module.qeb_cellReuseIdetifier().has_value());
}

} // namespace

} // namespace viewextensionstest
