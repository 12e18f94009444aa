/*
 * Turns property changes and layer animations into RunningAnimation records kept on each view, and
 * drives them from a single one-shot timer on the Clock. Changes made inside a pushed block come
 * in through propertyChanged, explicit animations through add and addGroup; each path lists the
 * view in animating_ and calls wake. tick then starts, ends and removes records and tells the
 * views to refresh, while valueAt works out a value for a given time without altering the record.
 * Callbacks are queued in dueCompletions_ and run at the end of a tick or on a later clock turn. A
 * block has to be pushed before the changes it records and popped after them, since the pop
 * releases its group.
 */
#include "platform/views/AnimationEngine.h"

#include "platform/views/Geometry.h"
#include "platform/views/LayerAnimationGroup.h"
#include "platform/views/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr qint64 kFrameNs = 16'000'000; // about sixty frames a second
constexpr double kInfinity = std::numeric_limits<double>::infinity();

QVariant evaluateSegments(const RunningAnimation& a, double progress, const QVariant& model) {
    const auto& segs = a.segments;
    if (segs.empty()) {
        return model;
    }
    // An end left invalid is looked up in the model at each evaluation, so it follows later
    // changes of the model.
    const auto toOf = [&model](const AnimationSegment& s) { return s.to.isValid() ? s.to : model; };
    const auto fromOf = [&model](const AnimationSegment& s) {
        return s.from.isValid() ? s.from : model;
    };
    // The last segment that has started.
    const AnimationSegment* current = nullptr;
    for (const auto& s : segs) {
        if (s.start <= progress) {
            current = &s;
        }
    }
    // Happens when the first key frame starts later than 0, or when a curve yields a value below
    // the first start.
    if (!current) {
        return fromOf(segs.front());
    }
    // Progress 1 ends here and gives the exact end value without interpolation. A curve that
    // yields more than 1 is held at that value as well.
    if (progress >= current->end) {
        return toOf(*current);
    }
    const double span = current->end - current->start;
    if (span <= 0) {
        return toOf(*current);
    }
    // Discrete values jump instead of blending. With A, B, C at 0, 0.5 and 1, A shows until 0.5, B
    // until 1, and C only from 1 on, through the branch above.
    if (a.discrete) {
        return fromOf(*current);
    }
    const double local = (progress - current->start) / span;
    return geometry::interpolate(fromOf(*current), toOf(*current), current->curve.valueAt(local));
}

// The point of the path at `progress` of its length, or the direction there in radians (the
// path's angle is counter-clockwise with y up; views turn clockwise with y down).
QVariant pathValue(const RunningAnimation& a, double progress) {
    // A painter path accepts only 0 to 1, and a timing curve may yield values outside that range.
    const qreal t = std::clamp(progress, 0.0, 1.0);
    if (a.pathAngle) {
        // Degrees become radians and the sign flips the sense of rotation. A path heading down the
        // screen reports 270 degrees, which becomes -3π/2, the same direction as a clockwise
        // quarter turn.
        return QVariant(-a.path->angleAtPercent(t) * M_PI / 180 + a.angleOffset);
    }
    return QVariant(a.path->pointAtPercent(t));
}

} // namespace

// A repeat duration takes precedence over a repeat count, and a count of zero or less means one
// cycle. Two seconds with autoreverse, three repeats and speed 2 give 4 * 3 / 2 = 6 seconds. A
// speed that is not positive counts as 1, as it does in valueAt.
double RunningAnimation::activeSeconds() const {
    const double cycle = duration * (autoreverses ? 2 : 1);
    const double s = speed > 0 ? speed : 1;
    if (repeatDuration > 0) {
        return repeatDuration / s;
    }
    // Tested before the multiplication, because a zero duration times infinity would be NaN.
    if (std::isinf(repeatCount)) {
        return kInfinity;
    }
    return cycle * (repeatCount > 0 ? repeatCount : 1) / s;
}

// A group cuts its members off, so even an endless member ends when the group does.
qint64 RunningAnimation::endNs() const {
    if (inGroup) {
        return std::min(ownEndNs(), groupBeginNs + groupLengthNs);
    }
    return ownEndNs();
}

qint64 RunningAnimation::ownEndNs() const {
    const double seconds = activeSeconds();
    // Repeat counts such as the largest float mean "for ever"; past a century they are.
    constexpr double kForeverSeconds = 3.2e9;
    // The largest value stands for "no end". The limit also keeps the conversion in range: 3.2e9
    // seconds is 3.2e18 nanoseconds, while a qint64 holds about 9.2e18, which leaves room for
    // beginNs.
    if (std::isinf(seconds) || seconds > kForeverSeconds) {
        return std::numeric_limits<qint64>::max();
    }
    return beginNs + static_cast<qint64>(std::llround(seconds * 1e9));
}

