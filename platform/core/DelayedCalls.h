#pragma once
// Calls made after a delay on behalf of a target object and cancellable per target and key,
// as views and controllers use them to coalesce work ("do this in 0.3 s unless asked again").
// A call runs on the target's thread at the clock's due time; destroying the target cancels
// its calls. All functions are safe from any thread.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>

class QObject;

namespace platform {

class DelayedCalls {
public:
    using Call = std::function<void()>;

    // Runs fn on target's thread after delayMs. Earlier calls with the same key stay pending;
    // cancel them first to replace them.
    static void perform(QObject* target, const QString& key, qint64 delayMs, Call fn);
    // Cancels the target's pending calls with this key.
    static void cancel(const QObject* target, const QString& key);
    // Cancels every pending call of the target.
    static void cancelAll(const QObject* target);
    // Number of the target's calls still waiting.
    static int pendingCount(const QObject* target);
};

} // namespace platform
