#include "platform/text/ShapingPrefetch.h"

#include "platform/text/ShapingCache.h"
#include "platform/text/Typesetter.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

struct ShapingPrefetch::State {
    struct Paragraph {
        std::shared_ptr<const AttributedString> text;
        TextRange range;
    };
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Paragraph> paragraphs;
    // Threads waiting for paragraphs: with none, adding wakes nobody (a wake-up is a system
    // call on the converting thread).
    int idle = 0;
    bool stop = false;
};

ShapingPrefetch::ShapingPrefetch(int threads, qsizetype maxLength, ParagraphWork also)
    : state_(std::make_shared<State>())
    , threadCount_(std::max(threads, 0))
    , maxLength_(maxLength)
    , also_(std::move(also)) {}

ShapingPrefetch::~ShapingPrefetch() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
        state_->paragraphs.clear();
    }
    state_->queued.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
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
    // The threads start with the first text, so that a text too short to offer any costs none.
    while (int(threads_.size()) < threadCount_) {
        threads_.emplace_back([state = state_, also = also_] { work(*state, also); });
    }
}

void ShapingPrefetch::work(State& state, const ParagraphWork& also) {
    for (;;) {
        State::Paragraph next;
        {
            std::unique_lock lock(state.mutex);
            ++state.idle;
            state.queued.wait(lock, [&state] { return state.stop || !state.paragraphs.empty(); });
            --state.idle;
            if (state.stop) {
                return;
            }
            next = std::move(state.paragraphs.front());
            state.paragraphs.pop_front();
        }
        ShapingCache::shared().paragraph(Typesetter::paragraphShapingInput(*next.text, next.range));
        if (also) {
            also(*next.text, next.range);
        }
    }
}

} // namespace platform
