#pragma once
// The container of a two-button bar item: it takes touches up to 10 points beyond its left and
// right edges, where its outer button reaches past it towards the bar's edge.

#include "platform/views/View.h"

class MyView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kTouchSlop = 10;

    explicit MyView(const QRectF& frame = QRectF());

    bool pointInside(const QPointF& point, platform::Event* event) override;
};
