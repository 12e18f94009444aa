#pragma once
// One platform event handed to views: a touch event with all the touches on the screen, a
// shake, or a remote-control command (headset, lock screen).

#include "platform/views/Touch.h"

namespace platform {

class View;

class Event {
public:
    enum class Type { Touches, Motion, RemoteControl, Presses };
    // Numbered as the platform numbers them.
    enum class Subtype {
        None = 0,
        MotionShake = 1,
        RemoteControlPlay = 100,
        RemoteControlPause = 101,
        RemoteControlStop = 102,
        RemoteControlTogglePlayPause = 103,
        RemoteControlNextTrack = 104,
        RemoteControlPreviousTrack = 105,
        RemoteControlBeginSeekingBackward = 106,
        RemoteControlEndSeekingBackward = 107,
        RemoteControlBeginSeekingForward = 108,
        RemoteControlEndSeekingForward = 109,
    };

    explicit Event(Type type = Type::Touches, Subtype subtype = Subtype::None);
    Event(Type type, Subtype subtype, double timestamp);

    Type type() const { return type_; }
    Subtype subtype() const { return subtype_; }
    // Seconds, on the same time line as Touch::timestamp().
    double timestamp() const { return timestamp_; }
    void setTimestamp(double seconds) { timestamp_ = seconds; }

    // Every touch on the screen in this event, in the order they began.
    const TouchSet& allTouches() const { return touches_; }
    void setAllTouches(TouchSet touches) { touches_ = std::move(touches); }
    // The touches that began in `view` (the view each touch hit).
    TouchSet touchesForView(const View* view) const;
    // The touches whose window is `window`.
    TouchSet touchesForWindow(const View* window) const;

private:
    Type type_;
    Subtype subtype_;
    double timestamp_;
    TouchSet touches_;
};

} // namespace platform
