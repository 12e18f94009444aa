#pragma once
// One finger on the screen: where it is and was (window coordinates), its phase, tap count,
// time, and the view it first touched. The touch dispatcher makes and updates touches; views and
// gesture recognisers read them. Passed around as pointers the dispatcher keeps alive for the
// whole sequence of the finger.

#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <vector>

namespace platform {

class View;
class Touch;

// Touches of one delivery, ordered by when each began, without duplicates.
using TouchSet = std::vector<Touch*>;

class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Touch() = default;
    Touch(int identifier, const QPointF& locationInWindow, double timestamp);

    // Tells the fingers of one event apart; stays the same for the touch's whole life.
    int identifier() const { return identifier_; }
    Phase phase() const { return phase_; }
    // Window coordinates are the coordinates of the window's scene.
    QPointF locationInWindow() const { return location_; }
    QPointF previousLocationInWindow() const { return previousLocation_; }
    // The location in `view`'s bounds coordinates; nullptr answers window coordinates.
    QPointF locationInView(const View* view) const;
    QPointF previousLocationInView(const View* view) const;
    // 1 for a single tap, 2 for the second tap of a double tap, and so on.
    int tapCount() const { return tapCount_; }
    // Seconds on the clock's monotonic time line (see currentTimestamp()).
    double timestamp() const { return timestamp_; }
    // The view the touch began in (nullptr once that view is gone).
    View* view() const;
    // The window root the touch belongs to.
    View* window() const;

    // Set by the dispatcher.
    void setIdentifier(int identifier) { identifier_ = identifier; }
    void setPhase(Phase phase) { phase_ = phase; }
    // Moves the touch: the old location becomes the previous one.
    void setLocationInWindow(const QPointF& location);
    // Sets both locations without keeping the old one (at the start of a touch).
    void resetLocationInWindow(const QPointF& location);
    void setTapCount(int count) { tapCount_ = count; }
    void setTimestamp(double seconds) { timestamp_ = seconds; }
    void setView(View* view);
    void setWindow(View* window);

    // Now, in the seconds touches and events are stamped with: Clock monotonic time.
    static double currentTimestamp();

private:
    int identifier_ = 0;
    Phase phase_ = Phase::Began;
    QPointF location_;
    QPointF previousLocation_;
    int tapCount_ = 1;
    double timestamp_ = 0;
    QPointer<View> view_;
    QPointer<View> window_;
};

// The first touch of a set, or nullptr for an empty set (the platform's "any object").
inline Touch* anyTouch(const TouchSet& touches) {
    return touches.empty() ? nullptr : touches.front();
}

} // namespace platform
