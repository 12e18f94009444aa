#pragma once
// One paragraph shaped once for every width: glyphs per item (a stretch of one font, bidi
// level and script), the advance of every code unit with running sums, line-break and
// grapheme-cluster opportunities, and the character classes line building asks about.

#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/ShapingArena.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// A stretch of a paragraph set in one shaping style.
struct StyleRun {
    qint32 start = 0;
    qint32 end = 0;
    Font font;
    // Extra advance after each character.
    double kern = 0;
    // A run delegate sizes the stretch instead of its glyphs (metrics are read when the input
    // is made, so that equal inputs shape equally).
    bool delegated = false;
    double delegateAscent = 0;
    double delegateDescent = 0;
    double delegateWidth = 0;

    friend bool operator==(const StyleRun&, const StyleRun&) = default;
};

// Everything shaping depends on; equal inputs give equal results, so it keys the cache.
struct ShapingInput {
    QString text;
    std::vector<StyleRun> runs;
    WritingDirection direction = WritingDirection::Natural;

    size_t hash() const;
    friend bool operator==(const ShapingInput&, const ShapingInput&) = default;
};

class ShapedParagraph {
public:
    enum CharFlag : std::uint8_t {
        Space = 0x1,        // white space (trailing white space does not count for fit)
        Tab = 0x2,          // advance set by the tab stops where the line puts it
        ClusterStart = 0x4, // a grapheme cluster starts here
        Control = 0x8,      // draws nothing and takes no room (newlines, other controls)
        Ideographic = 0x10, // CJK character or full-width form: justification may open a gap
        SoftHyphen = 0x20,  // shows a hyphen when a line ends after it
        Trail = 0x40,       // low surrogate of a pair
    };

    struct Glyph {
        std::uint32_t id = 0;
        qint32 cluster = 0; // paragraph index of the first code unit of its cluster
        double advance = 0; // points, kerning included
        // Offsets in points, y down: they only place the glyph when drawn, so single precision
        // does, and a cached paragraph keeps a quarter less per glyph.
        float dx = 0;
        float dy = 0;
    };

    struct Item {
        qint32 start = 0;
        qint32 end = 0;
        std::uint8_t level = 0; // odd: right to left
        qint32 styleRun = 0;
        Font font;
        bool delegated = false;
        // Glyphs [glyphStart, glyphEnd) in visual order of the item.
        qint32 glyphStart = 0;
        qint32 glyphEnd = 0;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        std::uint32_t hyphenGlyph = 0;
        double hyphenAdvance = 0;
        std::uint32_t script = 0; // HarfBuzz script tag

        bool isRightToLeft() const { return (level & 1) != 0; }
    };

    struct Break {
        qint32 position = 0; // a line may end before this index
        bool mandatory = false;
    };

    static std::shared_ptr<const ShapedParagraph> shape(const ShapingInput& input);

    const ShapingInput& input() const { return input_; }
    // About how many bytes this paragraph takes in memory.
    qsizetype memoryCost() const { return memoryCost_; }
    const QString& text() const { return input_.text; }
    qint32 length() const { return qint32(input_.text.size()); }

    const std::vector<Item>& items() const { return items_; }
    std::span<const Glyph> glyphs() const { return glyphs_; }
    // The item holding a code unit.
    qint32 itemAt(qint32 index) const;

    std::uint8_t flags(qint32 index) const { return flags_[size_t(index)]; }
    bool has(qint32 index, CharFlag flag) const { return (flags_[size_t(index)] & flag) != 0; }
    // Sum of the advances of [start, end), tabs counted as 0.
    double advances(qint32 start, qint32 end) const {
        return prefix_[size_t(end)] - prefix_[size_t(start)];
    }
    double advanceAt(qint32 index) const { return advances(index, index + 1); }
    std::span<const qint32> tabs() const { return tabs_; }
    bool hasTabs(qint32 start, qint32 end) const;
    // The pen position after setting [start, end) from pen position x, tabs moving the pen to
    // the style's next tab stop.
    double penAfter(qint32 start, qint32 end, double x, const ParagraphStyle& style) const;
    // The advance of the tab at `tab` with the pen at x, in a line ending at `end`: a right or
    // centre stop aligns the text that follows the tab, up to the next tab or `end`.
    double tabAdvance(qint32 tab, qint32 end, double x, const ParagraphStyle& style) const;

