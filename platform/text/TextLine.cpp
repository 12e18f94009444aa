/*
 * Measures one set line, stretches it for justification, and turns its shaped segments into placed
 * glyph runs for drawing, caret offsets and hit testing. Metrics are worked out once at
 * construction from the shaped paragraphs. Runs are built later, on the first call that needs
 * glyphs, and caret, hit testing, ink bounds and drawing all read those same runs. Justification
 * doesn't touch the line: it makes a copy holding a gap tier and an extra advance per gap, which
 * the copy applies when it builds its own runs. Measuring and building must place tabs from the
 * same pen, so both count in the line's starting offset.
 */
#include "platform/text/TextLine.h"

#include <QtGui/QPainter>

#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

using Glyph = ShapedParagraph::Glyph;
using Item = ShapedParagraph::Item;

// A segment without a style is measured with a default ParagraphStyle. The result refers into the
// shared object or to the static one, so the caller must keep the style pointer alive while using
// it.
const ParagraphStyle& styleOf(const std::shared_ptr<const ParagraphStyle>& style) {
    static const ParagraphStyle plain;
    return style ? *style : plain;
}

// A logical stretch of one segment that becomes one glyph run.
struct RunSpan {
    // Half-open range in paragraph-local units, not string indices; add the segment's
    // paragraphStart to get the latter.
    qint32 start = 0;
    qint32 end = 0;
    // Index into the paragraph's items().
    qint32 item = 0;
    // Bidi level used to order the spans. In trailing white space it is the paragraph's base
    // level, which may differ from the item's own.
    std::uint8_t level = 0;
};

} // namespace

// The offset is where the pen stands when the line begins. It decides how far tabs reach but is
// not part of the width. The metrics come last because they read the segments and the offset.
TextLine::TextLine(AttributedString string, std::vector<Segment> segments, TextRange range,
                   double offset)
    : string_(std::move(string))
    , segments_(std::move(segments))
    , range_(range)
    , offset_(offset) {
    computeMetrics();
}

// Copies the metrics but not the once-flag or the runs, so a copy builds its own runs on first
// use. A justified copy depends on this: sharing the runs would show the unstretched positions.
TextLine::TextLine(const TextLine& other)
    : string_(other.string_)
    , segments_(other.segments_)
    , range_(other.range_)
    , offset_(other.offset_)
    , width_(other.width_)
    , contentWidth_(other.contentWidth_)
    , ascent_(other.ascent_)
    , descent_(other.descent_)
    , leading_(other.leading_)
    , trailingWhitespace_(other.trailingWhitespace_)
    , hyphenAdvance_(other.hyphenAdvance_)
    , contentSegment_(other.contentSegment_)
    , contentEnd_(other.contentEnd_)
    , gapTier_(other.gapTier_)
    , gapExtra_(other.gapExtra_) {}

void TextLine::computeMetrics() {
    if (segments_.empty()) {
        return;
    }
    contentSegment_ = segments_.size() - 1;
    contentEnd_ = segments_.back().end;
    // Searches backwards for the last segment with content, since the white space at the end may
    // span several segments. If none has content, the search stops at the first segment, and what
    // lies past its content end counts as trailing.
    for (size_t i = segments_.size(); i-- > 0;) {
        const Segment& segment = segments_[i];
        contentSegment_ = i;
        contentEnd_ = segment.paragraph->contentEnd(segment.start, segment.end);
        if (contentEnd_ > segment.start) {
            break;
        }
    }
    double pen = offset_;
    double contentPen = offset_;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment& segment = segments_[i];
        const ShapedParagraph& paragraph = *segment.paragraph;
        if (i == contentSegment_) {
            contentPen =
                paragraph.penAfter(segment.start, contentEnd_, pen, styleOf(segment.style));
        }
        pen = paragraph.penAfter(segment.start, segment.end, pen, styleOf(segment.style));
        if (i < contentSegment_) {
            contentPen = pen;
        }
        // Takes in the items that overlap the segment, including one that began on an earlier
        // line. Trailing white space counts towards the line's height too, as the loop runs to the
        // segment's end and not to the content's.
        for (qint32 item = paragraph.itemAt(segment.start);
             item < qint32(paragraph.items().size()) &&
             paragraph.items()[size_t(item)].start < segment.end;
             ++item) {
            const Item& shaped = paragraph.items()[size_t(item)];
            ascent_ = std::max(ascent_, shaped.ascent);
            descent_ = std::max(descent_, shaped.descent);
            leading_ = std::max(leading_, shaped.leading);
        }
    }
    // The hyphen is shown only when the break falls right after a soft hyphen. Its advance comes
    // from the item holding that character, and belongs to the content, so flush and justified
    // lines leave room for it.
    const Segment& last = segments_.back();
    if (last.end > last.start && last.paragraph->has(last.end - 1, ShapedParagraph::SoftHyphen)) {
        const Item& item = last.paragraph->items()[size_t(last.paragraph->itemAt(last.end - 1))];
        hyphenAdvance_ = item.hyphenAdvance;
    }
    contentWidth_ = contentPen - offset_ + hyphenAdvance_;
    // Held at zero, so that a pen moving back over the trailing part cannot make the line narrower
    // than its content.
    trailingWhitespace_ = std::max(0.0, pen - contentPen);
    width_ = contentWidth_ + trailingWhitespace_;
}

