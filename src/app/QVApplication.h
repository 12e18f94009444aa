#pragma once
// The app's application object: keeps the screen awake while a book is being read. The first
// touch while a book is open switches the idle timer off, and a one-shot occupying timer
// switches it on again 300 s later; touches within that window change nothing.

#include "platform/views/Application.h"

#include <memory>

namespace platform {
class Timer;
}

class QVApplication : public platform::Application {
    Q_OBJECT

public:
    // How long the screen stays awake after the idle timer was switched off while reading.
    static constexpr qint64 kOccupyingIntervalMs = 300 * 1000;

    QVApplication();
    ~QVApplication() override;

    // The platform delivers the event first; then, while a book is open, a touch in its began
    // phase switches the idle timer off.
    void sendEvent(platform::Event* event) override;
    // A value equal to the current one changes nothing. Switching off (re)arms the occupying
    // timer; switching on drops it.
    void setIdleTimerDisabled(bool disabled) override;
    // Switches the idle timer back on (what the occupying timer calls).
    void enableIdleTimer();
    // No book open: drops a running timer. A book open: moves a running timer's firing to
    // 300 s from now, or starts one.
    void restartOccupyingTimer();
    // The occupying timer while it runs; null otherwise.
    const std::shared_ptr<platform::Timer>& rOccupyingTimer() const { return rOccupyingTimer_; }

private:
    void dropOccupyingTimer();

    std::shared_ptr<platform::Timer> rOccupyingTimer_;
};
