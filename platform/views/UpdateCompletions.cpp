/*
 * Packs the handlers of a batch update into one clock task tied to the context object.
 */
#include "platform/views/UpdateCompletions.h"

#include "platform/core/Clock.h"

#include <utility>

namespace platform {

UpdateCompletions::UpdateCompletions(std::vector<Handler> handlers, std::weak_ptr<int> alive,
                                     QObject* context)
    : handlers_(std::move(handlers))
    , alive_(std::move(alive))
    , context_(context) {}

void UpdateCompletions::operator()(bool finished) const {
    if (handlers_.empty() || alive_.expired()) {
        return;
    }
    // The task carries its own copy of the handlers, so this object may be gone by the time it
    // runs.
    Clock::current().schedule(
        0,
        [handlers = handlers_, finished] {
            for (const auto& handler : handlers) {
                handler(finished);
            }
        },
        context_);
}

} // namespace platform
