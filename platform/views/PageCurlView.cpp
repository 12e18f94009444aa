#include "platform/views/PageCurlView.h"

#include "platform/views/ParallelRows.h"
#include "platform/views/PixelMix.h"

#include <QtGui/QBrush>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace platform {

namespace {

const QString kCurlPoint = QString::fromLatin1(PageCurlView::kCurlPointKey);
constexpr qreal kPi = std::numbers::pi;
// How much white covers the back of a one-sided page, so its mirrored print only shows through.
constexpr qreal kBackWash = 0.8;
// The darkest the cylinder gets where it faces away from the light (a share of the paper's
// light; the paper stays opaque).
constexpr qreal kFrontShade = 0.42;
constexpr qreal kBackShade = 0.3;
// The shadow the curl casts on the page beneath: how dark at the curl, and how far it reaches
// beyond it (a fixed part and a part growing with the radius).
constexpr qreal kCastShadowAlpha = 0.45;
constexpr qreal kCastShadowBase = 6;
constexpr qreal kCastShadowPerRadius = 0.9;
// The flat part on top darkens the paper around its edges: layers this far apart, this dark.
constexpr qreal kFlapShadowStep = 1.5;
constexpr int kFlapShadowLayers = 3;
constexpr qreal kFlapShadowAlpha = 0.07;
// Entries of the table of angles and shades across the cylinder.
constexpr int kCylinderSteps = 512;
// Entries of the table of the cast shadow's darkness across its reach.
constexpr int kCastSteps = 256;
// Rows of device pixels drawn at a time by one thread.
constexpr int kBandRows = 16;
// Below this distance from the grab point the sheet lies flat.
constexpr qreal kFlatDistance = 0.5;
constexpr int kReachIterations = 4;

qreal dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

qreal length(const QPointF& a) {
    return std::hypot(a.x(), a.y());
}

QImage asTexture(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    QImage texture = image.format() == QImage::Format_ARGB32_Premultiplied ||
                             image.format() == QImage::Format_RGB32
                         ? image
                         : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The brush maps pixels itself.
    texture.setDevicePixelRatio(1);
    return texture;
}

// The transform from an image's pixels onto a rectangle.
QTransform pixelsOnto(const QImage& image, const QRectF& rect) {
    return QTransform::fromScale(rect.width() / std::max(1, image.width()),
                                 rect.height() / std::max(1, image.height())) *
           QTransform::fromTranslate(rect.left(), rect.top());
}

// A transform made anew from its numbers, those within rounding of a whole number made whole,
// so that one that only moves pixels is known as such and drawn by copying them.
QTransform settled(const QTransform& t) {
    auto whole = [](qreal v) {
        const qreal r = std::round(v);
        return std::abs(v - r) < 1e-6 ? r : v;
    };
    return QTransform(whole(t.m11()), whole(t.m12()), whole(t.m21()), whole(t.m22()), whole(t.dx()),
                      whole(t.dy()));
}

// Fills `polygon` (bounds coordinates) with the image's pixels mapped by `pixelsToBounds`,
// working in device pixels: a picture shown at its own scale is copied, not resampled.
void fillWith(QPainter& painter, const QPolygonF& polygon, const QImage& image,
              const QTransform& pixelsToBounds) {
    if (polygon.size() < 3 || image.isNull()) {
        return;
    }
    const QTransform world = painter.worldTransform();
    QBrush brush(image);
    brush.setTransform(settled(pixelsToBounds * world));
    painter.save();
    painter.resetTransform();
    painter.setBrush(brush);
    painter.drawPolygon(world.map(polygon));
    painter.restore();
}

} // namespace

// The cylinder the sheet bends around: its axis goes through `axis` across the sheet,
// perpendicular to `direction` (pointing towards the lifted side).
struct PageCurlView::Fold {
    bool flat = true;
    QPointF axis;
    QPointF direction;
    qreal radius = 0;
};

