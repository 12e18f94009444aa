#pragma once
// The HUD's progress pie: a faint white disc with a white ring, filled clockwise from the top
// by a white sector as the progress grows.

#include "platform/views/ProgressView.h"

class QVToastRoundProgressView : public platform::ProgressView {
    Q_OBJECT

public:
    static constexpr qreal kDefaultSide = 45;

    explicit QVToastRoundProgressView(const QRectF& frame = QRectF());
    // 45 x 45.
    static QVToastRoundProgressView* initWithDefaultSize();

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
};
