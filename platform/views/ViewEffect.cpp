#include "platform/views/ViewEffect.h"

#include "platform/views/Geometry.h"
#include "platform/views/RasterBands.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"
#include "platform/views/ViewRenderer.h"

#include <QtGui/QBrush>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One pass of a running-sum box blur along the rows of an 8-bit alpha image.
void boxBlurRows(QImage& alpha, int radius) {
    const int w = alpha.width();
    std::vector<int> line(static_cast<size_t>(w));
    const int window = 2 * radius + 1;
    const auto in = [&](int i) { return (i >= 0 && i < w) ? line[static_cast<size_t>(i)] : 0; };
    for (int y = 0; y < alpha.height(); ++y) {
        uchar* row = alpha.scanLine(y);
        std::copy(row, row + w, line.begin());
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += in(i);
        }
        for (int i = 0; i < w; ++i) {
            row[i] = static_cast<uchar>(sum / window);
            sum += in(i + radius + 1) - in(i - radius);
        }
    }
}

// The same along the columns, walking the rows in order with one running sum per column, so
// the image is read line by line rather than a byte per line.
void boxBlurColumns(QImage& alpha, int radius) {
    const int w = alpha.width();
    const int h = alpha.height();
    const QImage source = alpha.copy();
    std::vector<int> sums(static_cast<size_t>(w), 0);
    const auto add = [&](int y, int sign) {
        if (y < 0 || y >= h) {
            return;
        }
        const uchar* row = source.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            sums[static_cast<size_t>(x)] += sign * row[x];
        }
    };
    const int window = 2 * radius + 1;
    for (int y = -radius; y <= radius; ++y) {
        add(y, 1);
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = alpha.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[x] = static_cast<uchar>(sums[static_cast<size_t>(x)] / window);
        }
        add(y + radius + 1, 1);
        add(y - radius, -1);
    }
}

// A Gaussian-like blur of `radius` pixels: three box passes each way.
void blurAlpha(QImage& alpha, qreal radius) {
    const int box = std::max(0, static_cast<int>(std::lround(radius / 2)));
    if (box <= 0) {
        return;
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(alpha, box);
        boxBlurColumns(alpha, box);
    }
}

qreal deviceScale(const QTransform& world) {
    return std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));
}

// A premultiplied pixel times an 8-bit coverage, each channel rounded as the paint engine does.
inline uint coveredPixel(uint pixel, uint coverage) {
    uint redBlue = (pixel & 0xff00ff) * coverage;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint alphaGreen = ((pixel >> 8) & 0xff00ff) * coverage;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// How much of each pixel of a `size` layer the outline covers (8-bit alpha, antialiased).
// Rounded views of one size and place on the pixel grid share one (a row of round icons), so
// it is drawn once rather than in every frame.
// `filledBy`: the coverage of `outline` filled through that transform onto a transparent
// premultiplied picture, exactly as a shape layer's fill comes out (an 8-bit image, or a path
// mapped beforehand, comes out a shade different on some edges).
QImage outlineCoverage(const QPainterPath& outline, const QSize& size,
                       const std::optional<QTransform>& filledBy = std::nullopt) {
    const bool asFilled = filledBy.has_value();
    const QPainterPath placed = asFilled ? filledBy->map(outline) : outline;
    constexpr std::size_t kKept = 16;
    static std::mutex mutex;
    static std::list<std::pair<QByteArray, QImage>> kept; // most recently used first
    QByteArray key;
    key.reserve(int(sizeof(int) * 4 + sizeof(qint64) * 3 * std::size_t(placed.elementCount())));
    const auto add = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    add(size.width());
    add(size.height());
    add(asFilled);
    if (asFilled) {
        for (const qreal m :
             {filledBy->m11(), filledBy->m12(), filledBy->m13(), filledBy->m21(), filledBy->m22(),
              filledBy->m23(), filledBy->m31(), filledBy->m32(), filledBy->m33()}) {
            add(m);
        }
    }
    // Coordinates to a 256th of a pixel: an outline mapped from another scroll position
    // differs in its last bits only.
    // A filled outline is kept for exactly its place, as its picture has to match the fill's.
    for (int i = 0; i < placed.elementCount(); ++i) {
        const QPainterPath::Element element = placed.elementAt(i);
        if (asFilled) {
            add(element.x);
            add(element.y);
        } else {
            add(qRound64(element.x * 256));
            add(qRound64(element.y * 256));
        }
        add(int(element.type));
    }
    add(int(placed.fillRule()));
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [&key](const auto& entry) { return entry.first == key; });
    if (found != kept.end()) {
        kept.splice(kept.begin(), kept, found);
        return found->second;
    }
    QImage coverage;
    if (asFilled) {
        QImage filled(size, QImage::Format_ARGB32_Premultiplied);
        filled.fill(Qt::transparent);
        {
            QPainter p(&filled);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.setTransform(*filledBy);
            p.fillPath(outline, Qt::white);
        }
        coverage = filled.convertToFormat(QImage::Format_Alpha8);
    } else {
        coverage = QImage(size, QImage::Format_Alpha8);
        coverage.fill(0);
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline, Qt::black);
    }
    kept.emplace_front(std::move(key), coverage);
    if (kept.size() > kKept) {
        kept.pop_back();
    }
    return coverage;
}

