#pragma once
// Coalesced delayed calls: a burst of requests for the same operation and argument on one
// target ends in one call, the delay after the last request.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class QObject;

class CoalescedPerformSelector {
public:
    // Cancels the target's pending call of `selector` with an equal argument, then schedules
    // `operation(argument)` after `delaySeconds` of clock time on the target's thread.
    static void coalescedPerformSelector(QObject* target, const QString& selector,
                                         const QVariant& argument, double delaySeconds,
                                         std::function<void(const QVariant&)> operation);
};
