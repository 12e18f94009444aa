#include "platform/views/PageCurlView.h"

#include <QtGui/QBrush>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

const QString kCurlPoint = QString::fromLatin1(PageCurlView::kCurlPointKey);
constexpr qreal kPi = std::numbers::pi;
// How much white covers the back of a one-sided page, so its mirrored print only shows through.
constexpr qreal kBackWash = 0.8;
// The darkest the cylinder gets where it faces away from the light.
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
// The cylinder is drawn in strips about this wide (points), within these counts.
constexpr qreal kStripWidth = 8;
constexpr int kMinStrips = 4;
constexpr int kMaxStrips = 16;
// Stops of the shading gradients across the cylinder.
constexpr int kShadeStops = 10;
// Strips overlap by this much (points) so no seam shows between them.
constexpr qreal kStripOverlap = 0.6;
// Below this distance from the grab point the sheet lies flat.
constexpr qreal kFlatDistance = 0.5;
constexpr int kReachIterations = 4;

qreal dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

qreal length(const QPointF& a) {
    return std::hypot(a.x(), a.y());
}

// The part of a convex polygon where dot(p - origin, direction) lies within [from, to].
QPolygonF slab(const QPolygonF& polygon, const QPointF& origin, const QPointF& direction,
               qreal from, qreal to) {
    auto cut = [&](const QPolygonF& in, qreal limit, qreal sign) {
        QPolygonF out;
        const qsizetype n = in.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = in[i];
            const QPointF b = in[(i + 1) % n];
            const qreal da = sign * (dot(a - origin, direction) - limit);
            const qreal db = sign * (dot(b - origin, direction) - limit);
            if (da >= 0) {
                out << a;
            }
            if ((da >= 0) != (db >= 0)) {
                out << a + (b - a) * (da / (da - db));
            }
        }
        return out;
    };
    return cut(cut(polygon, from, 1), to, -1);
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

void fillWith(QPainter& painter, const QPolygonF& polygon, const QColor& color) {
    if (polygon.size() < 3 || color.alpha() == 0) {
        return;
    }
    painter.setBrush(color);
    painter.drawPolygon(polygon);
}

} // namespace

// The cylinder the sheet bends around: its axis goes through `axis` across the sheet,
// perpendicular to `direction` (pointing towards the lifted side).
struct PageCurlView::Fold {
    bool flat = true;
    QPointF axis;
    QPointF direction;
    qreal radius = 0;

    // Where the point of the sheet at distance `s` past the axis is drawn, along `direction`.
    qreal drawnAt(qreal s) const {
        if (s <= 0) {
            return s;
        }
        if (s >= kPi * radius) {
            return kPi * radius - s;
        }
        return radius * std::sin(s / radius);
    }
    // The transform that takes the sheet's points with distances in [s0, s1] to where they are
    // drawn, as straight a map as the strip allows.
    QTransform strip(qreal s0, qreal s1) const {
        const qreal u0 = drawnAt(s0);
        const qreal k = s1 > s0 ? (drawnAt(s1) - u0) / (s1 - s0) : 1;
        const qreal dx = direction.x();
        const qreal dy = direction.y();
        const qreal shift = u0 - s0 * k - (k - 1) * dot(axis, direction);
        return QTransform(1 + (k - 1) * dx * dx, (k - 1) * dx * dy, (k - 1) * dx * dy,
                          1 + (k - 1) * dy * dy, dx * shift, dy * shift);
    }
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

void PageCurlView::draw(QPainter& painter, const QRectF&) {
    const QRectF sheet = sheetRect();
    if (sheet.isEmpty()) {
        return;
    }
    const qreal spine = sheet.left();
    const QRectF landing(spine - sheet.width(), sheet.top(), sheet.width(), sheet.height());
    const QTransform frontPixels = pixelsOnto(front_, sheet);
    // The back of a sheet point shows what lies mirrored about the spine on the turned page.
    const QTransform backPixels =
        back_.isNull() ? pixelsOnto(backTexture_, sheet)
                       : pixelsOnto(back_, landing) * QTransform(-1, 0, 0, 1, 2 * spine, 0);
    const Fold fold = foldNow();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);

