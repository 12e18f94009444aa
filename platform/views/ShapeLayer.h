#pragma once
// A layer that draws a path: filled, stroked with width, dashes, caps and joins, and stroked only
// between strokeStart and strokeEnd (fractions of the path's length), which animations move to
// draw a line on. Takes no touches.

#include "platform/views/View.h"

#include <QtCore/QList>

namespace platform {

class ShapeLayer : public View {
    Q_OBJECT

public:
    enum class LineCap { Butt, Round, Square };
    enum class LineJoin { Miter, Round, Bevel };
    enum class FillRule { NonZero, EvenOdd };

    explicit ShapeLayer(const QRectF& frame = QRectF());

    // In the layer's bounds coordinates.
    QPainterPath path() const { return path_; }
    void setPath(const QPainterPath& path);
    // Opaque black by default; an invalid colour fills nothing.
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);
    // None (invalid) by default.
    QColor strokeColor() const { return stroke_; }
    void setStrokeColor(const QColor& color);
    qreal lineWidth() const { return lineWidth_; }
    void setLineWidth(qreal width);
    // Dash and gap lengths in points; empty draws a solid line.
    QList<qreal> lineDashPattern() const { return dashes_; }
    void setLineDashPattern(const QList<qreal>& pattern);
    qreal lineDashPhase() const { return dashPhase_; }
    void setLineDashPhase(qreal phase);
    LineCap lineCap() const { return cap_; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return join_; }
    void setLineJoin(LineJoin join);
    qreal miterLimit() const { return miterLimit_; }
    void setMiterLimit(qreal limit);
    FillRule fillRule() const { return fillRule_; }
    void setFillRule(FillRule rule);
    qreal strokeStart() const { return strokeStart_; }
    void setStrokeStart(qreal start);
    qreal strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(qreal end);

    // The part of `path` between the fractions `start` and `end` of its whole length (curves
    // followed closely), as open polylines; empty when end <= start.
    static QPainterPath trimmedPath(const QPainterPath& path, qreal start, qreal end);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QVariant modelValue(const QString& keyPath) const override;
    bool storeModelValue(const QString& keyPath, const QVariant& value) override;

private:
    QPainterPath path_;
    QColor fill_{Qt::black};
    QColor stroke_;
    qreal lineWidth_ = 1;
    QList<qreal> dashes_;
    qreal dashPhase_ = 0;
    LineCap cap_ = LineCap::Butt;
    LineJoin join_ = LineJoin::Miter;
    qreal miterLimit_ = 10;
    FillRule fillRule_ = FillRule::NonZero;
    qreal strokeStart_ = 0;
    qreal strokeEnd_ = 1;
};

} // namespace platform
