#pragma once
// The status bar drawn across the top of the screen, above the app's windows and below alerts:
// signal dots and a Wi-Fi mark on the left, the time of the platform clock in the middle, the
// battery level on the right. Its content is dark or light as the application's status bar
// style says; it hides and shows as the application says, sliding up or fading when asked. It
// is transparent: full-screen views lay out under it and show through. It never takes touches.
//
// The screen makes one with its scene (the scene owns it) and the application tells it of its
// changes and stacks it above the windows below the status-bar level. Main thread only.

#include "platform/core/Clock.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"

namespace platform {

class StatusBar : public View {
    Q_OBJECT

public:
    // Seconds the bar takes to slide or fade.
    static constexpr double kAnimationDuration = 0.35;

    StatusBar();
    ~StatusBar() override;

    // Takes the application's style and hidden state now; a change of hidden state slides or
    // fades with `animation`.
    void followApplication(Application::StatusBarAnimation animation);
    // Takes the width and height of the device profile in use.
    void followScreen();

    // The colour of the text and marks for the application's style now.
    QColor contentColor() const;
    // The time as the bar shows it ("9:41"), in local time.
    static QString timeText(const QDateTime& now);

    View* hitTest(const QPointF& point, Event* event) override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void scheduleMinuteTick();

    Clock::TimerId minuteTimer_ = 0;
};

} // namespace platform
