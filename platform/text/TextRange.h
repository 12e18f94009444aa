#pragma once
// A range of UTF-16 code units in a text: where it starts and how many units it covers.

#include <QtCore/QString>

#include <algorithm>
#include <limits>

namespace platform {

struct TextRange {
    // The location that means "not found", as the app's index queries answer it.
    static constexpr qsizetype kNotFound = std::numeric_limits<qint64>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length <= 0; }
    constexpr bool contains(qsizetype index) const { return index >= location && index < end(); }

    // The overlap of the two ranges; empty (at the later start) when they do not meet.
    constexpr TextRange intersected(const TextRange& other) const {
        const qsizetype start = std::max(location, other.location);
        const qsizetype stop = std::min(end(), other.end());
        return TextRange{start, std::max<qsizetype>(0, stop - start)};
    }
    constexpr bool intersects(const TextRange& other) const {
        return !intersected(other).isEmpty();
    }

    friend constexpr bool operator==(const TextRange&, const TextRange&) = default;
};

} // namespace platform
