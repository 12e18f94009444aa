#pragma once
// Insets of a rectangle's four edges in points, and the rectangle arithmetic that goes with them.

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace platform {

struct EdgeInsets {
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(qreal t, qreal l, qreal b, qreal r)
        : top(t)
        , left(l)
        , bottom(b)
        , right(r) {}
    static constexpr EdgeInsets uniform(qreal inset) { return {inset, inset, inset, inset}; }

    // The rectangle shrunk by the insets (grown by negative ones). A side that would go negative
    // gives an empty size at the rectangle's adjusted origin, never a negative one.
    QRectF inset(const QRectF& rect) const {
        const qreal w = rect.width() - left - right;
        const qreal h = rect.height() - top - bottom;
        return {rect.x() + left, rect.y() + top, w > 0 ? w : 0, h > 0 ? h : 0};
    }
    // The rectangle grown by the insets: the inverse of inset() for a rectangle large enough.
    QRectF outset(const QRectF& rect) const {
        return {rect.x() - left, rect.y() - top, rect.width() + left + right,
                rect.height() + top + bottom};
    }
    qreal horizontal() const { return left + right; }
    qreal vertical() const { return top + bottom; }
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QMarginsF toMargins() const { return {left, top, right, bottom}; }

    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
    friend constexpr EdgeInsets operator+(const EdgeInsets& a, const EdgeInsets& b) {
        return {a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right};
    }
};

} // namespace platform
