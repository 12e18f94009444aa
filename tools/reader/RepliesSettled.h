#pragma once
// Waiting for what a page asks of the servers before drawing it: no request on the wire or
// queued, and every web picture shown (covers, avatars) in from its address rather than its
// placeholder. Used by `reader --out` and by the screenshot entries of pages that ask a server.

#include "src/ui/WebImageButton.h"

#include "platform/net/HttpClient.h"
#include "platform/views/View.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <functional>

namespace readertool {

// Whether every web picture shown under `view` has come in. A button without an address waits
// for nothing; one whose picture failed for good keeps this false.
inline bool picturesIn(const platform::View& view) {
    if (view.isHidden()) {
        return true;
    }
    const auto* button = qobject_cast<const WebImageButton*>(&view);
    if (button && !button->url().isEmpty() && !button->hasLoadedImg()) {
        return false;
    }
    for (const platform::View* subview : view.subviews()) {
        if (!picturesIn(*subview)) {
            return false;
        }
    }
    return true;
}

// Whether no request is running or waiting and every web picture shown under `root` is in.
inline bool repliesSettled(const platform::View& root) {
    const platform::HttpClient& client = platform::HttpClient::shared();
    return client.runningCount() == 0 && client.queuedCount() == 0 && picturesIn(root);
}

// How long `done` has to hold before the replies count as settled: one reply often starts the
// next request from a later turn of the event loop.
constexpr qint64 kSettledForMs = 300;

// Runs the event loop until `done` has held for kSettledForMs, or `timeoutMs` passed; `turn`
// runs the loop once for at most the given milliseconds. False when the time ran out.
inline bool waitUntilSettled(const std::function<bool()>& done, qint64 timeoutMs,
                             const std::function<void(int ms)>& turn) {
    QElapsedTimer timer;
    timer.start();
    qint64 heldSince = -1;
    while (timer.elapsed() < timeoutMs) {
        if (!done()) {
            heldSince = -1;
        } else if (heldSince < 0) {
            heldSince = timer.elapsed();
        } else if (timer.elapsed() - heldSince >= kSettledForMs) {
            return true;
        }
        turn(10);
    }
    return false;
}

} // namespace readertool