    std::span<const Break> breaks() const { return breaks_; }
    // The first mandatory break after `index` (the paragraph end when none comes earlier).
    qint32 mandatoryBreakAfter(qint32 index) const;
    // The cluster boundary at or before / after an index.
    qint32 clusterStartAtOrBefore(qint32 index) const;
    qint32 nextClusterBoundary(qint32 index) const;

    std::uint8_t baseLevel() const { return baseLevel_; }
    bool hasRightToLeft() const { return hasRightToLeft_; }
    // The end of [start, end) without its trailing white space.
    qint32 contentEnd(qint32 start, qint32 end) const;

    // Glyphs for part of an item shaped on its own (a line that ends or starts inside one of
    // the item's shaping clusters), in visual order, with the item's kerning.
    std::vector<Glyph> reshape(const Item& item, qint32 start, qint32 end) const;

private:
    ShapedParagraph() = default;
    static std::uint8_t characterFlags(char32_t codePoint);
    static const std::array<std::uint8_t, 128>& asciiFlags();
    void analyseCharacters();
    void findBreaks();
    // Line breaks without ICU for paragraphs of letters, numbers, ideographs, spaces and common
    // punctuation; false (and nothing found) for any other paragraph.
    bool findSimpleBreaks();
    void resolveLevels(std::vector<std::uint8_t>& levels);
    void buildItems(const std::vector<std::uint8_t>& levels);
    void shapeItem(Item& item);
    // Appends the glyphs of [start, end) of an item.
    void shapeRange(const Item& item, qint32 start, qint32 end, std::vector<Glyph>& glyphs) const;
    // Appends the glyphs of [start, end) of an item shaped in one piece.
    // Shapes [start, end) with HarfBuzz and appends the glyphs of the characters before
    // `keptEnd`.
    void appendShaped(const Item& item, qint32 start, qint32 end, std::vector<Glyph>& glyphs,
                      qint32 keptEnd = std::numeric_limits<qint32>::max()) const;
    // Where the word that starts at `from` ends (its trailing spaces included), at most `end`.
    qint32 wordEnd(qint32 from, qint32 end) const;
    // Appends the glyphs of one word from the thread's memo of words (WordShapes), shaped with
    // the character after it when `withNext` is set.
    void appendWord(const Item& item, qint32 start, qint32 end, bool withNext,
                    std::vector<Glyph>& glyphs) const;
    // Appends a shaped glyph; a control character's draws nothing and takes no room.
    void appendGlyph(const Item& item, const Glyph& glyph, std::vector<Glyph>& glyphs) const;
    // Where the piece of a left-to-right stretch starting at `from` ends (at most `end`).
    qint32 pieceEnd(qint32 from, qint32 end) const;
    void sumAdvances();
    // Points the views at the arrays being built.
    void viewWork();
    // Moves the arrays into one block of the shaping arena and sums what the paragraph holds.
    void settleMemory();

    // The arrays while shaping builds them.
    struct Work {
        std::vector<Glyph> glyphs;
        std::vector<std::uint8_t> flags;
        std::vector<double> prefix;
        std::vector<qint32> tabs;
        std::vector<Break> breaks;
        std::vector<qint32> mandatory;
    };

    ShapingInput input_;
    std::vector<Item> items_;
    std::unique_ptr<Work> work_;
    ShapingArena::Block storage_;
    std::span<const Glyph> glyphs_;
    std::span<const std::uint8_t> flags_;
    std::span<const double> prefix_;
    std::span<const qint32> tabs_;
    std::span<const Break> breaks_;
    std::span<const qint32> mandatory_;
    std::uint8_t baseLevel_ = 0;
    bool hasRightToLeft_ = false;
    qsizetype memoryCost_ = 0;
};

} // namespace platform