// Works in stages: bend the time by the group's curve, find the fraction of the cycle, bend that
// by the animation's own curve, evaluate path or segments, then add the model value if additive.
std::optional<QVariant> RunningAnimation::valueAt(qint64 groupNowNs,
                                                  const QVariant& modelValue) const {
    qint64 nowNs = groupNowNs;
    // Outside the group's window the time is used as it is, and the length test keeps the division
    // below from dividing by zero. In a two second group whose curve gives 0.25 at the halfway
    // point, members see 0.5 seconds when one second has passed.
    if (inGroup && groupLengthNs > 0 && groupNowNs >= groupBeginNs &&
        groupNowNs < groupBeginNs + groupLengthNs) {
        // The group's curve reshapes the time its members see.
        const double t = static_cast<double>(groupNowNs - groupBeginNs) / groupLengthNs;
        nowNs = groupBeginNs + std::llround(groupCurve.valueAt(t) * groupLengthNs);
    }
    // tick ends animations by real time, but the bent time may still lag behind it. Lifting it to
    // the end makes the value agree with the tick.
    if (groupNowNs >= endNs()) {
        nowNs = std::max(nowNs, endNs());
    }
    double fraction = 0;
    if (nowNs < beginNs) {
        if (!fillBackwards) {
            return std::nullopt;
        }
        fraction = 0;
    } else if (nowNs >= endNs()) {
        // A record that stays on the view after its end keeps showing its last value, even without
        // forward fill.
        if (!fillForwards && removedOnCompletion) {
            return std::nullopt;
        }
        // A completed out-and-back cycle finishes where it began.
        if (autoreverses) {
            fraction = 0;
        } else {
            const double cycles = repeatCount > 0 ? repeatCount : 1;
            // With 2.5 repeats the animation stops at 0.5 of a cycle. A whole count leaves 0,
            // which has to mean the end of the cycle and not its start. An infinite count cut off
            // by a group gives NaN, which fails the test and also yields 1.
            const double part = cycles - std::floor(cycles);
            fraction = part > 0 ? part : 1;
        }
    } else if (duration <= 0) {
        // A cycle without length can still be active through a repeat duration or an endless
        // count; fmod by its zero period would give NaN.
        fraction = 1;
    } else {
        const double local = (nowNs - beginNs) / 1e9 * (speed > 0 ? speed : 1);
        const double period = duration * (autoreverses ? 2 : 1);
        // With autoreverse p runs from 0 to 2 and the part above 1 is folded back. For a duration
        // of 2 the period is 4, so at 3 seconds p is 1.5 and becomes 0.5 on the way back.
        double p = std::fmod(local, period) / duration;
        if (p > 1) {
            p = 2 - p;
        }
        fraction = p;
    }
    // The curve is applied after the folding, so the way back retraces the way out.
    QVariant value = path ? pathValue(*this, curve.valueAt(fraction))
                          : evaluateSegments(*this, curve.valueAt(fraction), modelValue);
    if (additive) {
        const QVariant sum = geometry::add(modelValue, value);
        // When the two values cannot be added, the animated value stands alone.
        if (sum.isValid()) {
            value = sum;
        }
    }
    return value;
}

AnimationEngine& AnimationEngine::shared() {
    static AnimationEngine engine;
    return engine;
}

// Begin and end times are all on this monotonic scale, so setting the wall clock does not move a
// running animation.
qint64 AnimationEngine::nowNs() {
    return Clock::current().monotonicNanos();
}

void AnimationEngine::pushBlock(Block block) {
    blocks_.push_back(std::move(block));
}

// The pointer leads into the blocks_ vector, so it must not be kept across a push or a pop.
AnimationEngine::Block* AnimationEngine::currentBlock() {
    return blocks_.empty() ? nullptr : &blocks_.back();
}

// Only the innermost block counts: a disabled block inside a recording one stops the recording
// until it is popped.
bool AnimationEngine::isRecording() const {
    return enabled_ && !blocks_.empty() && !blocks_.back().disabled;
}

