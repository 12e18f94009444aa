#include "epub/EngineWarmUp.h"

#include "platform/core/DispatchQueue.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/Hyphenator.h"

#include <QtCore/QString>

#include <condition_variable>
#include <mutex>

namespace {

const QString kHyphenationLocale = QStringLiteral("en_US");

struct WarmUpState {
    std::once_flag once;
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
};

WarmUpState& state() {
    static WarmUpState shared;
    return shared;
}

void warmUp() {
    // Each piece keeps its own once-only guard, so a thread that needs it meanwhile waits for
    // that piece alone. Faces are not opened here, nor the builder's tables made: a chapter
    // opens the faces it uses, and most of the builder's tables are kept per thread.
    platform::Hyphenator::preload(kHyphenationLocale);
    platform::FontMatcher::availableFaces();
}

} // namespace

void EngineWarmUp::start() {
    WarmUpState& shared = state();
    std::call_once(shared.once, [&shared] {
        {
            const std::lock_guard lock(shared.mutex);
            shared.started = true;
        }
        platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)->async([&shared] {
            warmUp();
            const std::lock_guard lock(shared.mutex);
            shared.done = true;
            shared.finished.notify_all();
        });
    });
}

void EngineWarmUp::waitUntilDone() {
    WarmUpState& shared = state();
    std::unique_lock lock(shared.mutex);
    shared.finished.wait(lock, [&shared] { return !shared.started || shared.done; });
}
