/*
 * Blends, adds and converts the values views animate, and builds rectangle shapes and pixel
 * bounds. The QVariant interpolate picks a rule by type and sends transforms to the matrix
 * interpolate, which splits both ends with decompose, blends the parts and joins them with
 * recompose. QMatrix4x4 works on column vectors, so in a product the right-hand factor acts first;
 * QTransform works on row vectors, so its indices swap on the way in and out. The functions share
 * no mutable state, so their calls need no set order.
 */
#include "platform/views/Geometry.h"

#include <QtGui/QColor>
#include <QtGui/QGenericMatrix>
#include <QtGui/QPainter>
#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>
#include <QtGui/QVector4D>

#include <QtCore/QSizeF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace platform::geometry {

namespace {

// Below this an entry or length counts as zero. Matrix entries are floats, whose steps near 1 are
// far coarser than this, so a comparison with 1 amounts to equality.
constexpr qreal kEpsilon = 1e-9;

// Booleans and strings are left out although QVariant could turn them into a double; they switch
// at the end instead of blending.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

qreal lerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}

QPointF lerp(const QPointF& a, const QPointF& b, qreal t) {
    return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)};
}

QColor lerp(const QColor& a, const QColor& b, qreal t) {
    // An invalid colour is clear: fading from nothing keeps the other colour's hue.
    const QColor from = a.isValid() ? a : QColor(b.red(), b.green(), b.blue(), 0);
    const QColor to = b.isValid() ? b : QColor(a.red(), a.green(), a.blue(), 0);
    // Alpha is clamped because fromRgbF returns an invalid colour for an alpha outside 0 to 1,
    // which an overshooting t could produce.
    return QColor::fromRgbF(
        static_cast<float>(lerp(from.redF(), to.redF(), t)),
        static_cast<float>(lerp(from.greenF(), to.greenF(), t)),
        static_cast<float>(lerp(from.blueF(), to.blueF(), t)),
        static_cast<float>(std::clamp<qreal>(lerp(from.alphaF(), to.alphaF(), t), 0, 1)));
}

// A 3D transform broken into the parts animations interpolate.
struct Decomposed {
    // The bottom row of an identity matrix, meaning no perspective; decompose leaves it so for
    // affine input.
    QVector4D perspective{0, 0, 0, 1};
    QVector3D translation;
    QQuaternion rotation;
    QVector3D skew; // xy, xz, yz
    QVector3D scale{1, 1, 1};
};

