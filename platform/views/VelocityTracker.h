#pragma once
// The recent samples of a gesture's value (a location, a scale) and the velocity they give:
// the change per second over the last 100 ms of samples, as the platform measures flicks.

#include <deque>
#include <iterator>

namespace platform {

template <class Value>
class VelocityTracker {
public:
    static constexpr double kWindowSeconds = 0.1;

    void clear() { samples_.clear(); }

    // Adds `value` at `time` (seconds) and drops samples older than the window needs.
    void add(double time, const Value& value) {
        samples_.push_back(Sample{time, value});
        while (samples_.size() > 2 && time - samples_[1].time > kWindowSeconds) {
            samples_.pop_front();
        }
    }

    // Moves every sample by `delta`, so a jump of the value (a finger added or lifted) does not
    // read as speed.
    void shift(const Value& delta) {
        for (Sample& sample : samples_) {
            sample.value += delta;
        }
    }

    // Per second at `now`; none (a zero Value) with fewer than two samples or when the newest
    // is older than the window.
    Value velocity(double now) const {
        if (samples_.size() < 2) {
            return Value();
        }
        const Sample& newest = samples_.back();
        if (now - newest.time > kWindowSeconds) {
            return Value();
        }
        auto oldest = samples_.begin();
        while (std::next(oldest) != std::prev(samples_.end()) &&
               newest.time - oldest->time > kWindowSeconds) {
            ++oldest;
        }
        const double dt = newest.time - oldest->time;
        if (dt > 0) {
            return (newest.value - oldest->value) / dt;
        }
        return Value();
    }

private:
    struct Sample {
        double time;
        Value value;
    };
    std::deque<Sample> samples_;
};

} // namespace platform