// Keeps of `layer` what `coverage` covers, pixel by pixel; `at` is where the coverage's top
// left pixel lies on the layer (nothing beyond the coverage is kept).
void keepCovered(QImage& layer, const QImage& coverage, const QPoint& at = QPoint()) {
    const int width = layer.width();
    const int height = layer.height();
    const QRect covered = QRect(at, coverage.size()) & layer.rect();
    if (covered.isEmpty()) {
        layer.fill(Qt::transparent);
        return;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint*>(layer.scanLine(y));
        if (y < covered.top() || y > covered.bottom()) {
            std::fill(row, row + width, 0u);
            continue;
        }
        std::fill(row, row + covered.left(), 0u);
        std::fill(row + covered.right() + 1, row + width, 0u);
        const uchar* cover = coverage.constScanLine(y - at.y());
        for (int x = covered.left(); x <= covered.right(); ++x) {
            const uint c = cover[x - at.x()];
            if (c == 0) {
                row[x] = 0;
            } else if (c < 255) {
                row[x] = coveredPixel(row[x], c);
            }
        }
    }
}

// The outline a mask view covers, when all it draws is one opaque fill of a path (a shape layer
// with no stroke, background, border, contents, subviews or effect of its own): its coverage
// is then that of the path alone (in the mask's bounds coordinates). Empty when the mask draws
// anything else.
std::optional<QPainterPath> plainMaskOutline(const View& mask) {
    const auto* shape = qobject_cast<const ShapeLayer*>(&mask);
    if (!shape || !shape->childItems().isEmpty() || !mask.isVisible() || mask.opacity() < 1 ||
        (mask.flags() & QGraphicsItem::ItemClipsToShape) || mask.graphicsEffect() ||
        ViewEffect::isNeeded(mask) || !mask.contents().isNull() || mask.borderWidth() > 0) {
        return std::nullopt;
    }
    const QColor background = mask.presentationBackgroundColor();
    const QColor fill = mask.presentationValue(QStringLiteral("fillColor")).value<QColor>();
    const QColor stroke = mask.presentationValue(QStringLiteral("strokeColor")).value<QColor>();
    if ((background.isValid() && background.alpha() > 0) || !fill.isValid() || fill.alpha() < 255 ||
        (stroke.isValid() && stroke.alpha() > 0)) {
        return std::nullopt;
    }
    QPainterPath path = mask.presentationValue(QStringLiteral("path")).value<QPainterPath>();
    path.setFillRule(shape->fillRule() == ShapeLayer::FillRule::EvenOdd ? Qt::OddEvenFill
                                                                        : Qt::WindingFill);
    return path;
}

