/*
 * Keys each delayed call by selector and serialised argument, so a new request replaces only its
 * equal: with a delay of 0.5 s, requests at 0 s and 0.2 s give one call at 0.7 s.
 */
#include "src/util/CoalescedPerformSelector.h"

#include "platform/core/DelayedCalls.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <cmath>
#include <utility>

namespace {

// One key per operation and argument: the selector and the argument's serialised form.
QString callKey(const QString& selector, const QVariant& argument) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << argument;
    return selector + u'|' + QString::fromLatin1(bytes.toHex());
}

} // namespace

void CoalescedPerformSelector::coalescedPerformSelector(
    QObject* target, const QString& selector, const QVariant& argument, double delaySeconds,
    std::function<void(const QVariant&)> operation) {
    if (!target || !operation) {
        return;
    }
    const QString key = callKey(selector, argument);
    platform::DelayedCalls::cancel(target, key);
    // The lambda owns copies of the operation and argument, as the caller's may be gone when it
    // runs.
    platform::DelayedCalls::perform(
        target, key, qint64(std::llround(delaySeconds * 1000.0)),
        [operation = std::move(operation), argument] { operation(argument); });
}
