#pragma once
// The small triangle that points from a popover action sheet at its anchor.

#include "platform/views/View.h"

class ZMActionSheetTriangle : public platform::View {
    Q_OBJECT

public:
    // Which way the tip points (the numbers callers pass).
    enum ArrowDirection : unsigned { Left = 0, Right = 1, Up = 2, Down = 3 };

    explicit ZMActionSheetTriangle(const QRectF& frame = QRectF());

    // Places the arrow at `frame` and draws it pointing in `direction`.
    void setFrame(const QRectF& frame, unsigned direction);
    using View::setFrame;
    QColor arrowColor() const { return arrowColor_; }
    // An invalid colour fills with the light default.
    void setArrowColor(const QColor& color);
    // The colour the triangle is filled with now.
    QColor fillColor() const;
    QPainterPath path() const { return path_; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QColor arrowColor_;
    QPainterPath path_;
};
