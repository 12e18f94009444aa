#pragma once
// Recognises a press held still: the required fingers stay down for the minimum duration (0.5 s
// by default) without moving more than the allowable movement (10 points); then it begins,
// reports every move as Changed (moving is free once begun) and ends when a finger lifts.
// With taps required, that many quick taps come first. Continuous.

#include "platform/core/Clock.h"
#include "platform/views/GestureRecognizer.h"

#include <QtCore/QPointF>

#include <map>

namespace platform {

class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    explicit LongPressGestureRecognizer(QObject* parent = nullptr);
    ~LongPressGestureRecognizer() override;

    bool isContinuous() const override { return true; }

    // Seconds.
    double minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(double seconds);
    qreal allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(qreal points);
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches);
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps);

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    void cancelTimer();
    void startPressTimer();

    double minimumDuration_ = 0.5;
    qreal allowableMovement_ = 10;
    int touchesRequired_ = 1;
    int tapsRequired_ = 0;
    int tapsDone_ = 0;
    std::map<const Touch*, QPointF> starts_;
    Clock::TimerId timer_ = 0;
};

} // namespace platform
