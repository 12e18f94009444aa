#pragma once
// The charts' value bubble: a text in a small outlined box with a 6-point pointer, placed
// above a point (pointer at the bottom) or beside it (pointer at the side facing it) and kept
// inside its superview's width.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class QVPopShowView : public platform::View {
    Q_OBJECT

public:
    // 0 above without an outline, 1 above with the pointer at the bottom, 2 right of the point
    // with the pointer on the left, 3 left of the point with the pointer on the right.
    enum DrawType : int { Plain = 0, Above = 1, Right = 2, Left = 3 };
    static constexpr qreal kPointer = 6;

    explicit QVPopShowView(const QRectF& frame = QRectF());

    // Puts `text` in the bubble and places it to point at `point` of `superView` (which it
    // does not join); the bubble keeps the height its owner gave it.
    void setPopPoint(const QPointF& point, const QString& text, platform::View* superView);

    int drawType() const { return drawType_; }
    void setDrawType(int type);
    platform::Label* textLab() const { return textLab_; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    double textLabFontSize() const { return textLabFontSize_; }
    void setTextLabFontSize(double size);
    QColor lineStrokeColor() const { return lineStrokeColor_; }
    void setLineStrokeColor(const QColor& color);
    QColor lineFillColor() const { return lineFillColor_; }
    void setLineFillColor(const QColor& color);
    QPointF popPoint() const { return popPoint_; }
    void setPopPoint(const QPointF& point) { popPoint_ = point; }
    QPointF startPoint() const { return startPoint_; }
    void setStartPoint(const QPointF& point) { startPoint_ = point; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    int drawType_ = Plain;
    QPointer<platform::Label> textLab_;
    QColor textColor_;
    double textLabFontSize_ = 0;
    QColor lineStrokeColor_;
    QColor lineFillColor_;
    QPointF popPoint_;
    QPointF startPoint_;
};
