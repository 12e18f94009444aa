#pragma once
// Holds back the start of touches on a scroll view's content for a moment, so a drag that
// begins on a button scrolls without the button lighting up first. It never recognises: it
// fails after kDelaySeconds on the platform clock or when the touch lifts, and the content then
// gets the touch's began (and, when lifted, its end). A drag recognised in the meantime takes
// the touch and the content sees none of it.

#include "platform/core/Clock.h"
#include "platform/views/GestureRecognizer.h"

namespace platform {

class ContentTouchDelay : public GestureRecognizer {
    Q_OBJECT

public:
    static constexpr double kDelaySeconds = 0.15;

    explicit ContentTouchDelay(QObject* parent = nullptr);
    ~ContentTouchDelay() override;

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    void stopTimer();

    Clock::TimerId timer_ = 0;
};

} // namespace platform
