#pragma once
// Recognises taps: the required number of fingers come down and lift without moving more than
// 10 points, the required number of times, each tap starting within 350 ms of the last lift and
// near the first tap. Discrete: it reports Ended once, when the last tap lifts.

#include "platform/core/Clock.h"
#include "platform/views/GestureRecognizer.h"

#include <QtCore/QPointF>

#include <map>

namespace platform {

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    static constexpr qreal kAllowableMovement = 10;
    static constexpr qint64 kMaximumTapIntervalMs = 350;
    static constexpr qreal kMaximumTapDistance = 45;

    explicit TapGestureRecognizer(QObject* parent = nullptr);
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps);
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches);

    // A tap never makes a tap that needs more taps fail: the first tap of a double tap may be
    // recognised as a single tap without ending the double tap.
    bool canPreventGestureRecognizer(const GestureRecognizer* prevented) const override;

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    void cancelTimer();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int tapsDone_ = 0;
    // Fingers seen in the tap under way, and those still down.
    int fingersSeen_ = 0;
    int fingersDown_ = 0;
    std::map<const Touch*, QPointF> starts_;
    QPointF firstTap_;
    Clock::TimerId timer_ = 0;
};

} // namespace platform
