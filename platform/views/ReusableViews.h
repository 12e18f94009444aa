#pragma once
// The queues of views waiting for reuse in tables and collections. They hold their views
// weakly: a view deleted while it waits is skipped, never handed out.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <vector>

namespace platform {

// Takes the view put back last that still lives and is a `W`, ready for reuse; views passed
// over on the way leave the queue. nullptr when none is left.
template <class W, class V>
W* takeReusable(std::vector<QPointer<V>>& queue) {
    while (!queue.empty()) {
        const QPointer<V> view = queue.back();
        queue.pop_back();
        if (auto* wanted = qobject_cast<W*>(view.data())) {
            wanted->prepareForReuse();
            return wanted;
        }
    }
    return nullptr;
}

// How many views of `queue` still live.
template <class V>
int liveReusableCount(const std::vector<QPointer<V>>& queue) {
    return int(std::count_if(queue.begin(), queue.end(),
                             [](const QPointer<V>& view) { return !view.isNull(); }));
}

} // namespace platform
