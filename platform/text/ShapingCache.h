#pragma once
// The process's shaped paragraphs, keyed by everything shaping depends on, so that laying out
// the same text at many widths, on many pages or in many frames shapes it once. Least
// recently used paragraphs go first when the cache holds more text than its capacity. Safe
// from any thread; shaping itself runs outside the lock.

#include "platform/text/ShapedParagraph.h"

#include <QtCore/QString>

#include <memory>

namespace platform {

class ShapingCache {
public:
    static ShapingCache& shared();

    // The shaped paragraph for the input, shaping it on a miss.
    std::shared_ptr<const ShapedParagraph> paragraph(const ShapingInput& input);

    void clear();
    // The most code units kept (4 million by default).
    void setCapacity(qsizetype codeUnits);
    qsizetype size() const;
    // The most bytes the kept paragraphs may take (32 MB by default): text in scripts that
    // break between every character costs several times more per code unit than Latin text,
    // so the code-unit limit alone does not bound memory.
    static constexpr qsizetype kDefaultMemoryCapacity = 32 * 1024 * 1024;
    void setMemoryCapacity(qsizetype bytes);
    qsizetype memorySize() const;
    // Misses since start or the last clear (for tests and benchmarks).
    quint64 shapeCount() const;

    // While one lives on a thread, what that thread shapes is kept in a small share of the cache
    // of its own (kBackgroundMemoryCapacity at most), found by every thread as the rest is:
    // text laid out ahead in the background (chapters nobody reads yet) would otherwise fill the
    // whole cache, putting out the paragraphs of the pages on screen and taking fresh memory for
    // each paragraph of a book, where a small share reuses the memory its oldest let go.
    class BackgroundScope {
    public:
        BackgroundScope();
        ~BackgroundScope();
        BackgroundScope(const BackgroundScope&) = delete;
        BackgroundScope& operator=(const BackgroundScope&) = delete;
        // Whether one lives on this thread.
        static bool active();

    private:
        bool previous_;
    };
    static constexpr qsizetype kBackgroundMemoryCapacity = 4 * 1024 * 1024;

    ShapingCache(const ShapingCache&) = delete;
    ShapingCache& operator=(const ShapingCache&) = delete;

private:
    ShapingCache();
    ~ShapingCache();
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