void AnimationEngine::popBlock() {
    if (blocks_.empty()) {
        return;
    }
    const Block block = std::move(blocks_.back());
    blocks_.pop_back();
    // A nested block may carry the same group as the one beneath it. Then the outer pop alone does
    // the chaining and the release; releasing here too would lower `pending` twice.
    const bool ownsGroup = block.group && (blocks_.empty() || blocks_.back().group != block.group);
    if (!ownsGroup) {
        return;
    }
    if (block.keyframes) {
        // Chain the key frames of each property: each starts where the one before ended.
        for (const auto& view : animating_) {
            if (!view) {
                continue;
            }
            for (const auto& a : view->runningAnimations()) {
                if (a->group != block.group || a->segments.size() < 2) {
                    continue;
                }
                // Key frames may be declared in any order, while evaluateSegments needs them by
                // start. Equal starts keep the order in which they were added.
                std::stable_sort(a->segments.begin(), a->segments.end(),
                                 [](const auto& x, const auto& y) { return x.start < y.start; });
                for (size_t i = 1; i < a->segments.size(); ++i) {
                    // propertyChanged leaves `from` invalid for added key frames. With frames
                    // ending at 10 and then 20, the second one gets 10 here.
                    a->segments[i].from = a->segments[i - 1].to;
                }
            }
        }
    }
    // Release the hold the block had on its group.
    finishGroup(block.group, true);
    // When the block started nothing, the release above has just queued its completion, and there
    // may be no tick coming to run it.
    flushCompletionsLater();
}

void AnimationEngine::propertyChanged(View* view, const QString& keyPath, const QVariant& shown,
                                      const QVariant& oldModel, const QVariant& newModel) {
    Block* block = currentBlock();
    if (!block || block->disabled || !enabled_) {
        return;
    }
    // Without duration and delay the new model value simply shows at once. A delay alone is still
    // recorded, to hold the old value until it has passed.
    if (block->duration <= 0 && block->delay <= 0) {
        return;
    }
    const qint64 now = nowNs();
    auto& list = view->runningAnimations();
    // The model already holds the target of an animation in flight, so starting from it would make
    // the view jump. Starting from the shown value takes over at the place on screen.
    const QVariant from =
        block->options.has(AnimationOptions::BeginFromCurrentState) && shown.isValid() ? shown
                                                                                       : oldModel;
    for (const auto& a : list) {
        // Looks for the record this same block made for the property. Layer animations carry a key
        // and are passed over.
        if (a->group != block->group || a->keyPath != keyPath || !a->key.isEmpty()) {
            continue;
        }
        if (block->keyframes) {
            // The start value stays open until popBlock has sorted the frames and knows which one
            // comes before.
            a->segments.push_back({block->frameStart, block->frameStart + block->frameLength,
                                   QVariant(), newModel,
                                   AnimationCurve::fromOptions(block->options)});
        } else {
            // Set twice in one block: one animation from the first start to the last value.
            a->segments.back().to = newModel;
        }
        return;
    }
    // A new animation of a property replaces the running one (which ends unfinished).
    const QString prefix = keyPath + QLatin1Char('.');
    for (auto it = list.begin(); it != list.end();) {
        auto& a = **it;
        // Changing "transform" also replaces "transform.rotation.z", but not the other way round.
        // A layer animation is replaced only if its key equals the key path; under another key it
        // runs on.
        const bool same = (a.key.isEmpty() || a.key == keyPath) &&
                          (a.keyPath == keyPath || a.keyPath.startsWith(prefix));
        if (same && a.group != block->group) {
            // This copy keeps the record alive after the erase, because endAnimation still needs
            // it.
            auto removed = *it;
            it = list.erase(it);
            endAnimation(*removed, false);
        } else {
            ++it;
        }
    }
    auto a = std::make_shared<RunningAnimation>();
    a->keyPath = keyPath;
    // The easing sits in one place only, or it would be applied twice: in each segment for key
    // frames, over the whole cycle for a plain block.
    if (block->keyframes) {
        a->segments.push_back({block->frameStart, block->frameStart + block->frameLength, from,
                               newModel, AnimationCurve::fromOptions(block->options)});
        a->curve = AnimationCurve::linear();
    } else {
        a->segments.push_back({0, 1, from, newModel, AnimationCurve::linear()});
        a->curve = block->curve;
    }
    a->beginNs = now + static_cast<qint64>(std::llround(block->delay * 1e9));
    a->duration = block->duration;
    a->repeatCount = block->options.has(AnimationOptions::Repeat) ? kInfinity : block->repeatCount;
    a->autoreverses = block->options.has(AnimationOptions::Autoreverse);
    // The model already has the new value, so during a delay the record must show the old one.
    a->fillBackwards = true;
    a->blocksInteraction = !block->options.has(AnimationOptions::AllowUserInteraction);
    a->group = block->group;
    if (a->group) {
        // The group's completion now waits for this animation as well.
        ++a->group->pending;
    }
    list.push_back(a);
    if (std::find(animating_.begin(), animating_.end(), view) == animating_.end()) {
        animating_.emplace_back(view);
    }
    // Even with a long delay a tick follows within a frame, since this path leaves the first
    // presentationDidChange to tick.
    wake(std::min(a->beginNs, now + kFrameNs));
}