    if (!opposite_.isNull()) {
        painter.drawImage(landing, opposite_);
    }
    if (fold.flat) {
        fillWith(painter, QPolygonF(sheet), front_, frontPixels);
        return;
    }
    const QPolygonF page(sheet);
    const QPointF& d = fold.direction;
    const QPointF& a = fold.axis;
    const qreal r = fold.radius;
    const qreal far = sheet.width() + sheet.height();

    // The page beneath, where the sheet has left it, and the shadow the curl casts on it.
    fillWith(painter, slab(page, a, d, 0, far), under_, pixelsOnto(under_, sheet));
    const qreal castWidth = kCastShadowBase + kCastShadowPerRadius * r;
    QLinearGradient cast(a + d * r, a + d * (r + castWidth));
    cast.setColorAt(0, QColor(0, 0, 0, int(255 * kCastShadowAlpha)));
    cast.setColorAt(0.35, QColor(0, 0, 0, int(255 * kCastShadowAlpha * 0.4)));
    cast.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setBrush(cast);
    painter.drawPolygon(slab(page, a, d, r - kStripOverlap, r + castWidth));

    // The flat front, up to the axis.
    fillWith(painter, slab(page, a, d, -far, kStripOverlap), front_, frontPixels);

    // The cylinder in strips, each a straight map of its part of the sheet; the shading goes on
    // each half at once, as a gradient across the axis (a point at angle t around the cylinder
    // shows at r sin t from it).
    const qreal quarter = kPi * r / 2;
    const int strips = std::clamp(int(std::ceil(quarter / kStripWidth)), kMinStrips, kMaxStrips);
    const qreal step = quarter / strips;
    auto shading = [&](auto alphaAt) {
        QLinearGradient gradient(a, a + d * r);
        for (int i = 0; i <= kShadeStops; ++i) {
            const qreal t = (kPi / 2) * i / kShadeStops;
            gradient.setColorAt(std::sin(t), QColor(0, 0, 0, int(255 * alphaAt(t))));
        }
        return gradient;
    };

    // The front of the cylinder, darkening as it turns away.
    QPainterPath front;
    front.setFillRule(Qt::WindingFill);
    for (int i = 0; i < strips; ++i) {
        const qreal s0 = i * step;
        const qreal s1 = (i + 1) * step;
        const QTransform map = fold.strip(s0, s1);
        const QPolygonF drawn = map.map(slab(page, a, d, s0, s1 + kStripOverlap));
        fillWith(painter, drawn, front_, frontPixels * map);
        front.addPolygon(drawn);
    }
    painter.setBrush(shading([](qreal t) { return kFrontShade * std::pow(1 - std::cos(t), 1.4); }));
    painter.drawPath(front);

    // The flat back on top, with its shadow around it.
    const QTransform flapMap = fold.strip(kPi * r, kPi * r + 1);
    const QPolygonF flap = flapMap.map(slab(page, a, d, kPi * r - kStripOverlap, far));
    for (int i = kFlapShadowLayers; i >= 1; --i) {
        fillWith(painter, flap.translated(-d * (kFlapShadowStep * i)),
                 QColor(0, 0, 0, int(255 * kFlapShadowAlpha)));
    }
    fillWith(painter, flap, backTexture_, backPixels * flapMap);

    // The back of the cylinder, lighter as it comes round to face up.
    QPainterPath back;
    back.setFillRule(Qt::WindingFill);
    for (int i = 0; i < strips; ++i) {
        const qreal s0 = quarter + i * step;
        const qreal s1 = quarter + (i + 1) * step;
        const QTransform map = fold.strip(s0, s1);
        const QPolygonF drawn = map.map(slab(page, a, d, s0 - kStripOverlap, s1));
        fillWith(painter, drawn, backTexture_, backPixels * map);
        back.addPolygon(drawn);
    }
    // A back point at angle pi - t shows where the front point at t does: facing up (no shade)
    // at the axis.
    painter.setBrush(shading([](qreal t) { return kBackShade * std::pow(1 - std::cos(t), 1.2); }));
    painter.drawPath(back);
}

} // namespace platform
