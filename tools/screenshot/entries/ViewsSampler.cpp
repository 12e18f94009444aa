// Screenshot entries of the view core: a sheet of what views draw (backgrounds, corners with
// clipped content, hairlines, shadows, gradients, shapes, images in their content modes, a cover
// turned in depth) and a strip of one animation's frames on a stepped clock.

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Geometry.h"
#include "platform/views/GradientLayer.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/Snapshot.h"
#include "platform/views/View.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>

namespace viewssamplerentry {

namespace {

using platform::View;

// A line of text under a sample.
class Caption : public View {
public:
    Caption(const QRectF& frame, QString text)
        : View(frame)
        , text_(std::move(text)) {
        setUserInteractionEnabled(false);
    }

protected:
    // The dirty rectangle goes unused: the whole line is laid out against bounds(), centred and
    // hung from the top, so a partial repaint places the text exactly as a full one does.
    void draw(QPainter& painter, const QRectF&) override {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(QColor(60, 60, 67));
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.drawText(bounds(), Qt::AlignHCenter | Qt::AlignTop, text_);
    }

private:
    QString text_;
};

// A 64 by 64 pixel test picture: 16 pixel squares with an ellipse on top. The ellipse is twice as
// tall as wide (24 by 48), so a content mode that distorts the picture shows at once. Callers
// choose the size in points through the scale they wrap it with: 64 points at scale 1, 32 points
// at scale 2.
QImage checkerPicture() {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // QImage leaves its pixels uninitialised, and no fill is needed here only because the 4 by 4
    // squares of 16 cover all 64 by 64 pixels. Change one of these numbers and the others must
    // follow.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            p.fillRect(x * 16, y * 16, 16, 16,
                       (x + y) % 2 ? QColor(217, 65, 78) : QColor(250, 230, 200));
        }
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 153, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(20, 8, 24, 48));
    return image;
}

// A bubble of 60 pixels at scale 2, which makes 30 points. Its corner curve ends 21 pixels in (1
// of inset plus a radius of 20), or 10.5 points, so it lies inside the 12 point caps and only the
// 6 points between the caps stretch. A larger radius needs larger insets, or the curve is
// stretched too.
platform::Image bubblePicture() {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    // Needed because a new QImage holds undefined pixels and the rounded rectangle leaves the
    // corners unpainted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 60), 2));
    p.setBrush(QColor(120, 200, 120));
    p.drawRoundedRect(QRectF(1, 1, 58, 58), 20, 20);
    return platform::Image(image, 2).resizableImage(platform::EdgeInsets::uniform(12),
                                                    platform::Image::ResizingMode::Stretch);
}

// Lays samples out in a grid of cells with captions.
class Sheet {
public:
    // The root must already have its frame, since the columns are worked out from its width here
    // and not again. Eight points stay free at either side: a width of 375 gives three columns of
    // (375 - 16) / 3, about 119.7 points.
    Sheet(View& root, qreal top)
        : root_(root)
        , top_(top) {
        const qreal width = root.bounds().width();
        columns_ = width >= 700 ? 5 : 3;
        cell_ = (width - 16) / columns_;
    }
    // The rectangle for the next sample, captioned.
    QRectF next(const QString& caption) {
        // Cells fill row by row in the order of the calls: with three columns, index 4 lands in
        // column 1 of row 1. A call uses up a cell and adds its caption straight away, so a sample
        // made of several views must call once and keep the rectangle.
        const int column = index_ % columns_;
        const int row = index_ / columns_;
        ++index_;
        const QRectF cell(8 + column * cell_, top_ + row * (cell_ + 14), cell_, cell_ + 14);
        root_.addSubview(
            new Caption(QRectF(cell.left(), cell.bottom() - 16, cell.width(), 16), caption));
        // Leaves room for the caption: the sample ends 20 points above the cell's bottom and the
        // caption starts 16 above it, a gap of 4. A cell 119.7 wide and 133.7 high yields a sample
        // area of about 95.7 by 103.7.
        return cell.adjusted(12, 10, -12, -20);
    }

private:
    View& root_;
    qreal top_;
    int columns_;
    qreal cell_;
    int index_ = 0;
};

