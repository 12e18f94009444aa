#pragma once
// The frame of one page in the unzoomed continuous column.

#include <QtCore/QRectF>
#include <QtCore/QString>

class PDFPageRect {
public:
    static PDFPageRect withRect(const QRectF& rect) { return PDFPageRect(rect); }
    PDFPageRect() = default;
    explicit PDFPageRect(const QRectF& rect)
        : rect_(rect) {}

    const QRectF& rect() const { return rect_; }
    // -1 when y lies more than 3 points above the page, 1 more than 3 points below, else 0.
    int positionOfPoint(qreal y) const;
    // The rectangle with all four values multiplied by `scale`.
    QRectF rectWithScale(qreal scale) const;
    QString description() const;

private:
    QRectF rect_;
};
