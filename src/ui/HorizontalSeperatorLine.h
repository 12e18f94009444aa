#pragma once
// A hairline along the bottom (or top) edge of a view over its background colour.

#include "platform/views/View.h"

#include <QtGui/QColor>

class HorizontalSeperatorLine : public platform::View {
    Q_OBJECT

public:
    explicit HorizontalSeperatorLine(const QRectF& frame = QRectF());

    QColor seperatorColor() const { return seperatorColor_; }
    // Shows at the next redraw.
    void setSeperatorColor(const QColor& color) { seperatorColor_ = color; }
    bool linePositionIsTop() const { return linePositionIsTop_; }
    void setLinePositionIsTop(bool top) { linePositionIsTop_ = top; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QColor seperatorColor_;
    bool linePositionIsTop_ = false;
};

// A hairline along the right edge of a view.
class VerticalSeperatorView : public platform::View {
    Q_OBJECT

public:
    explicit VerticalSeperatorView(const QRectF& frame = QRectF());

    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor& color) { separatorColor_ = color; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QColor separatorColor_;
};