// Builds the runs if they are not made yet, so it costs more than the metric getters.
qsizetype TextLine::glyphCount() const {
    qsizetype count = 0;
    for (const auto& run : glyphRuns()) {
        count += run->glyphCount();
    }
    return count;
}

double TextLine::typographicBounds(double* ascent, double* descent, double* leading) const {
    if (ascent != nullptr) {
        *ascent = ascent_;
    }
    if (descent != nullptr) {
        *descent = descent_;
    }
    if (leading != nullptr) {
        *leading = leading_;
    }
    return width_;
}

double TextLine::penOffsetForFlush(double flushFactor, double flushWidth) const {
    const double content = width_ - trailingWhitespace_;
    return std::max(0.0, flushWidth - content) * std::clamp(flushFactor, 0.0, 1.0);
}

// Tells whether extra space may follow the unit at this paragraph-local index. Counting and
// building both ask it, so the room is divided by the same rule by which it is handed out.
bool TextLine::isGap(const Segment& segment, qint32 index, int tier) const {
    const ShapedParagraph& paragraph = *segment.paragraph;
    if (paragraph.has(index, ShapedParagraph::Control) ||
        paragraph.has(index, ShapedParagraph::Trail)) {
        return false;
    }
    // The segment's index is found from its address, so the argument must be an element of
    // segments_ itself, not a copy.
    const size_t segmentIndex = size_t(&segment - segments_.data());
    if (segmentIndex > contentSegment_) {
        return false;
    }
    const qint32 limit = segmentIndex == contentSegment_ ? contentEnd_ : segment.end;
    if (index >= limit) {
        return false;
    }
    if (tier == 1) {
        if (paragraph.has(index, ShapedParagraph::Space)) {
            return true;
        }
        // The next cluster must start before the limit, so the last character of the content opens
        // no gap and the stretched line ends flush. The limit is also the segment's end, so no
        // such gap opens across two segments.
        return paragraph.has(index, ShapedParagraph::Ideographic) &&
               paragraph.has(index, ShapedParagraph::ClusterStart) &&
               paragraph.nextClusterBoundary(index) < limit;
    }
    // Three clusters "abc" filling a segment give two gaps, after a and after b.
    return paragraph.has(index, ShapedParagraph::ClusterStart) &&
           paragraph.nextClusterBoundary(index) < limit;
}

qsizetype TextLine::gapCount(int tier) const {
    qsizetype count = 0;
    for (const Segment& segment : segments_) {
        for (qint32 i = segment.start; i < segment.end; ++i) {
            if (isGap(segment, i, tier)) {
                ++count;
            }
        }
    }
    return count;
}

std::shared_ptr<const TextLine> TextLine::justifiedLine(double factor, double width) const {
    // The copy constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<TextLine> copy(new TextLine(*this));
    // Drops any stretch this line already has: justifying a justified line starts again from its
    // natural width.
    copy->gapTier_ = 0;
    copy->gapExtra_ = 0;
    copy->width_ = contentWidth_ + trailingWhitespace_;
    const double room = width - contentWidth_;
    // Tested before the cases that answer null, so a factor of 0 gives a copy even when the
    // content is wider than the width asked for.
    if (factor <= 0 || std::abs(room) <= kWidthTolerance) {
        return copy;
    }
    if (room < 0 || contentWidth_ < kMinimumJustifiedFill * width) {
        return nullptr;
    }
    int tier = 1;
    qsizetype gaps = gapCount(tier);
    if (gaps == 0) {
        tier = 2;
        gaps = gapCount(tier);
    }
    if (gaps == 0) {
        return nullptr;
    }
    // Content of 180 in a width of 200 leaves room for 20; with factor 0.5 and 4 gaps the stretch
    // is 10 and each gap gets 2.5.
    const double stretch = room * std::min(factor, 1.0);
    copy->gapTier_ = tier;
    copy->gapExtra_ = stretch / double(gaps);
    copy->width_ = contentWidth_ + stretch + trailingWhitespace_;
    return copy;
}

