#pragma once
// Shapes the paragraphs of a text into the process's ShapingCache on threads of its own while the
// text is still being made, so that a typesetter of the finished text finds them shaped. The
// cache is keyed by everything shaping depends on, so a paragraph that changes before the
// typesetter reaches it is only shaped again, never set with the old shaping.

#include "platform/text/AttributedString.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

class ShapingPrefetch {
public:
    // More work a thread does for each paragraph after shaping it (a range of its text).
    using ParagraphWork = std::function<void(const AttributedString&, TextRange)>;

    // At most `threads` paragraphs shape at once, and at most `maxLength` code units in all.
    ShapingPrefetch(int threads, qsizetype maxLength, ParagraphWork also = nullptr);
    // Lets go of the paragraphs not yet started and waits for those shaping.
    ~ShapingPrefetch();
    ShapingPrefetch(const ShapingPrefetch&) = delete;
    ShapingPrefetch& operator=(const ShapingPrefetch&) = delete;

    // Queues the paragraphs of `text`, whole paragraphs as they will stand in the finished text
    // (from a paragraph's start up to and with the separator of its last).
    void add(AttributedString text);

private:
    struct State;
    static void work(State& state, const ParagraphWork& also);

    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
    const int threadCount_;
    const qsizetype maxLength_;
    const ParagraphWork also_;
    qsizetype added_ = 0;
};

} // namespace platform
