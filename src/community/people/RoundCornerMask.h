#pragma once
// A thin circular border drawn over a square view, with an optional role badge in its lower
// right corner and an optional colour painted outside the circle. Takes no touches.

#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <QtGui/QColor>

class RoundCornerMask : public platform::View {
    Q_OBJECT

public:
    explicit RoundCornerMask(const QRectF& frame = QRectF());

    QColor colorOuter() const { return colorOuter_; }
    void setColorOuter(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    const platform::Image& vImage() const { return vImage_; }
    void setVImage(const platform::Image& image);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QColor colorOuter_;
    QColor colorBorder_;
    platform::Image vImage_;
};