const std::vector<std::shared_ptr<const GlyphRun>>& TextLine::glyphRuns() const {
    // Several threads may ask for the runs at once; one builds them while the others wait.
    // buildRuns() must not call glyphRuns(), which would wait on itself.
    std::call_once(runsMade_, [this] { buildRuns(runs_); });
    return runs_;
}

// Cuts each segment into logical spans, puts them in visual order, then copies each span's glyphs
// into a run while one pen moves along the whole line. The pen starts at 0, so positions are
// relative to the line's origin.
void TextLine::buildRuns(std::vector<std::shared_ptr<const GlyphRun>>& runs) const {
    double pen = 0;
    for (const Segment& segment : segments_) {
        const ShapedParagraph& paragraph = *segment.paragraph;
        const auto& items = paragraph.items();
        const auto& allGlyphs = paragraph.glyphs();
        const ParagraphStyle& style = styleOf(segment.style);
        const qint32 trailingStart = paragraph.hasRightToLeft()
                                         ? paragraph.contentEnd(segment.start, segment.end)
                                         : segment.end;

        // Logical spans, one per glyph run: split at items, attribute runs and (for bidi) trailing
        // white space.
        std::vector<RunSpan> spans;
        // For example, a segment 0..10 in one item, with an attribute change at 4 and trailing
        // white space from 9 in a paragraph with right-to-left text, gives spans 0..4, 4..9 and
        // 9..10.
        for (qint32 position = segment.start; position < segment.end;) {
            const qint32 item = paragraph.itemAt(position);
            TextRange attributeRun;
            string_.attributesAt(segment.paragraphStart + position, &attributeRun);
            qint32 end = std::min(segment.end, items[size_t(item)].end);
            end = std::min<qint32>(end, qint32(attributeRun.end() - segment.paragraphStart));
            if (position < trailingStart && end > trailingStart) {
                end = trailingStart;
            }
            // Each step must take at least one unit, or the loop would not end.
            end = std::max(end, position + 1);
            // Trailing white space takes the base level so that it lands at the end of the line in
            // the paragraph's direction, not inside a run of the opposite one.
            const std::uint8_t level =
                position >= trailingStart ? paragraph.baseLevel() : items[size_t(item)].level;
            spans.push_back(RunSpan{position, end, item, level});
            position = end;
        }

        std::vector<int32_t> visual(spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            visual[i] = int32_t(i);
        }
        if (paragraph.hasRightToLeft()) {
            std::vector<UBiDiLevel> levels;
            for (const RunSpan& span : spans) {
                levels.push_back(span.level);
            }
            // Fills the map from visual place to logical span: levels 0, 1, 1, 0 give the order 0,
            // 2, 1, 3. Without right-to-left text the map stays the identity. Only spans of the
            // same segment change places.
            ubidi_reorderVisual(levels.data(), int32_t(levels.size()), visual.data());
        }

        const bool endsLine = &segment == &segments_.back();
        for (const int32_t logical : visual) {
            const RunSpan& span = spans[size_t(logical)];
            const Item& item = items[size_t(span.item)];
            const bool rtl = item.isRightToLeft();
            const auto begin = allGlyphs.begin() + item.glyphStart;
            const auto end = allGlyphs.begin() + item.glyphEnd;
            // Binary search by cluster. Clusters fall along a right-to-left item's glyphs and rise
            // along a left-to-right one's, so the test is turned round.
            const auto hasClusterAt = [&](qint32 cluster) {
                const auto found = rtl ? std::partition_point(begin, end,
                                                              [&](const Glyph& glyph) {
                                                                  return glyph.cluster > cluster;
                                                              })
                                       : std::partition_point(begin, end, [&](const Glyph& glyph) {
                                             return glyph.cluster < cluster;
                                         });
                return found != end && found->cluster == cluster;
            };
            // A line edge inside one of the item's shaping clusters (a ligature split by a
            // cluster break) gets the span shaped on its own.
            const bool splitsCluster =
                (span.start == segment.start && span.start > item.start &&
                 !hasClusterAt(span.start)) ||
                (span.end == segment.end && span.end < item.end && !hasClusterAt(span.end));
            std::vector<Glyph> glyphs;
            // With a ligature at cluster 4 covering units 4 and 5 and a line break at 5, no glyph
            // has cluster 5. Copied as they stand, the first line would show the whole ligature
            // and the second nothing of it.
            if (splitsCluster) {
                glyphs = paragraph.reshape(item, span.start, span.end);
            } else if (rtl) {
                // Clusters fall here, so the span's end is met first: from 8 7 6 5 4 3 2, the span
                // 3..6 takes 5 4 3.
                const auto first = std::partition_point(
                    begin, end, [&](const Glyph& glyph) { return glyph.cluster >= span.end; });
                const auto last = std::partition_point(
                    first, end, [&](const Glyph& glyph) { return glyph.cluster >= span.start; });
                glyphs.assign(first, last);
            } else {
                const auto first = std::partition_point(
                    begin, end, [&](const Glyph& glyph) { return glyph.cluster < span.start; });
                const auto last = std::partition_point(
                    first, end, [&](const Glyph& glyph) { return glyph.cluster < span.end; });
                glyphs.assign(first, last);
            }
            // A span can come out without glyphs, as when an attribute change falls inside a
            // ligature: the glyph goes to the span where its cluster starts.
            if (glyphs.empty()) {
                continue;
            }

            GlyphRun::Data data;
            data.font = item.font;
            data.rightToLeft = rtl;
            data.delegated = item.delegated;
            data.ascent = item.ascent;
            data.descent = item.descent;
            data.leading = item.leading;
            data.stringRange =
                TextRange{segment.paragraphStart + span.start, span.end - span.start};
            data.attributes = string_.attributesAt(segment.paragraphStart + span.start);
            const size_t count = glyphs.size();
            data.glyphs.reserve(count);
            data.positions.reserve(count);
            data.advances.reserve(count);
            data.stringIndices.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                Glyph glyph = glyphs[i];
                const qint32 cluster = glyph.cluster;
                const bool firstOfCluster =
                    rtl ? (i + 1 == count || glyphs[i + 1].cluster != cluster)
                        : (i == 0 || glyphs[i - 1].cluster != cluster);
                const bool lastOfCluster =
                    rtl ? (i == 0 || glyphs[i - 1].cluster != cluster)
                        : (i + 1 == count || glyphs[i + 1].cluster != cluster);
                // A tab's width depends on where the pen stands, so it is found only now. The
                // offset is added because the pen here starts at 0, while computeMetrics() starts
                // it at offset_.
                if (paragraph.has(cluster, ShapedParagraph::Tab) && firstOfCluster) {
                    glyph.advance =
                        paragraph.tabAdvance(cluster, segment.end, pen + offset_, style);
                }
                // Puts the visible hyphen in place of the soft hyphen's glyph, only at the very
                // end of the line. It keeps the cluster, so the caret still maps to the soft
                // hyphen's index.
                if (endsLine && cluster == segment.end - 1 && hyphenAdvance_ > 0 &&
                    paragraph.has(cluster, ShapedParagraph::SoftHyphen)) {
                    glyph = Glyph{item.hyphenGlyph, cluster, hyphenAdvance_, 0, 0};
                }
                if (gapTier_ != 0 && lastOfCluster) {
                    // The cluster's span runs to the next cluster in logical order.
                    qint32 spanEnd = span.end;
                    if (rtl) {
                        for (size_t j = i; j-- > 0;) {
                            if (glyphs[j].cluster != cluster) {
                                spanEnd = glyphs[j].cluster;
                                break;
                            }
                        }
                    } else {
                        for (size_t j = i + 1; j < count; ++j) {
                            if (glyphs[j].cluster != cluster) {
                                spanEnd = glyphs[j].cluster;
                                break;
                            }
                        }
                    }
                    // One glyph can stand for several units, and each that is a gap adds its
                    // share: a ligature over units 4 and 5, both gaps of 2, grows by 4.
                    for (qint32 unit = cluster; unit < spanEnd; ++unit) {
                        if (isGap(segment, unit, gapTier_)) {
                            glyph.advance += gapExtra_;
                        }
                    }
                }
                data.glyphs.push_back(glyph.id);
                // dx and dy shift only the drawn glyph; the pen moves by the advance alone.
                data.positions.emplace_back(pen + glyph.dx, glyph.dy);
                data.advances.push_back(glyph.advance);
                data.stringIndices.push_back(segment.paragraphStart + cluster);
                pen += glyph.advance;
            }
            runs.push_back(std::make_shared<const GlyphRun>(std::move(data)));
        }
    }
}

