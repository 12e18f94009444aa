#include "epub/EngineWarmUp.h"

#include "epub/layout/NSAttributedStringHTML.h"

#include "platform/core/DispatchQueue.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/Hyphenator.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <condition_variable>
#include <mutex>

namespace {

const QString kHyphenationLocale = QStringLiteral("en_US");

// A one-line document that passes through the builder's style, font and paragraph set-up.
const QByteArray kWarmUpDocument =
    QByteArrayLiteral("<html><body><p>Warm <b>up</b> <i>the</i> layout.</p></body></html>");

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
    // that piece alone.
    platform::Hyphenator::preload(kHyphenationLocale);
    platform::FontMatcher::systemFace();
    platform::FontMatcher::latinFace();
    NSAttributedStringHTML::initWithHTMLData(kWarmUpDocument, nullptr);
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
