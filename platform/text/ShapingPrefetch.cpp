#include "platform/text/ShapingPrefetch.h"

#include "platform/core/DispatchQueue.h"
#include "platform/text/ShapingCache.h"
#include "platform/text/Typesetter.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {

struct ShapingPrefetch::State {
    struct Paragraph {
        std::shared_ptr<const AttributedString> text;
        TextRange range;
    };
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable ended;
    std::deque<Paragraph> paragraphs;
    // Workers running now (one the pool has not started is not counted), and those of them
    // waiting for paragraphs: with none waiting, adding wakes nobody (a wake-up is a system
    // call on the converting thread).
    int running = 0;
    int idle = 0;
    // No more text comes: the workers end once the queue is empty.
    bool closed = false;
    bool stop = false;
    // Made on a thread shaping in the background: the workers shape in the background too.
    bool background = false;
};

ShapingPrefetch::ShapingPrefetch(int threads, qsizetype maxLength, ParagraphWork also)
    : state_(std::make_shared<State>())
    , threadCount_(std::max(threads, 0))
    , maxLength_(maxLength)
    , also_(std::move(also)) {
    state_->background = ShapingCache::BackgroundScope::active();
}

ShapingPrefetch::~ShapingPrefetch() {
    std::unique_lock lock(state_->mutex);
    state_->stop = true;
    state_->paragraphs.clear();
    state_->queued.notify_all();
    // A worker the pool has not started yet ends as it starts; only running ones are waited
    // for, and none is once the queue of a closed prefetch has run dry.
    state_->ended.wait(lock, [this] { return state_->running == 0; });
}

void ShapingPrefetch::add(AttributedString text) {
    if (threadCount_ == 0 || text.isEmpty() || added_ >= maxLength_) {
        return;
    }
    added_ += text.length();
    const auto shared = std::make_shared<const AttributedString>(std::move(text));
    const QString& string = shared->string();
    bool wake = false;
    {
        const std::lock_guard lock(state_->mutex);
        for (qsizetype start = 0; start < string.size();) {
            const qsizetype end = Typesetter::paragraphEndIn(string, start);
            state_->paragraphs.push_back({shared, {start, end - start}});
            start = end;
        }
        wake = state_->idle > 0;
    }
    if (wake) {
        state_->queued.notify_all();
    }
    // The workers start with the first text, so that a text too short to offer any costs none.
    // They run on the shared pool's threads, which stay from one chapter to the next: no
    // thread is made or joined for a chapter.
    for (; started_ < threadCount_; ++started_) {
        DispatchQueue::helpers()->async([state = state_, also = also_] { work(*state, also); });
    }
}

void ShapingPrefetch::close() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->closed = true;
        if (state_->idle == 0) {
            return;
        }
    }
    state_->queued.notify_all();
}

void ShapingPrefetch::work(State& state, const ParagraphWork& also) {
    std::optional<ShapingCache::BackgroundScope> background;
    if (state.background) {
        background.emplace();
    }
    std::unique_lock lock(state.mutex);
    ++state.running;
    for (;;) {
        ++state.idle;
        state.queued.wait(
            lock, [&state] { return state.stop || state.closed || !state.paragraphs.empty(); });
        --state.idle;
        if (state.stop || state.paragraphs.empty()) {
            break;
        }
        const State::Paragraph next = std::move(state.paragraphs.front());
        state.paragraphs.pop_front();
        lock.unlock();
        ShapingCache::shared().paragraph(Typesetter::paragraphShapingInput(*next.text, next.range));
        if (also) {
            also(*next.text, next.range);
        }
        lock.lock();
    }
    if (--state.running == 0) {
        state.ended.notify_all();
    }
}

} // namespace platform