// Takes the matrix apart by making its three axis columns perpendicular one after another
// (Gram-Schmidt). Returns nothing when the matrix has no usable inverse or an axis shrinks to zero
// length, since no rotation can be read from it then. The matrix is taken by value because it is
// rescaled in place.
std::optional<Decomposed> decompose(QMatrix4x4 m) {
    if (std::abs(m(3, 3)) < kEpsilon) {
        return std::nullopt;
    }
    // Dividing by the corner entry makes it 1. Projected points stay where they were, because a
    // common factor cancels in the perspective divide.
    const float w = m(3, 3);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m(r, c) /= w;
        }
    }
    Decomposed d;
    QMatrix4x4 affine = m;
    affine(3, 0) = 0;
    affine(3, 1) = 0;
    affine(3, 2) = 0;
    affine(3, 3) = 1;
    bool invertible = false;
    const QMatrix4x4 inverse = affine.inverted(&invertible);
    if (!invertible) {
        return std::nullopt;
    }
    // m = P * affine, P the identity with m's bottom row solved for.
    if (std::abs(m(3, 0)) > kEpsilon || std::abs(m(3, 1)) > kEpsilon ||
        std::abs(m(3, 2)) > kEpsilon) {
        const QVector4D bottom(m(3, 0), m(3, 1), m(3, 2), m(3, 3));
        // The bottom row of m equals P's bottom row times affine, so multiplying by the inverse
        // from the right isolates P's row.
        d.perspective = bottom * inverse; // row vector times matrix
    }
    d.translation = QVector3D(m(0, 3), m(1, 3), m(2, 3));
    std::array<QVector3D, 3> col;
    for (int c = 0; c < 3; ++c) {
        col[c] = QVector3D(m(0, c), m(1, c), m(2, c));
    }
    d.scale[0] = col[0].length();
    if (d.scale[0] < kEpsilon) {
        return std::nullopt;
    }
    col[0] /= d.scale[0];
    // The part of column 1 that lies along column 0 is the xy skew; removing it leaves the true y
    // axis. Columns (2,0,0) and (3,4,0) give x scale 2, skew 3 and a remainder of (0,4,0), so y
    // scale 4.
    d.skew[0] = QVector3D::dotProduct(col[0], col[1]);
    col[1] -= d.skew[0] * col[0];
    d.scale[1] = col[1].length();
    if (d.scale[1] < kEpsilon) {
        return std::nullopt;
    }
    col[1] /= d.scale[1];
    // Skew is stored relative to its column's scale because recompose multiplies the scale over
    // axis and skew together: 3 / 4 = 0.75 above, and 4 * ((0,1,0) + 0.75 * (1,0,0)) gives back
    // (3,4,0).
    d.skew[0] /= d.scale[1];
    d.skew[1] = QVector3D::dotProduct(col[0], col[2]);
    col[2] -= d.skew[1] * col[0];
    d.skew[2] = QVector3D::dotProduct(col[1], col[2]);
    col[2] -= d.skew[2] * col[1];
    d.scale[2] = col[2].length();
    if (d.scale[2] < kEpsilon) {
        return std::nullopt;
    }
    col[2] /= d.scale[2];
    d.skew[1] /= d.scale[2];
    d.skew[2] /= d.scale[2];
    // A negative triple product means the axes are mirrored, which a quaternion cannot hold.
    // Negating both scales and axes leaves their products unchanged. Mirroring x alone thus
    // becomes scale (-1,-1,-1) with a half turn about x.
    if (QVector3D::dotProduct(col[0], QVector3D::crossProduct(col[1], col[2])) < 0) {
        d.scale = -d.scale;
        for (auto& c : col) {
            c = -c;
        }
    }
    QMatrix3x3 rot;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            rot(r, c) = col[c][r];
        }
    }
    d.rotation = QQuaternion::fromRotationMatrix(rot).normalized();
    return d;
}

// The inverse of decompose: skew and scale must be applied in the same form they were taken out,
// or an unchanged matrix would not survive the round trip.
QMatrix4x4 recompose(const Decomposed& d) {
    const QMatrix3x3 rot = d.rotation.normalized().toRotationMatrix();
    std::array<QVector3D, 3> r;
    for (int c = 0; c < 3; ++c) {
        r[c] = QVector3D(rot(0, c), rot(1, c), rot(2, c));
    }
    const std::array<QVector3D, 3> col = {
        d.scale[0] * r[0],
        d.scale[1] * (r[1] + d.skew[0] * r[0]),
        d.scale[2] * (r[2] + d.skew[1] * r[0] + d.skew[2] * r[1]),
    };
    QMatrix4x4 affine;
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            affine(row, c) = col[c][row];
        }
    }
    affine(0, 3) = d.translation.x();
    affine(1, 3) = d.translation.y();
    affine(2, 3) = d.translation.z();
    QMatrix4x4 persp;
    persp(3, 0) = d.perspective.x();
    persp(3, 1) = d.perspective.y();
    persp(3, 2) = d.perspective.z();
    persp(3, 3) = d.perspective.w();
    // Perspective goes on the left, matching the m = P * affine split in decompose.
    return persp * affine;
}

QMatrix4x4 elementWise(const QMatrix4x4& a, const QMatrix4x4& b, qreal t) {
    QMatrix4x4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out(r, c) = static_cast<float>(lerp(a(r, c), b(r, c), t));
        }
    }
    return out;
}

// Call it after isTransform: for another type, value() would yield a default matrix, the identity,
// and hide the mistake.
QMatrix4x4 toMatrix(const QVariant& v) {
    if (v.typeId() == QMetaType::QTransform) {
        return fromAffine(v.value<QTransform>());
    }
    return v.value<QMatrix4x4>();
}

bool isTransform(const QVariant& v) {
    return v.typeId() == QMetaType::QTransform || v.typeId() == QMetaType::QMatrix4x4;
}

