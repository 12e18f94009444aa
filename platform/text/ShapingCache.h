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

    ShapingCache(const ShapingCache&) = delete;
    ShapingCache& operator=(const ShapingCache&) = delete;

private:
    ShapingCache();
    ~ShapingCache();
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