// Finds the run whose string range holds the index, then the edge where reading of its cluster
// begins: left in a left-to-right run, right in a right-to-left one. Stretch from justification is
// included, as it is already in the positions.
double TextLine::offsetForStringIndex(qsizetype index) const {
    const auto& runs = glyphRuns();
    if (runs.empty() || index <= range_.location) {
        if (!runs.empty() && runs.front()->isRightToLeft() && index <= range_.location) {
            return width_;
        }
        return 0;
    }
    if (index >= range_.end()) {
        return width_;
    }
    for (const auto& run : runs) {
        if (!run->stringRange().contains(index)) {
            continue;
        }
        const auto& indices = run->stringIndices();
        // The cluster holding the index: the largest glyph string index not after it.
        qsizetype cluster = -1;
        // An index inside a cluster goes to the cluster's start: with glyphs at 10 and 12, index
        // 11 gives the caret of 10. All indices are looked at because they fall in right-to-left
        // runs.
        for (const qsizetype value : indices) {
            if (value <= index) {
                cluster = std::max(cluster, value);
            }
        }
        const auto positions = run->positions();
        const auto& advances = run->advances();
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
        for (size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] == cluster) {
                left = std::min(left, positions[i].x());
                right = std::max(right, positions[i].x() + advances[i]);
            }
        }
        // The index comes before the run's first cluster, so the run's own leading edge stands in.
        if (cluster < 0) {
            return run->isRightToLeft() ? run->originX() + run->width() : run->originX();
        }
        return run->isRightToLeft() ? right : left;
    }
    return width_;
}