std::optional<QPainterPath> lerpPaths(const QPainterPath& a, const QPainterPath& b, qreal t) {
    if (a.elementCount() != b.elementCount()) {
        return std::nullopt;
    }
    // Starting from a copy of a keeps its element types, so only the positions need to move. Curve
    // control points are elements too and are blended like the others.
    QPainterPath out = a;
    for (int i = 0; i < a.elementCount(); ++i) {
        if (a.elementAt(i).type != b.elementAt(i).type) {
            return std::nullopt;
        }
        const QPointF p = lerp(QPointF(a.elementAt(i)), QPointF(b.elementAt(i)), t);
        out.setElementPositionAt(i, p.x(), p.y());
    }
    out.setFillRule(t < 1 ? a.fillRule() : b.fillRule());
    return out;
}

} // namespace

// m12 lands in row 1, column 0 because of the swapped convention. The projective entries m13, m23
// and m33 go to the bottom row, and the z row and column stay identity.
QMatrix4x4 fromAffine(const QTransform& a) {
    QMatrix4x4 m;
    m(0, 0) = static_cast<float>(a.m11());
    m(1, 0) = static_cast<float>(a.m12());
    m(0, 1) = static_cast<float>(a.m21());
    m(1, 1) = static_cast<float>(a.m22());
    m(0, 3) = static_cast<float>(a.m31());
    m(1, 3) = static_cast<float>(a.m32());
    m(3, 0) = static_cast<float>(a.m13());
    m(3, 1) = static_cast<float>(a.m23());
    m(3, 3) = static_cast<float>(a.m33());
    return m;
}

QTransform toAffine(const QMatrix4x4& m) {
    return {m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 3), m(1, 3)};
}

// With z = 0 the third column contributes nothing, and the third row only yields depth, so both
// drop out and a 3 by 3 map remains.
QTransform toProjective(const QMatrix4x4& m) {
    return {m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3), m(3, 3)};
}

// m(2, 2) and m(2, 3) are not tested: scaling or moving depth alone does not alter where x and y
// land.
bool isAffine(const QMatrix4x4& m) {
    return std::abs(m(3, 0)) < kEpsilon && std::abs(m(3, 1)) < kEpsilon &&
           std::abs(m(3, 2)) < kEpsilon && std::abs(m(3, 3) - 1) < kEpsilon &&
           std::abs(m(0, 2)) < kEpsilon && std::abs(m(1, 2)) < kEpsilon &&
           std::abs(m(2, 0)) < kEpsilon && std::abs(m(2, 1)) < kEpsilon;
}

// QMatrix4x4::rotate expects degrees, hence the conversion.
QMatrix4x4 rotation(qreal radians, qreal x, qreal y, qreal z) {
    QMatrix4x4 m;
    m.rotate(static_cast<float>(qRadiansToDegrees(radians)), static_cast<float>(x),
             static_cast<float>(y), static_cast<float>(z));
    return m;
}

QMatrix4x4 rotated(const QMatrix4x4& matrix, qreal radians, qreal x, qreal y, qreal z) {
    return matrix * rotation(radians, x, y, z);
}

QMatrix4x4 scaled(const QMatrix4x4& matrix, qreal sx, qreal sy, qreal sz) {
    QMatrix4x4 s;
    s.scale(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz));
    return matrix * s;
}

// The move is applied before `matrix`, so it is scaled by it: moving by 10 under a scale of 2
// shifts the result by 20.
QMatrix4x4 translated(const QMatrix4x4& matrix, qreal tx, qreal ty, qreal tz) {
    QMatrix4x4 t;
    t.translate(static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz));
    return matrix * t;
}

// A point at depth z gets w = 1 - z / eyeDistance: at distance 500 and z = 250, w is 0.5 and the
// point appears twice as far from the origin. A distance of zero or less gives the identity.
QMatrix4x4 perspective(qreal eyeDistance) {
    QMatrix4x4 m;
    if (eyeDistance > 0) {
        m(3, 2) = static_cast<float>(-1.0 / eyeDistance);
    }
    return m;
}