// An empty key marks block animations and, passed to remove, would match every animation of the
// view. A generated key avoids both.
QString AnimationEngine::uniqueKey(const QString& key) {
    static int counter = 0;
    return key.isEmpty() ? QStringLiteral("__animation%1").arg(++counter) : key;
}

// Builds records without attaching them to the view. `now` is passed in so that all members of a
// group count from the same instant.
std::vector<std::shared_ptr<RunningAnimation>>
AnimationEngine::makeRunning(View* view, const LayerAnimation& animation, const QString& key,
                             qint64 now) const {
    auto a = std::make_shared<RunningAnimation>();
    a->key = key;
    a->keyPath = animation.keyPath;
    if (animation.kind == LayerAnimation::Kind::Basic) {
        QVariant from = animation.fromValue;
        QVariant to = animation.toValue;
        // A missing start is read once, from what the view shows at this moment.
        if (!from.isValid()) {
            from = view->presentationValue(animation.keyPath);
        }
        // `toValue` wins over `byValue`; from 10 by 5 gives 15. With neither, `to` stays invalid
        // and stands for the model value.
        if (!to.isValid() && animation.byValue.isValid()) {
            to = geometry::add(from, animation.byValue);
        }
        a->segments.push_back({0, 1, from, to, AnimationCurve::linear()});
    } else if (animation.path) {
        a->path = std::make_shared<const QPainterPath>(*animation.path);
    } else {
        const auto& values = animation.values;
        const size_t n = values.size();
        // n values make n - 1 segments, a single value makes one segment that holds it, and no
        // values make none, so that the model value shows.
        for (size_t i = 0; i + 1 < n || (n == 1 && i == 0); ++i) {
            const auto keyTime = [&](size_t k) {
                // Key times count only when there is one for each value. Otherwise the values are
                // spread evenly: three of them lie at 0, 0.5 and 1.
                if (animation.keyTimes.size() == n) {
                    return animation.keyTimes[k];
                }
                return n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 0.0;
            };
            AnimationSegment s;
            s.start = keyTime(i);
            s.end = n > 1 ? keyTime(i + 1) : 1;
            s.from = values[i];
            s.to = n > 1 ? values[i + 1] : values[i];
            if (i < animation.timingFunctions.size()) {
                s.curve = animation.timingFunctions[i];
            }
            a->segments.push_back(s);
            if (n == 1) {
                break;
            }
        }
        a->discrete = animation.discrete;
    }
    a->curve = animation.timingFunction;
    a->beginNs = now + static_cast<qint64>(std::llround(animation.beginDelay * 1e9));
    a->duration = animation.duration;
    a->speed = animation.speed;
    a->repeatCount = animation.repeatCount;
    a->repeatDuration = animation.repeatDuration;
    a->autoreverses = animation.autoreverses;
    a->additive = animation.additive;
    a->removedOnCompletion = animation.removedOnCompletion;
    a->fillForwards = animation.fillMode == LayerAnimation::FillMode::Forwards ||
                      animation.fillMode == LayerAnimation::FillMode::Both;
    a->fillBackwards = animation.fillMode == LayerAnimation::FillMode::Backwards ||
                       animation.fillMode == LayerAnimation::FillMode::Both;
    a->didStart = animation.didStart;
    a->didStop = animation.didStop;
    std::vector<std::shared_ptr<RunningAnimation>> running{a};
    if (a->path && animation.rotationMode != LayerAnimation::RotationMode::None) {
        // The turn runs beside the move on the same timing; only the move reports.
        auto turn = std::make_shared<RunningAnimation>(*a);
        turn->keyPath = QStringLiteral("transform.rotation.z");
        turn->pathAngle = true;
        turn->angleOffset =
            animation.rotationMode == LayerAnimation::RotationMode::AutoReverse ? M_PI : 0;
        turn->didStart = nullptr;
        turn->didStop = nullptr;
        running.push_back(turn);
    }
    return running;
}

