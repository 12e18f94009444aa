#pragma once
// Calls back once per screen frame (60 a second unless asked for fewer) on the main thread, on
// platform::Clock, so tests step it by advancing the clock.

#include "platform/core/Clock.h"

#include <QtCore/QObject>

#include <functional>

namespace platform {

class DisplayLink : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(DisplayLink& link)>;

    explicit DisplayLink(Callback callback, QObject* parent = nullptr);
    ~DisplayLink() override;

    // Starts the frames (the platform's adding to the run loop); again after invalidate() does
    // nothing.
    void start();
    // Stops for good and drops the callback.
    void invalidate();
    bool isValid() const { return valid_; }
    bool isRunning() const { return running_; }

    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // 0 (the default) means the screen's rate, 60.
    int preferredFramesPerSecond() const { return preferredFps_; }
    void setPreferredFramesPerSecond(int fps);
    // The older form: every n-th frame of 60 (1 by default).
    int frameInterval() const;
    void setFrameInterval(int interval);

    // The time of the frame being delivered and of the next one, in seconds on the touch and
    // event time line; 0 before the first frame.
    double timestamp() const { return timestamp_; }
    double targetTimestamp() const;
    // Seconds between frames.
    double duration() const;

private:
    void scheduleNext();
    void fire();
    int effectiveFps() const;

    Callback callback_;
    bool valid_ = true;
    bool running_ = false;
    bool paused_ = false;
    int preferredFps_ = 0;
    double timestamp_ = 0;
    qint64 baseNs_ = 0;
    qint64 frame_ = 0;
    Clock::TimerId timer_ = 0;
};

} // namespace platform
