#pragma once
// Runs the views' animations on platform::Clock: records what animation blocks change, keeps the
// running animations of each view, ticks while any runs (and exactly at starts and ends, so a
// test that advances the clock by the duration sees the end), and calls completions.

#include "platform/core/Clock.h"
#include "platform/views/Animation.h"
#include "platform/views/AnimationOptions.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class LayerAnimationGroup;
class View;

// Completions shared by the animations one block started.
struct AnimationGroup {
    int pending = 0;
    bool finished = true;
    std::function<void(bool)> completion;
};

// One stretch of a running animation's progress: from `start` to `end` (0..1 of a cycle) the
// value goes from `from` to `to` along `curve`.
struct AnimationSegment {
    double start = 0;
    double end = 1;
    QVariant from;
    QVariant to; // invalid: the model value when evaluated
    AnimationCurve curve;
};

struct RunningAnimation {
    QString key; // empty for block animations, which are found by key path
    QString keyPath;
    std::vector<AnimationSegment> segments;
    bool discrete = false;
    qint64 beginNs = 0;
    double duration = 0; // seconds of one cycle
    double speed = 1;
    double repeatCount = 0;
    double repeatDuration = 0;
    bool autoreverses = false;
    bool additive = false;
    bool removedOnCompletion = true;
    bool fillBackwards = false;
    bool fillForwards = false;
    AnimationCurve curve;
    // Along a path: the point at the progress (or the path's direction, for the rotation).
    std::shared_ptr<const QPainterPath> path;
    bool pathAngle = false;
    double angleOffset = 0; // radians added to the path's direction
    // Inside a group: the group's clock (its curve maps the group's time) and its end.
    bool inGroup = false;
    qint64 groupBeginNs = 0;
    qint64 groupLengthNs = 0;
    AnimationCurve groupCurve;
    bool blocksInteraction = false;
    bool started = false;
    bool ended = false;
    std::shared_ptr<AnimationGroup> group;
    std::function<void()> didStart;
    std::function<void(bool)> didStop;

    // Seconds from begin to end; infinity when endless.
    double activeSeconds() const;
    // When it ends: its own end, or the group's when that comes first.
    qint64 endNs() const;
    qint64 ownEndNs() const;
    // The value at `nowNs`, or nothing while it shows nothing (before its start without
    // backward fill, after its end without forward fill).
    std::optional<QVariant> valueAt(qint64 nowNs, const QVariant& modelValue) const;
};

class AnimationEngine {
public:
    static AnimationEngine& shared();

    // ---- Blocks ----
    struct Block {
        double duration = 0;
        double delay = 0;
        AnimationOptions options;
        AnimationCurve curve;
        bool keyframes = false;
        bool disabled = false; // performWithoutAnimation
        // Inside addKeyframe(): the window of the whole.
        double frameStart = 0;
        double frameLength = 1;
        double repeatCount = 0; // begin/commit form
        std::shared_ptr<AnimationGroup> group;
    };
    void pushBlock(Block block);
    // Closes the innermost block; schedules its completion when it started nothing.
    void popBlock();
    Block* currentBlock();
    bool isRecording() const;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // A view's property is about to change from `shown` (the presentation value now) and
    // `oldModel`; call after storing `newModel`. Creates the animation when a block records.
    void propertyChanged(View* view, const QString& keyPath, const QVariant& shown,
                         const QVariant& oldModel, const QVariant& newModel);

    // ---- Layer animations ----
    void add(View* view, const LayerAnimation& animation, const QString& key);
    // Adds the group's members under one key, on the group's clock, with one completion.
    void addGroup(View* view, const LayerAnimationGroup& group, const QString& key);

    // ---- Bookkeeping ----
    // Removes the matching animations of `view` (all when `key` and `keyPath` are empty);
    // their groups learn they did not finish.
    void remove(View* view, const QString& key, const QString& keyPath = QString());
    // The view is going away: its animations end unfinished.
    void forget(View* view);
    // The next tick is due no later than `dueNs`.
    void wake(qint64 dueNs);
    // Runs completions that became due outside a tick.
    void flushCompletions();
    // Schedules `fn(finished)` for the next clock turn.
    void callLater(std::function<void(bool)> fn, bool finished);

    static qint64 nowNs();

private:
    AnimationEngine() = default;
    void tick();
    void finishGroup(const std::shared_ptr<AnimationGroup>& group, bool finished);
    void endAnimation(RunningAnimation& animation, bool finished);
    void flushCompletionsLater();
    // The running forms of `animation` (two for a path with rotation), not yet started.
    std::vector<std::shared_ptr<RunningAnimation>>
    makeRunning(View* view, const LayerAnimation& animation, const QString& key, qint64 now) const;
    void start(View* view, const std::vector<std::shared_ptr<RunningAnimation>>& running,
               qint64 now);
    static QString uniqueKey(const QString& key);

    std::vector<Block> blocks_;
    bool enabled_ = true;
    std::vector<QPointer<View>> animating_;
    std::vector<std::pair<std::function<void(bool)>, bool>> dueCompletions_;
    Clock::TimerId timer_ = 0;
    qint64 timerDueNs_ = 0;
    bool ticking_ = false;
    bool flushScheduled_ = false;
};

} // namespace platform
