#pragma once
// The magnifying loupe: a round lens that floats above a point and shows the drawing of a view
// around that point, enlarged, as text selection shows what is under the finger.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

namespace platform {

class MagnifierView : public View {
    Q_OBJECT

public:
    static constexpr qreal kDefaultDiameter = 118;
    static constexpr qreal kDefaultScale = 1.5;
    // How far above the touched point the lens's lower edge floats.
    static constexpr qreal kLift = 16;

    explicit MagnifierView(qreal diameter = kDefaultDiameter);
    ~MagnifierView() override;

    View* viewToMagnify() const { return target_; }
    void setViewToMagnify(View* view);
    // The point shown at the lens's centre, in the magnified view's coordinates. Setting it moves
    // the lens above the point (in the lens's superview) and redraws it.
    QPointF touchPoint() const { return touchPoint_; }
    void setTouchPoint(const QPointF& point);
    qreal magnification() const { return scale_; }
    void setMagnification(qreal scale);

    // What the lens shows now, unclipped (for tests and screenshots).
    QImage magnifiedImage() const;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void paintMagnified(QPainter& painter) const;

    QPointer<View> target_;
    QPointF touchPoint_;
    qreal scale_ = kDefaultScale;
    mutable bool rendering_ = false;
};

} // namespace platform
