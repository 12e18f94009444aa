#pragma once
// Recognises two fingers moving apart or together: begins once their distance has changed by
// 8 points, reports the scale (distance now over distance at the start, times the scale set
// last) and its velocity in scale per second, and ends when a finger lifts. Continuous.

#include "platform/views/GestureRecognizer.h"
#include "platform/views/VelocityTracker.h"

namespace platform {

class PinchGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    static constexpr qreal kHysteresis = 8;

    explicit PinchGestureRecognizer(QObject* parent = nullptr);

    bool isContinuous() const override { return true; }

    qreal scale() const { return scale_; }
    // Makes the scale read `scale` at the fingers' distance now.
    void setScale(qreal scale);
    // Scale per second over the last 100 ms.
    qreal velocity() const;

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    qreal distance() const;

    qreal startDistance_ = 0;
    qreal referenceDistance_ = 0;
    qreal referenceScale_ = 1;
    qreal scale_ = 1;
    VelocityTracker<qreal> samples_;
    qreal endVelocity_ = 0;
};

} // namespace platform