PageCurlView::PageCurlView(const QRectF& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

QRectF PageCurlView::sheetRect() const {
    return sheetSet_ ? sheet_ : bounds();
}

void PageCurlView::setSheetRect(const QRectF& rect) {
    sheet_ = rect;
    sheetSet_ = true;
    setNeedsDisplay();
}

void PageCurlView::setPage(const QImage& page) {
    front_ = asTexture(page);
    if (back_.isNull() && !front_.isNull()) {
        QImage washed = front_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&washed);
        painter.fillRect(washed.rect(), QColor(255, 255, 255, int(255 * kBackWash)));
        backTexture_ = washed;
    }
    setNeedsDisplay();
}

void PageCurlView::setBackPage(const QImage& page) {
    back_ = asTexture(page);
    backTexture_ = back_;
    if (back_.isNull()) {
        setPage(front_);
    }
    setNeedsDisplay();
}

void PageCurlView::setUnderPage(const QImage& page) {
    under_ = asTexture(page);
    setNeedsDisplay();
}

void PageCurlView::setOppositePage(const QImage& page) {
    opposite_ = asTexture(page);
    setNeedsDisplay();
}

QPointF PageCurlView::grabPoint() const {
    if (grabSet_) {
        return grab_;
    }
    const QRectF sheet = sheetRect();
    return QPointF(sheet.right(), sheet.center().y());
}

void PageCurlView::setGrabPoint(const QPointF& point) {
    grab_ = point;
    grabSet_ = true;
    performWithoutAnimation([&] { setCurlPoint(point); });
}

void PageCurlView::setCurlPoint(const QPointF& point) {
    setValueForKeyPath(kCurlPoint, point);
}

QPointF PageCurlView::turnedPoint() const {
    const QPointF grab = grabPoint();
    return QPointF(2 * sheetRect().left() - grab.x(), grab.y());
}

qreal PageCurlView::curlProgress() const {
    const QPointF way = turnedPoint() - grabPoint();
    const qreal span = dot(way, way);
    return span > 0 ? std::clamp(dot(curlPoint() - grabPoint(), way) / span, 0.0, 1.0) : 0;
}

void PageCurlView::setCurlProgress(qreal progress) {
    const qreal p = std::clamp(progress, 0.0, 1.0);
    setCurlPoint(grabPoint() + (turnedPoint() - grabPoint()) * p);
}

QVariant PageCurlView::modelValue(const QString& keyPath) const {
    if (keyPath == kCurlPoint) {
        return curlPoint();
    }
    return View::modelValue(keyPath);
}

bool PageCurlView::storeModelValue(const QString& keyPath, const QVariant& value) {
    if (keyPath != kCurlPoint) {
        return View::storeModelValue(keyPath, value);
    }
    curlPoint_ = value.toPointF();
    setNeedsDisplay();
    return true;
}