// The smallest of `low`..`high` for which `holds` is true, where it holds from some value up
// and at `high`.
template <class Holds>
int lowestHolding(int low, int high, const Holds& holds) {
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (holds(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return high;
}

// The largest of `low`..`high` for which `holds` is true, where it holds up to some value and
// at `low`.
template <class Holds>
int highestHolding(int low, int high, const Holds& holds) {
    while (low < high) {
        const int middle = high - (high - low) / 2;
        if (holds(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

} // namespace

QRegion ViewEffect::maskInterior(const View& view, const QTransform& world, const QRect& within) {
    const View* mask = view.maskView();
    if (!mask || within.isEmpty() || world.type() > QTransform::TxScale) {
        return {};
    }
    const auto outline = plainMaskOutline(*mask);
    if (!outline) {
        return {};
    }
    const QPainterPath placed = (mask->sceneTransform() * world).map(*outline);
    const QRect area = placed.boundingRect().toAlignedRect() & within;
    // A run of pixels is wholly covered when a pixel's margin around it lies inside the outline
    // as well: no edge, nor the straight pieces a curve is drawn with, comes near enough to
    // soften one of its pixels.
    constexpr qreal kMargin = 1;
    const auto inside = [&placed](int left, int top, int right, int bottom) {
        return left <= right && top <= bottom &&
               placed.contains(QRectF(QRect(QPoint(left, top), QPoint(right, bottom)))
                                   .adjusted(-kMargin, -kMargin, kMargin, kMargin));
    };
    if (area.isEmpty()) {
        return {};
    }
    const QPoint centre = area.center();
    const int x = centre.x();
    const int y = centre.y();
    if (!inside(x, y, x, y)) {
        return {};
    }
    // The widest band of rows through the centre, and the tallest of columns: the two bands of
    // a rounded rectangle between its corners.
    const int rowLeft = lowestHolding(area.left(), x, [&](int l) { return inside(l, y, x, y); });
    const int rowRight =
        highestHolding(x, area.right(), [&](int r) { return inside(rowLeft, y, r, y); });
    const int rowsTop =
        lowestHolding(area.top(), y, [&](int t) { return inside(rowLeft, t, rowRight, y); });
    const int rowsBottom = highestHolding(
        y, area.bottom(), [&](int b) { return inside(rowLeft, rowsTop, rowRight, b); });
    const int columnTop = lowestHolding(area.top(), y, [&](int t) { return inside(x, t, x, y); });
    const int columnBottom =
        highestHolding(y, area.bottom(), [&](int b) { return inside(x, columnTop, x, b); });
    const int columnsLeft =
        lowestHolding(area.left(), x, [&](int l) { return inside(l, columnTop, x, columnBottom); });
    const int columnsRight = highestHolding(
        x, area.right(), [&](int r) { return inside(columnsLeft, columnTop, r, columnBottom); });
    // A straight side on whole device pixels covers the pixels up to it wholly: a band that
    // stops a margin short of one is carried out to it (a panel's edges on the grid).
    const QRectF box = placed.boundingRect();
    const auto onGrid = [](qreal v) { return std::abs(v - std::round(v)) < 1e-9; };
    const auto reachSides = [&](QRect band) {
        constexpr qreal kTouch = 1e-6;
        const QRectF soft = QRectF(band).adjusted(-kMargin, -kMargin, kMargin, kMargin);
        const auto covers = [&placed](const QPointF& topLeft, const QPointF& bottomRight) {
            const QRectF strip(topLeft, bottomRight);
            return strip.isValid() && placed.contains(strip);
        };
        QRect reached = band;
        if (onGrid(box.left()) &&
            covers(QPointF(box.left() + kTouch, soft.top()), QPointF(band.left(), soft.bottom()))) {
            reached.setLeft(int(std::lround(box.left())));
        }
        if (onGrid(box.right()) && covers(QPointF(band.right() + 1, soft.top()),
                                          QPointF(box.right() - kTouch, soft.bottom()))) {
            reached.setRight(int(std::lround(box.right())) - 1);
        }
        if (onGrid(box.top()) &&
            covers(QPointF(soft.left(), box.top() + kTouch), QPointF(soft.right(), band.top()))) {
            reached.setTop(int(std::lround(box.top())));
        }
        if (onGrid(box.bottom()) && covers(QPointF(soft.left(), band.bottom() + 1),
                                           QPointF(soft.right(), box.bottom() - kTouch))) {
            reached.setBottom(int(std::lround(box.bottom())) - 1);
        }
        return reached & area;
    };
    // The larger band alone: the strip the other adds beside it (between two corners) is
    // thin, and a view drawn in several parts lays each layer inside it once for each part it
    // meets.
    const QRect rows = reachSides(QRect(QPoint(rowLeft, rowsTop), QPoint(rowRight, rowsBottom)));
    const QRect columns =
        reachSides(QRect(QPoint(columnsLeft, columnTop), QPoint(columnsRight, columnBottom)));
    const auto pixels = [](const QRect& band) { return qint64(band.width()) * band.height(); };
    return QRegion(pixels(rows) >= pixels(columns) ? rows : columns);
}

QRect ViewEffect::maskReach(const View& view, const QTransform& world) {
    const View* mask = view.maskView();
    const auto outline = mask ? plainMaskOutline(*mask) : std::nullopt;
    if (!outline) {
        return {};
    }
    return (mask->sceneTransform() * world).map(*outline).boundingRect().toAlignedRect();
}

ViewEffect::ViewEffect(View* view)
    : view_(view) {}

void ViewEffect::refresh() {
    updateBoundingRect();
    update();
}

bool ViewEffect::isNeeded(const View& view) {
    const bool rounded = view.clipsToBounds() && view.cornerRadius() > 0;
    return rounded || view.maskView() || isShadowed(view);
}

bool ViewEffect::isShadowed(const View& view) {
    const QColor shadow = view.shadowColor();
    return view.shadowOpacity() > 0 && shadow.isValid() && shadow.alpha() > 0;
}

bool ViewEffect::clipPathSuffices(const View& view, const QPainter& painter) {
    if (!view.clipsToBounds() || view.cornerRadius() <= 0 || view.maskView() || isShadowed(view) ||
        !painter.testRenderHint(QPainter::Antialiasing)) {
        return false;
    }
    const QColor background = view.presentationBackgroundColor();
    if ((background.isValid() && background.alpha() > 0) || !view.contents().isNull()) {
        return false;
    }
    const QList<QGraphicsItem*> children = view.childItems();
    return std::none_of(children.begin(), children.end(), [](const QGraphicsItem* child) {
        return child->isVisible() && child->opacity() > 0;
    });
}

QRectF ViewEffect::boundingRectFor(const QRectF& rect) const {
    if (view_->shadowOpacity() <= 0) {
        return rect;
    }
    const qreal blur = view_->shadowRadius() * 2;
    const QSizeF offset = view_->shadowOffset();
    const QRectF shadow =
        rect.translated(offset.width(), offset.height()).adjusted(-blur, -blur, blur, blur);
    return rect.united(shadow);
}

void ViewEffect::draw(QPainter* painter) {
    if (!isNeeded(*view_)) {
        drawSource(painter);
        return;
    }
    if (clipPathSuffices(*view_, *painter)) {
        painter->save();
        painter->setClipPath(view_->roundedBoundsPath(), Qt::IntersectClip);
        drawSource(painter);
        painter->restore();
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) {
        return;
    }
    const QTransform world = painter->worldTransform();
    painter->save();
    painter->setWorldTransform(QTransform());
    composite(*view_, pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              QPointF(offset), world, *painter);
    painter->restore();
}

void ViewEffect::composite(View& view, QImage layer, const QPointF& offset, const QTransform& world,
                           QPainter& painter) {
    const QColor shadowColor = view.shadowColor();
    const bool shadowed = isShadowed(view);
    const bool rounded = view.clipsToBounds() && view.cornerRadius() > 0;
    if (rounded && !shadowed && !view.maskView() &&
        layer.format() == QImage::Format_ARGB32_Premultiplied &&
        QPointF(offset.toPoint()) == offset) {
        // Only a rounded clip: the layer keeps what the outline covers and is copied on. (Filled
        // as the brush of the outline, the paint engine blends the outline's rows on worker
        // threads it waits for, in every frame.)
        keepCovered(layer,
                    outlineCoverage(
                        world.map(view.roundedBoundsPath()).translated(-offset.x(), -offset.y()),
                        layer.size()));
        RasterBands::drawImage(painter, offset.toPoint(), layer);
        return;
    }
    const QTransform toLayer = world * QTransform::fromTranslate(-offset.x(), -offset.y());
    const auto applyMask = [&layer](const QImage& mask) {
        QPainter p(&layer);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    };
    if (rounded) {
        QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toLayer);
        p.fillPath(view.roundedBoundsPath(), Qt::black);
        p.end();
        applyMask(mask);
    }
    if (View* maskView = view.maskView()) {
        if (const auto outline = plainMaskOutline(*maskView);
            outline && layer.format() == QImage::Format_ARGB32_Premultiplied) {
            // A plain shape: the layer keeps what the path covers, its coverage drawn once for
            // all frames rather than a full-size mask each frame.
            const QTransform placed = maskView->sceneTransform() * world;
            const QRect reach = placed.map(*outline).boundingRect().toAlignedRect();
            constexpr qint64 kMostReachPixels = 1024 * 1024;
            if (QPointF(offset.toPoint()) == offset && !reach.isEmpty() &&
                qint64(reach.width()) * reach.height() <= kMostReachPixels) {
                // Drawn for the outline's own pixels rather than the layer's: a view cut by the
                // edge of what shows (scrolling in or out) keeps one coverage for all frames
                // that move it by whole pixels.
                keepCovered(layer,
                            outlineCoverage(
                                *outline, reach.size(),
                                placed * QTransform::fromTranslate(-reach.left(), -reach.top())),
                            reach.topLeft() - offset.toPoint());
            } else {
                keepCovered(layer, outlineCoverage(*outline, layer.size(),
                                                   maskView->sceneTransform() * toLayer));
            }
        } else {
            QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            QPainter p(&mask);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.setTransform(toLayer);
            ViewRenderer::renderItem(maskView, p, false);
            p.end();
            applyMask(mask);
        }
    }
    if (shadowed) {
        const qreal scale = deviceScale(world);
        const int pad = static_cast<int>(std::ceil(view.shadowRadius() * scale * 2)) + 1;
        QImage alpha(layer.size() + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter p(&alpha);
            p.setRenderHint(QPainter::Antialiasing);
            if (const auto path = view.shadowPath()) {
                p.setTransform(toLayer * QTransform::fromTranslate(pad, pad));
                p.fillPath(*path, Qt::black);
            } else {
                p.drawImage(pad, pad, layer);
            }
        }
        blurAlpha(alpha, view.shadowRadius() * scale);
        QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(shadowColor);
        {
            QPainter p(&shadow);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, alpha);
        }
        const QSizeF o = view.shadowOffset();
        const QPointF shift = world.map(QPointF(o.width(), o.height())) - world.map(QPointF(0, 0));
        painter.save();
        painter.setOpacity(painter.opacity() * view.shadowOpacity());
        painter.drawImage(offset + shift - QPointF(pad, pad), shadow);
        painter.restore();
    }
    if (QPointF(offset.toPoint()) == offset) {
        RasterBands::drawImage(painter, offset.toPoint(), layer);
    } else {
        painter.drawImage(offset, layer);
    }
}

} // namespace platform
