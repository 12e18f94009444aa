#pragma once
// The time left of a special-price offer: hours, minutes and seconds in three small framed
// boxes with colons between, counting down once a second; at zero the boxes give way to a stop
// text. A positive time shows the boxes again, so a reused row counts down a new offer.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

#include <memory>

namespace platform {
class Label;
class Timer;
} // namespace platform

class RXTimeLabelView : public platform::View {
    Q_OBJECT

public:
    // Where the stop text sits from the first layout on.
    static constexpr QRectF kStopLabelFrame{0, 0, 100, 24};

    explicit RXTimeLabelView(const QRectF& frame = QRectF());
    ~RXTimeLabelView() override;

    // The seconds left.
    qint64 time() const { return time_; }
    // Stores the seconds and shows them in the boxes. A positive time also brings the boxes
    // back and hides the stop text; a negative one shows 00:00:00.
    void setTime(qint64 seconds);
    // Counts down from time(), once a second; a running count is replaced, never doubled.
    void begin();
    // Drops the timer and shows the stop text instead of the boxes.
    void stopCountDown();
    // Holds the count where it is, and lets it go on from now.
    void pauseCountDown();
    void continueCountDown();

    platform::Label* stopLabel() const { return stopLabel_; }
    const std::shared_ptr<platform::Timer>& countdownTimer() const { return countdownTimer_; }
    platform::Label* countdownHourLabel() const { return countdownHourLabel_; }
    platform::Label* colonLabel1() const { return colonLabel1_; }
    platform::Label* countdownMinuteLabel() const { return countdownMinuteLabel_; }
    platform::Label* colonLabel2() const { return colonLabel2_; }
    platform::Label* countdownSecondLabel() const { return countdownSecondLabel_; }

protected:
    void layoutSubviews() override;

private:
    void tick();
    void showTime();
    void setBoxesHidden(bool hidden);
    void invalidateTimer();

    qint64 time_ = 0;
    QPointer<platform::Label> stopLabel_;
    std::shared_ptr<platform::Timer> countdownTimer_;
    QPointer<platform::Label> countdownHourLabel_;
    QPointer<platform::Label> colonLabel1_;
    QPointer<platform::Label> countdownMinuteLabel_;
    QPointer<platform::Label> colonLabel2_;
    QPointer<platform::Label> countdownSecondLabel_;
};