// Walks the clusters from left to right and stops at the first whose middle lies right of the
// point. With clusters 5 at 0..10 and 6 at 10..20, x = 7 is past the middle of 5 but not of 6, and
// gives 6.
qsizetype TextLine::stringIndexForPosition(QPointF position) const {
    const auto& runs = glyphRuns();
    const double x = position.x();
    for (const auto& run : runs) {
        const auto& indices = run->stringIndices();
        const auto positions = run->positions();
        const auto& advances = run->advances();
        // Walk the run's clusters in visual order.
        for (size_t i = 0; i < indices.size();) {
            size_t j = i;
            double right = positions[i].x();
            const double left = positions[i].x();
            while (j < indices.size() && indices[j] == indices[i]) {
                right = std::max(right, positions[j].x() + advances[j]);
                ++j;
            }
            if (x < (left + right) / 2) {
                if (!run->isRightToLeft()) {
                    return indices[i];
                }
                // Left of the middle in right-to-left text means after the cluster in reading
                // order, which is where its left neighbour starts, or the run's end for the
                // leftmost cluster.
                return i == 0 ? run->stringRange().end() : indices[i - 1];
            }
            i = j;
        }
        // The right half of the rightmost cluster is where the run begins in reading order, so its
        // lowest index is the answer.
        if (run->isRightToLeft() && x < run->originX() + run->width() && !indices.empty()) {
            return indices.back();
        }
    }
    if (runs.empty() || x < 0) {
        return range_.location;
    }
    const QChar last = string_.string().at(range_.end() - 1);
    const bool endsParagraph = last == QLatin1Char('\n') || last == QLatin1Char('\r') ||
                               last == QChar(0x2029) || last == QChar(0x2028);
    // Past the end, the caret stays before a paragraph or line separator; the index after it
    // belongs to the next line.
    return endsParagraph ? range_.end() - 1 : range_.end();
}

QRectF TextLine::imageBounds() const {
    // united() ignores a null rectangle, so the origin is not drawn into the bounds, and a line
    // without runs gives a null one.
    QRectF bounds;
    for (const auto& run : glyphRuns()) {
        bounds = bounds.united(run->imageBounds());
    }
    return bounds;
}

// The line's starting offset is not added here; an origin that should include it must already do
// so.
void TextLine::draw(QPainter& painter, QPointF origin) const {
    for (const auto& run : glyphRuns()) {
        run->draw(painter, origin);
    }
}

} // namespace platform