QImage renderScreen(View& root) {
    // The views are laid out first so that the snapshot draws settled frames; no event loop runs
    // in between to do it.
    root.layoutIfNeeded();
    return platform::Snapshot::image(root).qimage();
}

QImage viewsSheet() {
    const auto profile = platform::DeviceProfile::current();
    // The profile is read when the entry is drawn, so the device has to be chosen before this
    // function is called. The root spans that device's whole screen.
    View root(profile.screenBounds());
    root.setBackgroundColor(QColor(242, 242, 247));
    auto* title = new Caption(QRectF(0, profile.statusBarHeight() + 8, root.bounds().width(), 20),
                              QStringLiteral("视图 View core — 圆角、描边、阴影、渐变"));
    root.addSubview(title);
    // The title ends at 28 points below the status bar, which leaves 8 above the grid. Twelve
    // cells are taken below, giving four rows in three columns or three rows in five.
    Sheet sheet(root, profile.statusBarHeight() + 36);

    { // Rounded corners clip their content, antialiased.
        auto* card = new View(sheet.next(QStringLiteral("圆角裁切")));
        card->setCornerRadius(18);
        card->setClipsToBounds(true);
        card->setContents(platform::Image(checkerPicture(), 1));
        card->setContentMode(platform::ContentMode::ScaleAspectFill);
        // The band sticks out of the card on purpose of the sample: on a card 95.7 wide it runs
        // from -10 to 190, so only clipping keeps it inside, and its ends follow the rounded
        // bottom corners.
        auto* band = new View(QRectF(-10, card->bounds().height() - 24, 200, 24));
        band->setBackgroundColor(QColor(0, 0, 0, 120));
        card->addSubview(band);
        root.addSubview(card);
    }
    { // Hairlines: half a point, one device pixel on a 2x screen.
        const QRectF area = sheet.next(QStringLiteral("0.5 pt 描边"));
        auto* box = new View(area);
        box->setBackgroundColor(Qt::white);
        box->setBorderWidth(1.0 / profile.scale());
        box->setBorderColor(QColor(200, 199, 204));
        box->setCornerRadius(6);
        root.addSubview(box);
        // The lines are children of the box, so they are placed in its coordinates: only the size
        // of the area counts, not its origin. Starting at 1 and stopping before 4 puts them at a
        // quarter, half and three quarters of the height, clear of the border.
        for (int i = 1; i < 4; ++i) {
            auto* line = new View(
                QRectF(8, i * area.height() / 4, area.width() - 16, 1.0 / profile.scale()));
            line->setBackgroundColor(QColor(200, 199, 204));
            box->addSubview(line);
        }
    }
    { // A soft shadow under a raised card.
        auto* card = new View(sheet.next(QStringLiteral("阴影")));
        card->setBackgroundColor(Qt::white);
        card->setCornerRadius(10);
        card->setShadowColor(Qt::black);
        card->setShadowOpacity(0.3);
        card->setShadowOffset(QSizeF(0, 3));
        card->setShadowRadius(6);
        root.addSubview(card);
    }
    { // Gradients: axial and radial.
        const QRectF area = sheet.next(QStringLiteral("渐变"));
        auto* axial = new platform::GradientLayer(
            QRectF(area.left(), area.top(), area.width() / 2 - 3, area.height()));
        axial->setColors({QColor(217, 65, 78), QColor(255, 196, 0)});
        axial->setCornerRadius(8);
        root.addSubview(axial);
        // The two gradients share one cell: each takes half the width less 3, so a gap of 6
        // remains between them.
        auto* radial = new platform::GradientLayer(
            QRectF(area.center().x() + 3, area.top(), area.width() / 2 - 3, area.height()));
        radial->setGradientType(platform::GradientLayer::Type::Radial);
        radial->setColors({QColor(0, 153, 255), QColor(0, 40, 90)});
        // Start and end are fractions of the layer: (0.5, 0.5) is its middle and (1, 1) its bottom
        // right corner.
        radial->setStartPoint(QPointF(0.5, 0.5));
        radial->setEndPoint(QPointF(1, 1));
        root.addSubview(radial);
    }
    { // A progress ring drawn to 70 percent, over a dashed track.
        const QRectF area = sheet.next(QStringLiteral("进度环 70%"));
        const qreal side = std::min(area.width(), area.height());
        const QRectF square(area.center().x() - side / 2, area.top(), side, side);
        QPainterPath ring;
        // Qt measures arc angles from three o'clock, counter-clockwise, so 90 is the top and -360
        // runs clockwise once round. Moving to that same top point first avoids a stray line, as
        // arcTo joins the current point to the start of the arc. The inset of 4 holds the stroke,
        // which reaches 2 points outside the path, within the square.
        ring.moveTo(side / 2, 4);
        ring.arcTo(QRectF(4, 4, side - 8, side - 8), 90, -360);
        auto* track = new platform::ShapeLayer(square);
        track->setPath(ring);
        track->setFillColor(QColor());
        track->setStrokeColor(QColor(209, 209, 214));
        track->setLineWidth(4);
        track->setLineDashPattern({2, 3});
        root.addSubview(track);
        auto* arc = new platform::ShapeLayer(square);
        arc->setPath(ring);
        arc->setFillColor(QColor());
        arc->setStrokeColor(QColor(217, 65, 78));
        arc->setLineWidth(4);
        arc->setLineCap(platform::ShapeLayer::LineCap::Round);
        // The arc reuses the track's full circle and is cut by length: 0.7 of 360 degrees is 252,
        // clockwise from the top. This depends on the path starting at the top and running
        // clockwise.
        arc->setStrokeEnd(0.7);
        root.addSubview(arc);
    }
    { // A nine-patch bubble stretched wide with crisp corners.
        auto* bubble = new View(sheet.next(QStringLiteral("九宫格拉伸")));
        bubble->setContents(bubblePicture());
        root.addSubview(bubble);
    }
    { // Content modes of one picture in the same box.
        const struct {
            platform::ContentMode mode;
            const char* name;
        } modes[] = {
            {platform::ContentMode::ScaleAspectFit, "Aspect Fit"},
            {platform::ContentMode::ScaleToFill, "Scale To Fill"},
            {platform::ContentMode::BottomRight, "Bottom Right"},
        };
        for (const auto& m : modes) {
            const QRectF area = sheet.next(QString::fromLatin1(m.name));
            // Half the height makes the box clearly wider than tall, about 95.7 by 51.8, so the
            // modes differ. The 32 point picture becomes a 51.8 square under Aspect Fit, is pulled
            // to the full box under Scale To Fill, and keeps its size in the corner under Bottom
            // Right.
            auto* box = new View(QRectF(area.left(), area.top() + area.height() / 4, area.width(),
                                        area.height() / 2));
            box->setBackgroundColor(Qt::white);
            box->setClipsToBounds(true);
            box->setBorderWidth(1.0 / profile.scale());
            box->setBorderColor(QColor(142, 142, 147));
            box->setContents(platform::Image(checkerPicture(), 2));
            box->setContentMode(m.mode);
            root.addSubview(box);
        }
    }
    { // A book cover swung open about its left edge, in perspective.
        const QRectF area = sheet.next(QStringLiteral("封面翻开 3D"));
        auto* page = new View(
            QRectF(area.left() + area.width() / 4, area.top(), area.height() * 0.7, area.height()));
        page->setBackgroundColor(QColor(255, 252, 240));
        page->setBorderWidth(1.0 / profile.scale());
        page->setBorderColor(QColor(180, 170, 150));
        root.addSubview(page);
        auto* cover = new platform::GradientLayer(page->frame());
        cover->setColors({QColor(40, 90, 160), QColor(20, 40, 90)});
        // The anchor at the middle of the left edge is the hinge of the turn. In UIKit's geometry
        // a new anchor shifts the view while its position stays, here by half its width, so the
        // frame is set again afterwards. That has to come before the transform, because a
        // transformed view's frame no longer describes its untransformed rectangle.
        cover->setAnchorPoint(QPointF(0, 0.5));
        cover->setFrame(page->frame());
        // A turn of 60 degrees about the vertical axis: the cosine is 0.5, so the cover appears
        // about half as wide before perspective is applied, and the page shows beside it.
        cover->setTransform3D(
            platform::geometry::rotated(platform::geometry::perspective(500), -M_PI / 3, 0, 1, 0));
        root.addSubview(cover);
    }
    { // Alpha multiplies down the tree; hidden views are skipped.
        const QRectF area = sheet.next(QStringLiteral("透明度叠加"));
        auto* outer = new View(area);
        outer->setBackgroundColor(QColor(0, 153, 255));
        outer->setAlpha(0.6);
        auto* inner = new View(
            QRectF(area.width() / 4, area.height() / 4, area.width() / 2, area.height() / 2));
        inner->setBackgroundColor(QColor(217, 65, 78));
        // With the outer view's 0.6 the inner square ends up at 0.6 * 0.6 = 0.36.
        inner->setAlpha(0.6);
        outer->addSubview(inner);
        root.addSubview(outer);
    }
    { // A mask view cuts a round window into a picture.
        const QRectF area = sheet.next(QStringLiteral("遮罩"));
        auto* picture = new View(area);
        picture->setContents(platform::Image(checkerPicture(), 1));
        // The mask is placed in the picture's own coordinates, hence the origin at zero instead of
        // the area's. It is handed over as the mask only and is not added as a subview.
        auto* mask = new platform::ShapeLayer(QRectF(QPointF(0, 0), area.size()));
        QPainterPath circle;
        circle.addEllipse(QRectF(QPointF(0, 0), area.size()).adjusted(6, 6, -6, -6));
        mask->setPath(circle);
        picture->setMaskView(mask);
        root.addSubview(picture);
    }
    return renderScreen(root);
}

