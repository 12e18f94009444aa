#pragma once
// Recognises a quick straight stroke in one of the allowed directions: the required fingers
// travel 50 points along the direction within 0.5 s, keeping within about 27 degrees of it.
// Discrete: it reports Ended as soon as the stroke is long enough, fingers still down.

#include "platform/views/GestureRecognizer.h"

#include <QtCore/QPointF>

namespace platform {

class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    // The platform's bits; combine for several directions.
    enum Direction : unsigned { Right = 1u << 0, Left = 1u << 1, Up = 1u << 2, Down = 1u << 3 };

    static constexpr qreal kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;
    // The largest sideways drift, as a share of the distance along the direction.
    static constexpr qreal kMaximumDrift = 0.5;

    explicit SwipeGestureRecognizer(QObject* parent = nullptr);

    // Right by default.
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches);

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    unsigned direction_ = Right;
    int touchesRequired_ = 1;
    bool started_ = false;
    QPointF start_;
    double startTime_ = 0;
};

} // namespace platform
