#pragma once
// One line of set text, made by a Typesetter: its string range, typographic bounds, trailing
// white space, flush offsets, justified copies, caret offsets and hit testing, its glyph runs
// in visual order, and drawing. Immutable after creation (glyph runs are made on first use,
// once); safe to share between threads.

#include "platform/text/AttributedString.h"
#include "platform/text/GlyphRun.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/ShapedParagraph.h"
#include "platform/text/TextRange.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace platform {

class TextLine {
public:
    // The justification rule. Only the content (the line without its trailing white space)
    // is stretched, never compressed. The stretch goes into gaps: after each word space and
    // after each CJK character or full-width form that another character follows; when the
    // line has none of these, between any two grapheme clusters. A line cannot be justified
    // (justifiedLine() answers null) when the width asked for is smaller than its content,
    // when its content fills less than kMinimumJustifiedFill of that width (the stretch would
    // pass the limit), or when it has no gap at all (a single cluster).
    static constexpr double kMinimumJustifiedFill = 0.6;
    // Widths closer than this count as equal.
    static constexpr double kWidthTolerance = 1e-3;

    TextRange stringRange() const { return range_; }
    qsizetype glyphCount() const;

    // The width (trailing white space included) and the largest ascent, descent (positive)
    // and leading of the line's runs.
    double typographicBounds(double* ascent, double* descent, double* leading) const;
    double width() const { return width_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double leading() const { return leading_; }
    double trailingWhitespaceWidth() const { return trailingWhitespace_; }
    // True when the line ends after a soft hyphen and so shows a hyphen.
    bool endsWithHyphen() const { return hyphenAdvance_ > 0; }

    // How far to move the line's pen so that it sits flush within `flushWidth`: 0 flush left,
    // 1 flush right, 0.5 centred; trailing white space does not count.
    double penOffsetForFlush(double flushFactor, double flushWidth) const;
    // A copy whose content is stretched by `factor` (0..1) of the room up to `width`, by the
    // rule above; null when the line cannot be justified. A factor of 0 or less, or a width
    // the content already fills, gives an unchanged copy.
    std::shared_ptr<const TextLine> justifiedLine(double factor, double width) const;
    bool isJustified() const { return gapExtra_ != 0; }

    // The glyph runs in visual order, made on first use.
    const std::vector<std::shared_ptr<const GlyphRun>>& glyphRuns() const;

    // The caret offset from the line's origin for a string index (its leading edge).
    double offsetForStringIndex(qsizetype index) const;
    // The string index of the caret nearest to a point relative to the line's origin.
    qsizetype stringIndexForPosition(QPointF position) const;
    // The ink bounds of the glyphs relative to the line's origin (y down).
    QRectF imageBounds() const;

    // Draws the line with its origin (baseline start, y down) at `origin`.
    void draw(QPainter& painter, QPointF origin) const;

private:
    friend class Typesetter;

    struct Segment {
        std::shared_ptr<const ShapedParagraph> paragraph;
        std::shared_ptr<const ParagraphStyle> style;
        qsizetype paragraphStart = 0; // where the paragraph starts in the string
        qint32 start = 0;             // paragraph-local range on this line
        qint32 end = 0;
    };

    TextLine(AttributedString string, std::vector<Segment> segments, TextRange range,
             double offset);
    TextLine(const TextLine& other);

    void computeMetrics();
    // The gaps justification may open, per tier (1 spaces and CJK, 2 clusters).
    qsizetype gapCount(int tier) const;
    bool isGap(const Segment& segment, qint32 index, int tier) const;
    void buildRuns(std::vector<std::shared_ptr<const GlyphRun>>& runs) const;

    AttributedString string_;
    std::vector<Segment> segments_;
    TextRange range_;
    double offset_ = 0;
    double width_ = 0;
    double contentWidth_ = 0; // without trailing white space, hyphen included
    double ascent_ = 0;
    double descent_ = 0;
    double leading_ = 0;
    double trailingWhitespace_ = 0;
    double hyphenAdvance_ = 0;
    // Where the content ends: segment and paragraph-local index.
    size_t contentSegment_ = 0;
    qint32 contentEnd_ = 0;
    int gapTier_ = 0;
    double gapExtra_ = 0;

    mutable std::once_flag runsMade_;
    mutable std::vector<std::shared_ptr<const GlyphRun>> runs_;
};

} // namespace platform
