#pragma once
// The typesetter's immutable paragraph settings: alignment, indents, line heights, spacing,
// writing direction and tabs. Held in attributed strings under the paragraph-style key.

#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace platform {

// The text engine's own numbering (right before centre), apart from the label's
// TextAlignment, so that one file may use both layers.
enum class ParagraphAlignment : std::uint8_t {
    Left = 0,
    Right = 1,
    Center = 2,
    Justified = 3,
    Natural = 4,
};

enum class ParagraphLineBreakMode : std::uint8_t {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};

enum class WritingDirection : std::int8_t {
    Natural = -1,
    LeftToRight = 0,
    RightToLeft = 1,
};

struct TextTab {
    ParagraphAlignment alignment = ParagraphAlignment::Left;
    double location = 0;

    friend bool operator==(const TextTab&, const TextTab&) = default;
};

// Defaults are those of a paragraph that sets nothing. A setting left at its default reads
// back as that default, so there is no separate "unset" state.
struct ParagraphStyle {
    // Tab stops every this many points when neither stops nor an interval are set.
    static constexpr double kFallbackTabInterval = 28;
    // A pen this close before a stop has reached it (points).
    static constexpr double kReachedTabTolerance = 1e-3;

    ParagraphAlignment alignment = ParagraphAlignment::Natural;
    ParagraphLineBreakMode lineBreakMode = ParagraphLineBreakMode::WordWrapping;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    // Positive: distance from the leading margin; zero or negative: from the trailing margin.
    double tailIndent = 0;
    double lineHeightMultiple = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double paragraphSpacingBefore = 0;
    WritingDirection baseWritingDirection = WritingDirection::Natural;
    std::vector<TextTab> tabStops;
    double defaultTabInterval = 0;

    // Every setting with its value, stable for equal styles (usable as a key).
    QString description() const;

    // The position of the next tab stop after x (points from the line start).
    double nextTabStop(double x) const;
    // The next tab stop after x with its alignment; stops of the default interval align left.
    TextTab tabStopAfter(double x) const;
    // The advance a tab at pen position x takes when `following` points of text come after it
    // before the next tab or the line end: to the stop for a left stop, up to the stop's
    // position less the following text for a right stop (never negative).
    double tabAdvance(double x, double following) const;

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

} // namespace platform