void AnimationEngine::start(View* view,
                            const std::vector<std::shared_ptr<RunningAnimation>>& running,
                            qint64 now) {
    qint64 first = now + kFrameNs;
    for (const auto& a : running) {
        view->runningAnimations().push_back(a);
        first = std::min(first, a->beginNs);
    }
    // Each view is listed once, or a tick would visit it twice.
    if (std::find(animating_.begin(), animating_.end(), view) == animating_.end()) {
        animating_.emplace_back(view);
    }
    // Shows a first value or a backward fill now, without waiting for the first tick.
    view->presentationDidChange();
    wake(first);
}

void AnimationEngine::add(View* view, const LayerAnimation& animation, const QString& givenKey) {
    const QString key = uniqueKey(givenKey);
    // The old animation under the key goes first, so a missing start value is read without its
    // effect.
    remove(view, key);
    const qint64 now = nowNs();
    start(view, makeRunning(view, animation, key, now), now);
}

void AnimationEngine::addGroup(View* view, const LayerAnimationGroup& group,
                               const QString& givenKey) {
    const QString key = uniqueKey(givenKey);
    remove(view, key);
    const qint64 now = nowNs();
    const qint64 groupBegin = now + static_cast<qint64>(std::llround(group.beginDelay * 1e9));
    double length = group.duration;
    // A group without a length lasts until its last member ends: members with delays 0 and 1 and
    // lengths 2 and 1.5 give 2.5 seconds. A member without a duration adds only its delay here and
    // takes the group's length below.
    if (length <= 0) {
        for (const LayerAnimation& member : group.animations) {
            const double own = member.duration > 0 ? member.totalDuration() : 0;
            length = std::max(length, member.beginDelay + own);
        }
    }
    // This group needs no extra hold: its members are all counted before start attaches any of
    // them.
    auto completion = std::make_shared<AnimationGroup>();
    completion->completion = group.didStop;
    std::vector<std::shared_ptr<RunningAnimation>> all;
    for (LayerAnimation member : group.animations) {
        if (member.duration <= 0) {
            member.duration = length;
        }
        // Members count from the group's start.
        member.beginDelay += group.beginDelay;
        for (auto& a : makeRunning(view, member, key, now)) {
            a->inGroup = true;
            a->groupBeginNs = groupBegin;
            a->groupLengthNs = static_cast<qint64>(std::llround(length * 1e9));
            a->groupCurve = group.timingFunction;
            // A path's turn ends together with its move, so only the move is counted.
            if (!a->pathAngle) {
                a->group = completion;
                ++completion->pending;
            }
            all.push_back(std::move(a));
        }
    }
    // With nothing to count down, the completion would not come from finishGroup, so it is queued
    // directly as finished.
    if (all.empty()) {
        if (group.didStop) {
            callLater(group.didStop, true);
        }
        return;
    }
    start(view, all, now);
}