// Reads the direction in which the x axis ends up, between -pi and pi. A positive uniform scale
// cancels out, but a mirrored x axis reads as a half turn.
qreal rotationAngleZ(const QMatrix4x4& m) {
    return std::atan2(m(1, 0), m(0, 0));
}

// The ends are returned untouched, which avoids rounding from the split; it also means transforms
// do not overshoot as numbers do.
QMatrix4x4 interpolate(const QMatrix4x4& from, const QMatrix4x4& to, qreal t) {
    if (t <= 0) {
        return from;
    }
    if (t >= 1) {
        return to;
    }
    const auto a = decompose(from);
    const auto b = decompose(to);
    if (!a || !b) {
        return elementWise(from, to, t);
    }
    Decomposed d;
    d.perspective = a->perspective + (b->perspective - a->perspective) * static_cast<float>(t);
    d.translation = a->translation + (b->translation - a->translation) * static_cast<float>(t);
    d.skew = a->skew + (b->skew - a->skew) * static_cast<float>(t);
    d.scale = a->scale + (b->scale - a->scale) * static_cast<float>(t);
    // Turning instead of blending entries keeps lengths: halfway to a quarter turn about z is 45
    // degrees at full size, where element-wise blending would shrink it to about 0.71.
    d.rotation = QQuaternion::slerp(a->rotation, b->rotation, static_cast<float>(t));
    return recompose(d);
}

// Numbers and transforms come before the type comparison because they may mix types. Numbers come
// back as double, so 1 to 2 at 0.5 is 1.5 even for integers.
QVariant interpolate(const QVariant& from, const QVariant& to, qreal t) {
    if (isNumber(from) && isNumber(to)) {
        return lerp(from.toDouble(), to.toDouble(), t);
    }
    if (isTransform(from) && isTransform(to)) {
        const QMatrix4x4 m = interpolate(toMatrix(from), toMatrix(to), t);
        // The result is a QTransform only when both ends are; a mixed pair stays a 3D matrix so
        // that depth is not lost.
        if (from.typeId() == QMetaType::QTransform && to.typeId() == QMetaType::QTransform) {
            return toAffine(m);
        }
        return m;
    }
    if (from.typeId() != to.typeId()) {
        return t >= 1 ? to : from;
    }
    switch (from.typeId()) {
    case QMetaType::QPointF:
        return lerp(from.toPointF(), to.toPointF(), t);
    case QMetaType::QSizeF: {
        const QSizeF a = from.toSizeF();
        const QSizeF b = to.toSizeF();
        return QSizeF(lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF();
        const QRectF b = to.toRectF();
        return QRectF(lerp(a.topLeft(), b.topLeft(), t),
                      QSizeF(lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t)));
    }
    case QMetaType::QColor:
        return lerp(from.value<QColor>(), to.value<QColor>(), t);
    case QMetaType::QVariantList: {
        const QVariantList a = from.toList();
        const QVariantList b = to.toList();
        // Lists of different length leave the switch and change over at t = 1. In equal lists each
        // pair is judged on its own, so one may blend while another waits.
        if (a.size() != b.size()) {
            break;
        }
        QVariantList out;
        out.reserve(a.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            out.append(interpolate(a[i], b[i], t));
        }
        return out;
    }
    default:
        // QPainterPath has no built-in type constant to use as a case label, so its id is compared
        // here.
        if (from.typeId() == qMetaTypeId<QPainterPath>()) {
            if (auto p = lerpPaths(from.value<QPainterPath>(), to.value<QPainterPath>(), t)) {
                return QVariant::fromValue(*p);
            }
            break;
        }
        if (from.canConvert<QList<QColor>>() && to.canConvert<QList<QColor>>()) {
            const auto a = from.value<QList<QColor>>();
            const auto b = to.value<QList<QColor>>();
            if (a.size() == b.size()) {
                QList<QColor> out;
                for (qsizetype i = 0; i < a.size(); ++i) {
                    out.append(lerp(a[i], b[i], t));
                }
                return QVariant::fromValue(out);
            }
        }
        if (from.canConvert<QList<qreal>>() && to.canConvert<QList<qreal>>()) {
            const auto a = from.value<QList<qreal>>();
            const auto b = to.value<QList<qreal>>();
            if (a.size() == b.size()) {
                QList<qreal> out;
                for (qsizetype i = 0; i < a.size(); ++i) {
                    out.append(lerp(a[i], b[i], t));
                }
                return QVariant::fromValue(out);
            }
        }
        break;
    }
    return t >= 1 ? to : from;
}