QImage animationStrip() {
    // Steps a manual clock through one 0.5 s ease-out slide and fade, drawing five frames.
    auto clock = std::make_shared<platform::ManualClock>();
    // Installed before the first animation starts, so that start times and the final drawing are
    // read from the same manual clock.
    platform::Clock::install(clock);
    const auto profile = platform::DeviceProfile::current();
    View root(profile.screenBounds());
    root.setBackgroundColor(Qt::white);
    auto* heading = new Caption(QRectF(0, profile.statusBarHeight() + 8, root.bounds().width(), 20),
                                QStringLiteral("动画帧 0 / 25 / 50 / 75 / 100%（缓出）"));
    root.addSubview(heading);
    const qreal laneHeight = 60;
    const qreal width = root.bounds().width();
    // Lanes start one after another a quarter apart, so each shows a later moment.
    for (int step = 4; step >= 0; --step) {
        const qreal top = profile.statusBarHeight() + 40 + step * (laneHeight + 12);
        auto* lane = new View(QRectF(8, top, width - 16, laneHeight));
        lane->setBackgroundColor(QColor(242, 242, 247));
        lane->setCornerRadius(8);
        root.addSubview(lane);
        auto* box = new View(QRectF(8, 8, 44, 44));
        box->setBackgroundColor(QColor(217, 65, 78));
        box->setCornerRadius(22);
        lane->addSubview(box);
        // The block captures the loop's local box by reference, so it relies on being run before
        // this iteration ends. The heading's percentages are of time, not distance: easing out,
        // the dot is past the middle at 50%.
        View::animate(0.5, 0, platform::AnimationOptions::CurveEaseOut, [&] {
            // The lane is width - 16 wide, and 52 is the dot's 44 plus a margin of 8: at a width
            // of 375 the dot travels from x 8 to 307 and ends at 351 in a lane of 359.
            box->setFrame(QRectF(width - 16 - 52, 8, 44, 44));
            box->setAlpha(0.25);
            box->setTransform(QTransform().rotate(90));
        });
        if (step > 0) {
            clock->advance(125);
        }
    }
    QImage image = renderScreen(root);
    // Taken out only after the drawing, which still needs the manual time, so that later code does
    // not run on the stopped clock.
    platform::Clock::install(nullptr);
    return image;
}

// Constructing these objects is what enters them in the registry; main then finds them by name.
// Only the function is stored, so nothing is drawn until main calls it.
const screenshot::Entry
    kViews("views", "View core: corners, hairlines, shadows, layers, images, 3D", viewsSheet);
const screenshot::Entry kAnimation("views-animation",
                                   "One ease-out animation drawn at five moments", animationStrip);

} // namespace

} // namespace viewssamplerentry