// Either match is enough when both key and key path are given. The records leave the list before
// they are ended, and their callbacks are only queued, so the caller's code is not re-entered from
// here.
void AnimationEngine::remove(View* view, const QString& key, const QString& keyPath) {
    auto& list = view->runningAnimations();
    std::vector<std::shared_ptr<RunningAnimation>> removed;
    for (auto it = list.begin(); it != list.end();) {
        const auto& a = **it;
        const bool match = (key.isEmpty() && keyPath.isEmpty()) ||
                           (!key.isEmpty() && a.key == key) ||
                           (!keyPath.isEmpty() && a.keyPath == keyPath);
        if (match) {
            removed.push_back(*it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& a : removed) {
        endAnimation(*a, false);
    }
    if (!removed.empty()) {
        view->presentationDidChange();
        flushCompletionsLater();
    }
}

void AnimationEngine::forget(View* view) {
    auto& list = view->runningAnimations();
    auto removed = std::move(list);
    // A moved-from vector has no specified content, so it is emptied explicitly. The entry in
    // animating_ stays until the next tick drops it.
    list.clear();
    for (const auto& a : removed) {
        endAnimation(*a, false);
    }
    flushCompletionsLater();
}

void AnimationEngine::endAnimation(RunningAnimation& animation, bool finished) {
    // A record can be reached again through a tick's snapshot or by staying on the view; its
    // callbacks are queued only once.
    if (animation.ended) {
        return;
    }
    animation.ended = true;
    // A member whose delay outlasts its group finishes without having started. Its start is then
    // reported just before its stop.
    if (!animation.started && animation.didStart && finished) {
        dueCompletions_.emplace_back([fn = animation.didStart](bool) { fn(); }, true);
    }
    if (animation.didStop) {
        dueCompletions_.emplace_back(animation.didStop, finished);
    }
    if (animation.group) {
        finishGroup(animation.group, finished);
    }
}

void AnimationEngine::finishGroup(const std::shared_ptr<AnimationGroup>& group, bool finished) {
    if (!group) {
        return;
    }
    // One unfinished member makes the whole group unfinished. With a block's hold and two
    // animations, the third release queues the completion.
    group->finished = group->finished && finished;
    if (--group->pending == 0 && group->completion) {
        dueCompletions_.emplace_back(std::move(group->completion), group->finished);
        group->completion = nullptr;
    }
}

void AnimationEngine::flushCompletions() {
    while (!dueCompletions_.empty()) {
        // The batch is taken out first, because a callback may queue more and so change the vector
        // during the loop. The outer loop then runs those too.
        auto due = std::move(dueCompletions_);
        dueCompletions_.clear();
        for (auto& [fn, finished] : due) {
            if (fn) {
                fn(finished);
            }
        }
    }
}

void AnimationEngine::flushCompletionsLater() {
    // A running tick flushes the queue itself at its end, and one scheduled flush serves
    // everything queued before it.
    if (dueCompletions_.empty() || ticking_ || flushScheduled_) {
        return;
    }
    // At the next clock turn, never inside the caller's own change.
    flushScheduled_ = true;
    Clock::current().schedule(0, [this] {
        flushScheduled_ = false;
        flushCompletions();
    });
}

void AnimationEngine::callLater(std::function<void(bool)> fn, bool finished) {
    dueCompletions_.emplace_back(std::move(fn), finished);
    flushCompletionsLater();
}

void AnimationEngine::wake(qint64 dueNs) {
    const qint64 now = nowNs();
    // One timer serves all views: an earlier or equal one stands, a later one is replaced. A time
    // already past becomes a delay of 0.
    dueNs = std::max(dueNs, now);
    if (timer_ != 0 && timerDueNs_ <= dueNs) {
        return;
    }
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
    }
    timerDueNs_ = dueNs;
    // Rounded up to whole milliseconds, so 1 nanosecond waits 1 ms. Rounding down would fire
    // before the animation is due.
    const qint64 delayMs = (dueNs - now + 999'999) / 1'000'000;
    timer_ = Clock::current().schedule(delayMs, [this] { tick(); });
}

void AnimationEngine::tick() {
    // The timer has fired; clearing its id lets wake schedule the next one.
    timer_ = 0;
    ticking_ = true;
    const qint64 now = nowNs();
    qint64 next = std::numeric_limits<qint64>::max();
    const auto views = animating_;
    for (const auto& view : views) {
        if (!view) {
            continue;
        }
        auto& list = view->runningAnimations();
        // Ended records are erased from the real list during the loop, so the loop runs over a
        // copy.
        const auto snapshot = list;
        for (const auto& a : snapshot) {
            if (a->ended) {
                continue;
            }
            if (!a->started && now >= a->beginNs) {
                a->started = true;
                if (a->didStart) {
                    dueCompletions_.emplace_back([fn = a->didStart](bool) { fn(); }, true);
                }
            }
            const qint64 end = a->endNs();
            if (now >= end) {
                if (a->removedOnCompletion) {
                    list.erase(std::remove(list.begin(), list.end(), a), list.end());
                }
                endAnimation(*a, true);
                continue;
            }
            // A running animation wants the next frame or its exact end, whichever is sooner; a
            // waiting one wants its exact beginning. Endless ends are the largest value, so the
            // frame wins there.
            next = std::min(next, a->started ? std::min(end, now + kFrameNs) : a->beginNs);
        }
        view->presentationDidChange();
    }
    // Views that are gone, or whose records have all ended, leave the list, and no longer get a
    // refresh on every tick.
    animating_.erase(std::remove_if(animating_.begin(), animating_.end(),
                                    [](const QPointer<View>& v) {
                                        return !v || std::none_of(
                                                         v->runningAnimations().begin(),
                                                         v->runningAnimations().end(),
                                                         [](const auto& a) { return !a->ended; });
                                    }),
                     animating_.end());
    ticking_ = false;
    // With nothing left to run no timer is set, and the engine rests until the next wake.
    if (next != std::numeric_limits<qint64>::max()) {
        wake(next);
    }
    // Comes last, when lists and timer are settled, because a callback may start or remove
    // animations.
    flushCompletions();
}

} // namespace platform
