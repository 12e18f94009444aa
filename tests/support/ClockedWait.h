#pragma once
// A wait for what follows the app's network answers: screens pushed, dialogs shown, animations
// ended. Those need the test clock moved on; the answers themselves come in real time, and the
// time-outs of the requests on their way run on the same test clock. Moved on at each look, the
// clock would run a request out (after a few hundred looks, well within a second) while a busy
// server still answers. So it moves only while the app's HTTP client has nothing on its way.
//
// Header-only: the programs that use it link the HTTP client with the app.

#include "platform/net/HttpClient.h"
#include "tests/support/TestEnvironment.h"

#include <functional>

namespace testsupport {

// Waits up to `timeoutMs` of real time until `done` answers true. After each look at which no
// request of the app's HTTP client is running or queued, `advance` moves the test clock on (and
// runs what fell due).
inline bool waitUntilWithClock(const std::function<bool()>& done,
                               const std::function<void()>& advance, int timeoutMs) {
    return waitUntil(
        [&] {
            if (done()) {
                return true;
            }
            const platform::HttpClient& client = platform::HttpClient::shared();
            if (client.runningCount() == 0 && client.queuedCount() == 0) {
                advance();
            }
            return done();
        },
        timeoutMs);
}

} // namespace testsupport
