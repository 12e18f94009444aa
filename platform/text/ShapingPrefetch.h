#pragma once
// Shapes the paragraphs of a text into the process's ShapingCache on the shared pool's threads
// while the text is still being made, so that a typesetter of the finished text finds them shaped.
// The cache is keyed by everything shaping depends on, so a paragraph that changes before the
// typesetter reaches it is only shaped again, never set with the old shaping.

#include "platform/text/AttributedString.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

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
    // No more text comes: the paragraphs queued are still shaped, then the workers end, so
    // that letting the prefetch go later waits for nothing.
    void close();

private:
    struct State;
    static void work(State& state, const ParagraphWork& also);

    std::shared_ptr<State> state_;
    const int threadCount_;
    const qsizetype maxLength_;
    const ParagraphWork also_;
    qsizetype added_ = 0;
    int started_ = 0;
};

} // namespace platform