QVariant add(const QVariant& a, const QVariant& b) {
    if (isNumber(a) && isNumber(b)) {
        return a.toDouble() + b.toDouble();
    }
    if (isTransform(a) && isTransform(b)) {
        // b stands on the left so that a acts first. The sum is a QMatrix4x4 even for two
        // QTransforms.
        return toMatrix(b) * toMatrix(a);
    }
    if (a.typeId() != b.typeId()) {
        return {};
    }
    switch (a.typeId()) {
    case QMetaType::QPointF:
        return a.toPointF() + b.toPointF();
    case QMetaType::QSizeF:
        return a.toSizeF() + b.toSizeF();
    case QMetaType::QRectF: {
        const QRectF x = a.toRectF();
        const QRectF y = b.toRectF();
        // Origin and size add separately: (10, 10, 100, 50) plus (5, 0, 0, 10) is (15, 10, 100,
        // 60).
        return QRectF(x.topLeft() + y.topLeft(), x.size() + y.size());
    }
    default:
        return {};
    }
}

QPainterPath roundedRect(const QRectF& rect, qreal radius, unsigned corners) {
    QPainterPath path;
    // A 100 by 40 rectangle with radius 30 gets 20, so arcs on neighbouring corners never overlap.
    // A side of zero length makes r zero and takes the plain branch below.
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    if (r <= 0 || corners == 0) {
        path.addRect(rect);
        return path;
    }
    if (corners == 15u) {
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const auto has = [corners](unsigned bit) { return (corners & bit) != 0; };
    const qreal d = 2 * r;
    const QRectF& q = rect;
    // The outline runs clockwise from the top left, so the bits are tested as 2, 8, 4, 1: top
    // right, bottom right, bottom left, top left. arcTo counts angles counter-clockwise from the
    // right, hence the sweeps of -90.
    path.moveTo(q.left() + (has(1) ? r : 0), q.top());
    if (has(2)) {
        path.lineTo(q.right() - r, q.top());
        path.arcTo(q.right() - d, q.top(), d, d, 90, -90);
    } else {
        path.lineTo(q.right(), q.top());
    }
    if (has(8)) {
        path.lineTo(q.right(), q.bottom() - r);
        path.arcTo(q.right() - d, q.bottom() - d, d, d, 0, -90);
    } else {
        path.lineTo(q.right(), q.bottom());
    }
    if (has(4)) {
        path.lineTo(q.left() + r, q.bottom());
        path.arcTo(q.left(), q.bottom() - d, d, d, 270, -90);
    } else {
        path.lineTo(q.left(), q.bottom());
    }
    if (has(1)) {
        path.lineTo(q.left(), q.top() + r);
        path.arcTo(q.left(), q.top(), d, d, 180, -90);
    } else {
        path.lineTo(q.left(), q.top());
    }
    path.closeSubpath();
    return path;
}

QRectF integral(const QRectF& rect) {
    const qreal left = std::floor(rect.left());
    const qreal top = std::floor(rect.top());
    // The size comes from the rounded edges, not from rounding the width: 0.5 to 1.5 becomes 0 to
    // 2, where a rounded width of 1 would cut off the end.
    return {left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top};
}

QRect visibleDevicePixels(const QPainter& painter, const QRectF& area) {
    const QPaintDevice* device = painter.device();
    // A painter that is not active has no device, so nothing can show.
    if (!device) {
        return QRect();
    }
    const QTransform world = painter.combinedTransform();
    QRect placed =
        world.mapRect(area).toAlignedRect() & QRect(0, 0, device->width(), device->height());
    if (painter.hasClipping()) {
        // clipBoundingRect is in the painter's own coordinates, so it needs the same mapping as
        // `area` before the two can be intersected.
        placed &= world.mapRect(painter.clipBoundingRect()).toAlignedRect();
    }
    return placed;
}

} // namespace platform::geometry