QPointF PageCurlView::reachable(const QPointF& point) const {
    // The paper does not stretch: the grabbed point stays as far from both ends of the spine
    // as it is on the flat sheet, or nearer.
    const QRectF sheet = sheetRect();
    const QPointF grab = grabPoint();
    const QPointF ends[] = {sheet.topLeft(), sheet.bottomLeft()};
    QPointF p = point;
    for (int i = 0; i < kReachIterations; ++i) {
        bool moved = false;
        for (const QPointF& end : ends) {
            const qreal reach = length(grab - end);
            const QPointF from = p - end;
            const qreal distance = length(from);
            if (distance > reach && distance > 0) {
                p = end + from * (reach / distance);
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    return p;
}

PageCurlView::Fold PageCurlView::foldNow() const {
    Fold fold;
    const QPointF grab = grabPoint();
    const QVariant shown = presentationValue(kCurlPoint);
    const QPointF point = reachable(shown.isValid() ? shown.toPointF() : curlPoint());
    const qreal pulled = length(grab - point);
    if (pulled < kFlatDistance) {
        return fold;
    }
    const qreal left = length(turnedPoint() - point);
    fold.flat = false;
    fold.direction = (grab - point) / pulled;
    // The paper rolls up as it lifts and lies down again as it lands: a small radius near
    // either end, so the sheet is flat at both.
    fold.radius = std::min({kRadiusShare * sheetRect().width(), pulled / kPi, left / kPi});
    // The grabbed point, carried half a turn around the cylinder and back, lands on `point`.
    fold.axis = grab - fold.direction * ((pulled + kPi * fold.radius) / 2);
    return fold;
}

QLineF PageCurlView::foldLine() const {
    const Fold fold = foldNow();
    if (fold.flat) {
        return QLineF();
    }
    const QRectF sheet = sheetRect();
    const QPointF along(-fold.direction.y(), fold.direction.x());
    // The stretch of the axis within the sheet (clipping the line by each pair of edges).
    qreal lo = -(sheet.width() + sheet.height());
    qreal hi = -lo;
    const auto clip = [&lo, &hi](qreal origin, qreal step, qreal from, qreal to) {
        if (std::abs(step) < 1e-12) {
            if (origin < from || origin > to) {
                hi = lo - 1;
            }
            return;
        }
        const qreal t0 = (from - origin) / step;
        const qreal t1 = (to - origin) / step;
        lo = std::max(lo, std::min(t0, t1));
        hi = std::min(hi, std::max(t0, t1));
    };
    clip(fold.axis.x(), along.x(), sheet.left(), sheet.right());
    clip(fold.axis.y(), along.y(), sheet.top(), sheet.bottom());
    if (hi < lo) {
        return QLineF();
    }
    return QLineF(fold.axis + along * lo, fold.axis + along * hi);
}

qreal PageCurlView::foldX() const {
    const Fold fold = foldNow();
    const QPointF grab = grabPoint();
    if (fold.flat) {
        return sheetRect().right();
    }
    if (std::abs(fold.direction.x()) < 1e-9) {
        return fold.axis.x();
    }
    // The point of the axis at the grab point's height.
    const qreal y = grab.y() - fold.axis.y();
    return fold.axis.x() - y * fold.direction.y() / fold.direction.x();
}

qreal PageCurlView::curlRadius() const {
    return foldNow().radius;
}

namespace {

// A run of pixels of a row, first to last.
struct Span {
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }
    Span intersected(const Span& other) const {
        return Span{std::max(first, other.first), std::min(last, other.last)};
    }
    // Keeps the pixels i where from <= at0 + i * step <= to.
    Span within(qreal at0, qreal step, qreal from, qreal to) const {
        Span span = *this;
        if (std::abs(step) < 1e-12) {
            if (at0 < from || at0 > to) {
                span.last = span.first - 1;
            }
            return span;
        }
        qreal lo = (from - at0) / step;
        qreal hi = (to - at0) / step;
        if (lo > hi) {
            std::swap(lo, hi);
        }
        constexpr qreal kFar = 1e7;
        span.first = std::max(span.first, int(std::ceil(std::clamp(lo, -kFar, kFar) - 1e-9)));
        span.last = std::min(span.last, int(std::floor(std::clamp(hi, -kFar, kFar) + 1e-9)));
        return span;
    }
    // Keeps the pixels whose point, going from p0 by dp a pixel, lies in `rect`.
    Span within(const QPointF& p0, const QPointF& dp, const QRectF& rect) const {
        return within(p0.x(), dp.x(), rect.left(), rect.right())
            .within(p0.y(), dp.y(), rect.top(), rect.bottom());
    }
};

// A picture and the map from points (bounds coordinates) to its pixels.
struct Texture {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    // The pixel coordinates of (x, y): (m11 x + m21 y + dx, m12 x + m22 y + dy).
    qreal m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    Texture(const QImage& image, const QTransform& pointsToPixels)
        : bits(image.isNull() ? nullptr : image.constBits())
        , stride(image.bytesPerLine())
        , width(image.width())
        , height(image.height())
        , m11(pointsToPixels.m11())
        , m12(pointsToPixels.m12())
        , m21(pointsToPixels.m21())
        , m22(pointsToPixels.m22())
        , dx(pointsToPixels.dx())
        , dy(pointsToPixels.dy()) {}

    bool isNull() const { return bits == nullptr; }
    QPointF map(const QPointF& p) const {
        return QPointF(m11 * p.x() + m21 * p.y() + dx, m12 * p.x() + m22 * p.y() + dy);
    }
    QPointF mapVector(const QPointF& v) const {
        return QPointF(m11 * v.x() + m21 * v.y(), m12 * v.x() + m22 * v.y());
    }
    const quint32* row(int y) const {
        return reinterpret_cast<const quint32*>(bits + std::clamp(y, 0, height - 1) * stride);
    }
    // The pixel under a point of the picture (pixel coordinates).
    quint32 nearest(qreal x, qreal y) const {
        return row(int(std::floor(y)))[std::clamp(int(std::floor(x)), 0, width - 1)];
    }
    // The four pixels around a point of the picture, mixed by how near each is.
    quint32 bilinear(qreal x, qreal y) const {
        // In 256ths of a pixel from the first pixel's centre, kept positive so that the whole
        // part truncates downwards.
        constexpr int kBias = 1 << 24;
        const int fx = int((x - 0.5) * 256 + kBias) - kBias;
        const int fy = int((y - 0.5) * 256 + kBias) - kBias;
        const int x0 = fx >> 8;
        const int y0 = fy >> 8;
        const quint32 wx = quint32(fx & 255);
        const quint32 wy = quint32(fy & 255);
        const int xa = std::clamp(x0, 0, width - 1);
        const int xb = std::clamp(x0 + 1, 0, width - 1);
        const quint32* r0 = row(y0);
        const quint32* r1 = row(y0 + 1);
        return PixelMix::mixFour(r0[xa], r0[xb], r1[xa], r1[xb], wx, wy);
    }
    // Whether line() may sample the points `start` + i `step` (pixel coordinates) for the
    // pixels i of a span: the picture is small enough for its fixed-point numbers.
    bool fitsLine() const { return !isNull() && width < kLineLimit && height < kLineLimit; }
    // The pixels i of `span` of the points start + i step (pixel coordinates) where all four
    // neighbours of each lie in the picture, with room for line()'s rounding.
    Span inside(const Span& span, const QPointF& start, const QPointF& step) const {
        // line() rounds the first point and the step to 1/65536 of a pixel, an error that grows
        // along the span.
        const qreal room = (2 + std::max(0, span.last - span.first)) / 65536.0 + 1.0 / 256;
        return span.within(start.x(), step.x(), 0.5 + room, width - 0.5 - room)
            .within(start.y(), step.y(), 0.5 + room, height - 0.5 - room);
    }
    // Samples like bilinear() the points start + i step (pixel coordinates) into out[i] over a
    // span of them that inside() keeps: in 16.16 fixed point, without bounds checks.
    void line(quint32* out, const Span& span, const QPointF& start, const QPointF& step) const {
        constexpr qreal kOne = 1 << 16;
        const QPointF first = start + step * span.first;
        qint32 fx = qint32(std::lround((first.x() - 0.5) * kOne));
        qint32 fy = qint32(std::lround((first.y() - 0.5) * kOne));
        const auto sx = qint32(std::lround(step.x() * kOne));
        const auto sy = qint32(std::lround(step.y() * kOne));
        for (int i = span.first; i <= span.last; ++i) {
            const auto* r0 = reinterpret_cast<const quint32*>(bits + (fy >> 16) * stride);
            const auto* r1 = reinterpret_cast<const quint32*>(bits + ((fy >> 16) + 1) * stride);
            out[i] = PixelMix::mixFourAt(r0, r1, fx >> 16, quint32(fx >> 8) & 255,
                                         quint32(fy >> 8) & 255);
            fx += sx;
            fy += sy;
        }
    }

    // The largest side line() works with: 16.16 numbers of a point stay well within range.
    static constexpr int kLineLimit = 1 << 14;
};

// Copies the picture's pixels under the points p0 + i * dp into out[i] over a span: straight
// rows of pixels when the picture lies at the frame's scale, else the nearest pixel of each.
void copySpan(quint32* out, const Span& span, const Texture& texture, const QPointF& p0,
              const QPointF& dp) {
    if (span.isEmpty() || texture.isNull()) {
        return;
    }
    const QPointF start = texture.map(p0 + dp * span.first);
    const QPointF step = texture.mapVector(dp);
    if (std::abs(step.x() - 1) < 1e-6 && std::abs(step.y()) < 1e-6) {
        const quint32* row = texture.row(int(std::floor(start.y())));
        int from = int(std::floor(start.x()));
        int first = span.first;
        int last = span.last;
        if (from < 0) {
            first -= from;
            from = 0;
        }
        last = std::min(last, first + (texture.width - from) - 1);
        if (last >= first) {
            std::memcpy(out + first, row + from, size_t(last - first + 1) * sizeof(quint32));
        }
        return;
    }
    for (int i = span.first; i <= span.last; ++i) {
        const qreal n = i - span.first;
        out[i] = texture.nearest(start.x() + step.x() * n, start.y() + step.y() * n);
    }
}

// How much of a pixel (0..256) a point of the sheet covers, by its distance from the sheet's
// edges in device pixels.
quint32 coverage(const QPointF& point, const QRectF& sheet, qreal pixels) {
    const qreal inside = std::min({point.x() - sheet.left(), sheet.right() - point.x(),
                                   point.y() - sheet.top(), sheet.bottom() - point.y()});
    return quint32(std::clamp(inside * pixels + 0.5, 0.0, 1.0) * 256);
}

// The alpha (0..1) of the shadow the curl casts, at a distance past the cylinder as a share of
// the shadow's reach.
qreal castAlpha(qreal share) {
    constexpr qreal kKnee = 0.35;
    constexpr qreal kKneeShare = 0.4;
    if (share < kKnee) {
        return kCastShadowAlpha * (1 - (1 - kKneeShare) * share / kKnee);
    }
    return kCastShadowAlpha * kKneeShare * (1 - (share - kKnee) / (1 - kKnee));
}

// What the cast shadow leaves of the page's light (0..256), by kCastSteps steps of its reach.
const std::array<quint32, kCastSteps>& castShadowKeep() {
    static const std::array<quint32, kCastSteps> table = [] {
        std::array<quint32, kCastSteps> keep{};
        for (std::size_t i = 0; i < keep.size(); ++i) {
            keep[i] = quint32(256 * (1 - castAlpha(qreal(i) / (kCastSteps - 1))));
        }
        return keep;
    }();
    return table;
}

// Across the cylinder, by distance u from the axis (0..r) in kCylinderSteps steps: the angle t
// it is drawn at (u = r sin t) and what the shading leaves of each side's light (0..256).
struct CylinderStep {
    qreal angle;
    quint32 frontKeep;
    quint32 backKeep;
};

const std::array<CylinderStep, kCylinderSteps>& cylinderSteps() {
    static const std::array<CylinderStep, kCylinderSteps> table = [] {
        std::array<CylinderStep, kCylinderSteps> steps{};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const qreal t = std::asin(qreal(i) / (kCylinderSteps - 1));
            steps[i] = {t, quint32(256 * (1 - kFrontShade * std::pow(1 - std::cos(t), 1.4))),
                        quint32(256 * (1 - kBackShade * std::pow(1 - std::cos(t), 1.2)))};
        }
        return steps;
    }();
    return table;
}

} // namespace

void PageCurlView::drawFlat(QPainter& painter) const {
    const QRectF sheet = sheetRect();
    const QRectF landing(sheet.left() - sheet.width(), sheet.top(), sheet.width(), sheet.height());
    painter.setPen(Qt::NoPen);
    fillWith(painter, QPolygonF(landing), opposite_, pixelsOnto(opposite_, landing));
    fillWith(painter, QPolygonF(sheet), front_, pixelsOnto(front_, sheet));
}

void PageCurlView::drawCurled(QPainter& painter, const QRectF& rect, const Fold& fold) {
    const QRectF sheet = sheetRect();
    const qreal spine = sheet.left();
    const QRectF landing(spine - sheet.width(), sheet.top(), sheet.width(), sheet.height());
    const QPointF d = fold.direction;
    const QPointF a = fold.axis;
    const qreal r = fold.radius;
    const qreal halfTurn = kPi * r;

    // Drawn in device pixels: straight into a picture being painted when the painter only
    // scales and moves and lays nothing over what it draws; else into a frame of the exposed
    // part of the bounds, on the device's pixel grid when the painter only scales and moves,
    // at its scale as a picture mapped by it otherwise.
    const QTransform toDevice = painter.deviceTransform();
    const bool straight = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
                          toDevice.m22() > 0 && std::abs(toDevice.m11() - toDevice.m22()) < 1e-9;
    const qreal pixels = straight ? toDevice.m11() : std::sqrt(std::abs(toDevice.determinant()));
    if (pixels <= 0) {
        return;
    }
    QRectF area = rect.intersected(bounds());
    if (painter.hasClipping()) {
        area &= painter.clipBoundingRect();
    }
    QImage* const target = painter.device() && painter.device()->devType() == QInternal::Image
                               ? static_cast<QImage*>(painter.device())
                               : nullptr;
    const bool direct = straight && target &&
                        (target->format() == QImage::Format_ARGB32_Premultiplied ||
                         target->format() == QImage::Format_RGB32) &&
                        painter.opacity() >= 1 &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        (!painter.hasClipping() || painter.clipRegion().rectCount() <= 1);
    QRect device;
    if (straight) {
        device = toDevice.mapRect(area).toAlignedRect();
        if (direct) {
            device &= target->rect();
        }
        area = toDevice.inverted().mapRect(QRectF(device));
    } else {
        device = QRect(QPoint(), (area.size() * pixels).toSize());
    }
    if (device.isEmpty()) {
        return;
    }
    uchar* bits = nullptr;
    qsizetype stride = 0;
    if (direct) {
        stride = target->bytesPerLine();
        bits = target->bits() + device.top() * stride + device.left() * qsizetype(sizeof(quint32));
    } else {
        if (frame_.size() != device.size()) {
            frame_ = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
        }
        stride = frame_.bytesPerLine();
        bits = frame_.bits();
    }

    const Texture front(front_, pixelsOnto(front_, sheet).inverted());
    const Texture under(under_, pixelsOnto(under_, sheet).inverted());
    const Texture opposite(opposite_, pixelsOnto(opposite_, landing).inverted());
    // The back of a sheet point shows what lies mirrored about the spine on the turned page.
    const Texture back = back_.isNull()
                             ? Texture(backTexture_, pixelsOnto(backTexture_, sheet).inverted())
                             : Texture(back_, QTransform(-1, 0, 0, 1, 2 * spine, 0) *
                                                  pixelsOnto(back_, landing).inverted());

    const std::array<CylinderStep, kCylinderSteps>& cylinder = cylinderSteps();
    const std::array<quint32, kCastSteps>& castKeep = castShadowKeep();
    const qreal castWidth = kCastShadowBase + kCastShadowPerRadius * r;
    const auto flapShadowKeep = quint32(256 * (1 - kFlapShadowAlpha));

    const int width = device.width();
    const qreal step = 1 / pixels;
    const QPointF dp(step, 0);
    const qreal du = step * d.x();
    const Span row{0, width - 1};
    // Each row on its own, so bands of rows are drawn at the same time.
    const auto drawRow = [&](int y) {
        auto* out = reinterpret_cast<quint32*>(bits + y * stride);
        if (!direct) {
            // The frame's row starts clear, what no page covers shows what lies beneath.
            std::fill(out, out + width, 0u);
        }
        // The point of pixel i is p0 + i * dp; its distance past the axis u0 + i * du.
        const QPointF p0(area.left() + step / 2, area.top() + (y + 0.5) * step);
        const qreal u0 = dot(p0 - a, d);

        // Where the part turned over lies, pixel i shows the sheet point p + d (pi r - 2u);
        // moved by `shift` along d, the point p + d (pi r - shift - 2u).
        auto flapAt = [&](qreal shift) {
            const QPointF q0 = p0 + d * (halfTurn - shift - 2 * u0);
            const QPointF dq = dp - d * (2 * du);
            return std::pair(q0, dq);
        };
        // What it covers whole is not drawn beneath it.
        const auto [f0, df] = flapAt(0);
        const Span hidden = back.isNull()
                                ? Span{}
                                : row.within(u0, du, -1e9, 0)
                                      .within(f0, df, sheet.adjusted(step, step, -step, -step));
        auto besideFlap = [&hidden](const Span& span, auto&& draw) {
            if (hidden.isEmpty()) {
                draw(span);
                return;
            }
            draw(Span{span.first, std::min(span.last, hidden.first - 1)});
            draw(Span{std::max(span.first, hidden.last + 1), span.last});
        };

        // The pages lying flat: the one opposite, the sheet's front up to the axis, the page
        // beneath beyond it, darkened by the curl's shadow.
        besideFlap(row.within(p0, dp, landing),
                   [&](const Span& span) { copySpan(out, span, opposite, p0, dp); });
        const Span onSheet = row.within(p0, dp, sheet);
        besideFlap(onSheet.within(u0, du, -1e9, 0),
                   [&](const Span& span) { copySpan(out, span, front, p0, dp); });
        copySpan(out, onSheet.within(u0, du, 1e-9, 1e9), under, p0, dp);
        const Span cast = onSheet.within(u0, du, r, r + castWidth);
        const qreal toCastIndex = (kCastSteps - 1) / castWidth;
        for (int i = cast.first; i <= cast.last; ++i) {
            const int index = int((u0 + i * du - r) * toCastIndex + 0.5);
            out[i] =
                PixelMix::darkened(out[i], castKeep[size_t(std::clamp(index, 0, kCastSteps - 1))]);
        }

        // The cylinder's two sides, by distance past the axis: the front as the sheet point
        // at arc length r t, the back as the one at pi r - r t.
        const Span around = r > 0 ? row.within(u0, du, 0, r) : Span{};
        // The back lies on top: the front shows only where the back leaves the sheet.
        if (!around.isEmpty() && !(front.isNull() && back.isNull())) {
            // Pixel i shows the sheet point p0 + i dp + (s - u) d, whose picture pixel is as
            // far from the first one's.
            const QPointF f0 = front.map(p0);
            const QPointF fp = front.mapVector(dp);
            const QPointF fd = front.mapVector(d);
            const QPointF b0 = back.map(p0);
            const QPointF bp = back.mapVector(dp);
            const QPointF bd = back.mapVector(d);
            const qreal toIndex = (kCylinderSteps - 1) / r;
            for (int i = around.first; i <= around.last; ++i) {
                const qreal u = u0 + i * du;
                const auto index =
                    size_t(std::clamp(int(u * toIndex + 0.5), 0, kCylinderSteps - 1));
                const CylinderStep& at = cylinder[index];
                const QPointF p = p0 + dp * i;
                quint32 backCovered = 0;
                quint32 backColor = 0;
                if (!back.isNull()) {
                    const qreal lift = halfTurn - r * at.angle - u;
                    backCovered = coverage(p + d * lift, sheet, pixels);
                    if (backCovered > 0) {
                        const QPointF t = b0 + bp * i + bd * lift;
                        backColor = PixelMix::shaded(back.bilinear(t.x(), t.y()), at.backKeep);
                    }
                }
                quint32 color = out[i];
                if (backCovered < 256 && !front.isNull()) {
                    const qreal lift = r * at.angle - u;
                    const quint32 covered = coverage(p + d * lift, sheet, pixels);
                    if (covered > 0) {
                        const QPointF t = f0 + fp * i + fd * lift;
                        const quint32 frontColor =
                            PixelMix::shaded(front.bilinear(t.x(), t.y()), at.frontKeep);
                        color =
                            covered >= 256 ? frontColor : PixelMix::mix(color, frontColor, covered);
                    }
                }
                if (backCovered > 0) {
                    color = backCovered >= 256 ? backColor
                                               : PixelMix::mix(color, backColor, backCovered);
                }
                out[i] = color;
            }
        }

        // The part turned over lies flat on top: the sheet point at pi r - u, mirrored about
        // the axis. Its shadow falls in layers around it first.
        for (int layer = kFlapShadowLayers; layer >= 1; --layer) {
            const qreal shift = kFlapShadowStep * layer;
            const auto [q0, dq] = flapAt(shift);
            besideFlap(row.within(u0, du, -1e9, -shift).within(q0, dq, sheet),
                       [&](const Span& shade) {
                           for (int i = shade.first; i <= shade.last; ++i) {
                               out[i] = PixelMix::darkened(out[i], flapShadowKeep);
                           }
                       });
        }
        if (!back.isNull()) {
            const QRectF reach = sheet.adjusted(-step, -step, step, step);
            const Span flap = row.within(u0, du, -1e9, 0).within(f0, df, reach);
            const QPointF t0 = back.map(f0);
            const QPointF dt = back.mapVector(df);
            // Its inside, whole pixels away from the picture's edges, in one straight run.
            const Span inner =
                back.fitsLine() ? back.inside(flap.intersected(hidden), t0, dt) : Span{};
            back.line(out, inner, t0, dt);
            const auto edge = [&](const Span& span) {
                for (int i = span.first; i <= span.last; ++i) {
                    const quint32 covered = coverage(f0 + df * i, sheet, pixels);
                    if (covered == 0) {
                        continue;
                    }
                    const quint32 color = back.bilinear(t0.x() + dt.x() * i, t0.y() + dt.y() * i);
                    out[i] = covered >= 256 ? color : PixelMix::mix(out[i], color, covered);
                }
            };
            if (inner.isEmpty()) {
                edge(flap);
            } else {
                edge(Span{flap.first, inner.first - 1});
                edge(Span{inner.last + 1, flap.last});
            }
        }
    };
    ParallelRows::forEachBand(device.height(), kBandRows, [&drawRow](int first, int last) {
        for (int y = first; y <= last; ++y) {
            drawRow(y);
        }
    });

    if (direct) {
        return;
    }
    painter.save();
    if (straight) {
        // Device pixels one for one: undo what the painter adds.
        painter.setWorldTransform((painter.worldTransform().inverted() * toDevice).inverted());
        painter.drawImage(device.topLeft(), frame_);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, frame_);
    }
    painter.restore();
}

void PageCurlView::draw(QPainter& painter, const QRectF& rect) {
    if (sheetRect().isEmpty()) {
        return;
    }
    const Fold fold = foldNow();
    if (fold.flat) {
        drawFlat(painter);
        return;
    }
    drawCurled(painter, rect, fold);
}

} // namespace platform
