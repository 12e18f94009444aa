/*
 * Holds a queue of faults for each target and a gate where requests can wait, all guarded by one
 * mutex. Faults leave a target's queue in the order they were added, and both sides must form the
 * target string alike to meet. A waiting request goes on when the generation changes, the stop
 * flag is set or the time limit passes.
 */
#include "tools/store-server/FaultQueue.h"

#include <chrono>

namespace storeserver {

namespace {
constexpr char kDrop[] = "drop";
constexpr char kStatus[] = "status";
constexpr char kNotJson[] = "nonjson";
constexpr char kCode[] = "code";
constexpr char kBody[] = "body";
constexpr char kHold[] = "hold";
constexpr auto kLongestHold = std::chrono::seconds(60);
} // namespace

// The match is case-sensitive, and an unknown name gives nothing. The table shares its constants
// with kindName(), so names convert both ways.
std::optional<FaultKind> Fault::kindNamed(const QString& name) {
    static const QHash<QString, FaultKind> kinds{
        {QString::fromLatin1(kDrop), FaultKind::Drop},
        {QString::fromLatin1(kStatus), FaultKind::Status},
        {QString::fromLatin1(kNotJson), FaultKind::NotJson},
        {QString::fromLatin1(kCode), FaultKind::Code},
        {QString::fromLatin1(kBody), FaultKind::Body},
        {QString::fromLatin1(kHold), FaultKind::Hold},
    };
    const auto it = kinds.constFind(name);
    return it == kinds.constEnd() ? std::nullopt : std::optional<FaultKind>(*it);
}

QString Fault::kindName() const {
    switch (kind) {
    case FaultKind::Drop:
        return QString::fromLatin1(kDrop);
    case FaultKind::Status:
        return QString::fromLatin1(kStatus);
    case FaultKind::NotJson:
        return QString::fromLatin1(kNotJson);
    case FaultKind::Code:
        return QString::fromLatin1(kCode);
    case FaultKind::Body:
        return QString::fromLatin1(kBody);
    case FaultKind::Hold:
        return QString::fromLatin1(kHold);
    }
    return {};
}

QString FaultQueue::functionTarget(const QString& functionId) {
    return QStringLiteral("function:") + functionId;
}

QString FaultQueue::pathTarget(const QString& path) {
    return QStringLiteral("path:") + path;
}

void FaultQueue::add(const QString& target, const Fault& fault, int times) {
    const std::lock_guard lock(mutex_);
    // A count of zero or less adds nothing and creates no entry for the target.
    for (int i = 0; i < times; ++i) {
        faults_[target].append(fault);
    }
}

std::optional<Fault> FaultQueue::take(const QString& target) {
    const std::lock_guard lock(mutex_);
    const auto it = faults_.find(target);
    if (it == faults_.end() || it->isEmpty()) {
        return std::nullopt;
    }
    // Copied out before the erase below, which destroys the list once its last fault is gone.
    const Fault fault = it->takeFirst();
    if (it->isEmpty()) {
        faults_.erase(it);
    }
    return fault;
}

void FaultQueue::waitForRelease() {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return;
    }
    // Remembering the generation ties a request to the next release: one that starts waiting at 4
    // goes on when it becomes 5, while one arriving afterwards remembers 5 and waits for another.
    const quint64 mine = generation_;
    ++held_;
    // Waiting gives up the mutex, so other calls can proceed; the condition is tested again at
    // each wake-up, which rules out spurious ones.
    released_.wait_for(lock, kLongestHold, [&] { return stopped_ || generation_ != mine; });
    --held_;
}

int FaultQueue::release() {
    const std::lock_guard lock(mutex_);
    ++generation_;
    released_.notify_all();
    // The count still includes those just released, because they need this mutex before they can
    // count themselves out.
    return held_;
}

int FaultQueue::heldCount() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

void FaultQueue::stop() {
    const std::lock_guard lock(mutex_);
    // The flag stays set, so later calls to waitForRelease() return at once.
    stopped_ = true;
    released_.notify_all();
}

} // namespace storeserver
