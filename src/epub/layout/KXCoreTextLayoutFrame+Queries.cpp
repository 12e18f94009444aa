// Queries over a laid-out frame's lines: which lines lie in a rectangle, which line holds an
// index or a glyph, the paragraphs of the string, and the attachments the frame shows.

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXTextAttachment.h"

#include <algorithm>

namespace {

constexpr QChar kNewline = QLatin1Char('\n');

// A line's frame as the rectangle queries test: never narrower than one point.
QRectF queryFrameOf(const KXCoreTextLayoutLine& line) {
    // Works on a copy, so the line keeps its real width. Without the widening, a line of zero
    // width, such as that of a horizontal rule, would intersect nothing in Qt and drop out of the
    // results.
    QRectF frame = line.frame();
    if (frame.width() < 1) {
        frame.setWidth(1);
    }
    return frame;
}

} // namespace

KXCoreTextLayoutFrame::LineList KXCoreTextLayoutFrame::linesVisibleInRect(const QRectF& rect) {
    const LineList& all = lines();
    // A line that reaches below the frame is left out whole, not cut: with the frame ending at
    // 600, a line from 590 to 604 is not returned.
    const double frameBottom = frame_.y() + frame_.height();
    LineList visible;
    for (const LineRef& line : all) {
        const QRectF lineFrame = queryFrameOf(*line);
        if (lineFrame.bottom() < rect.top()) {
            continue;
        }
        // Lines beside a float may sit higher than lines before them, so the scan goes on.
        if (lineFrame.top() > rect.bottom() && !line->isInFloatBlock()) {
            // A line of a float below the rectangle is passed over, but the first ordinary line
            // below it ends the scan.
            break;
        }
        if (lineFrame.intersects(rect) && lineFrame.bottom() <= frameBottom) {
            visible.push_back(line);
        }
    }
    return visible;
}

KXCoreTextLayoutFrame::LineList KXCoreTextLayoutFrame::linesContainedInRect(const QRectF& rect) {
    const LineList& all = lines();
    LineList contained;
    for (const LineRef& line : all) {
        const QRectF lineFrame = queryFrameOf(*line);
        if (lineFrame.bottom() < rect.top()) {
            continue;
        }
        if (lineFrame.top() > rect.bottom()) {
            break;
        }
        // The whole line has to fit, and edges that touch count as inside.
        if (rect.contains(lineFrame)) {
            contained.push_back(line);
        }
    }
    return contained;
}

// Returns null if no line covers the index, for example when it lies past the laid-out text.
KXCoreTextLayoutFrame::LineRef KXCoreTextLayoutFrame::lineContainingIndex(qsizetype index) {
    for (const LineRef& line : lines()) {
        if (line->stringRange().contains(index)) {
            return line;
        }
    }
    return nullptr;
}

qsizetype KXCoreTextLayoutFrame::lineIndexForGlyphIndex(qsizetype index) {
    const LineList& all = lines();
    qsizetype glyphs = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        glyphs += all[i]->numberOfGlyphs();
        if (index < glyphs) {
            return qsizetype(i);
        }
    }
    return qsizetype(all.size());
}

QRectF KXCoreTextLayoutFrame::frameOfGlyphAtIndex(qsizetype index) {
    qsizetype first = 0;
    for (const LineRef& line : lines()) {
        const qsizetype count = line->numberOfGlyphs();
        if (index >= first && index < first + count) {
            // The line counts its glyphs from zero, so those of the lines before it are taken off.
            return line->frameOfGlyphAtIndex(index - first);
        }
        first += count;
    }
    return KXNullRect();
}

std::vector<qsizetype> KXCoreTextLayoutFrame::stringIndices() {
    std::vector<qsizetype> indices;
    for (const LineRef& line : lines()) {
        const std::vector<qsizetype> lineIndices = line->stringIndices();
        indices.insert(indices.end(), lineIndices.begin(), lineIndices.end());
    }
    return indices;
}

// The index is the number of a paragraph, not a position in the string. A number out of range and
// a paragraph without lines both give an empty optional, so a returned list has at least one line.
std::optional<KXCoreTextLayoutFrame::LineList>
KXCoreTextLayoutFrame::linesInParagraphAtIndex(qsizetype index) {
    const std::vector<platform::TextRange>& paragraphs = paragraphRanges();
    if (index < 0 || index >= qsizetype(paragraphs.size())) {
        return std::nullopt;
    }
    const platform::TextRange paragraph = paragraphs[size_t(index)];
    LineList found;
    for (const LineRef& line : lines()) {
        if (paragraph.contains(line->stringRange().location)) {
            found.push_back(line);
        } else if (!found.empty()) {
            // The lines of a paragraph follow one another, so the first one that starts outside it
            // after a match ends the search.
            break;
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    return found;
}

// A line is first if it starts the string or the character before it is a newline; one that merely
// continues a wrapped paragraph is not.
bool KXCoreTextLayoutFrame::isLineFirstInParagraph(const KXCoreTextLayoutLine& line) const {
    const qsizetype start = line.stringRange().location;
    if (start == 0) {
        return true;
    }
    const QString& text = attributedStringFragment_.string();
    return start - 1 < text.size() && text.at(start - 1) == kNewline;
}

// Looks for the newline at the line's own end, so the last line of a string that does not end in a
// newline gives false, as does an empty line range.
bool KXCoreTextLayoutFrame::isLineLastInParagraph(const KXCoreTextLayoutLine& line) const {
    const platform::TextRange range = line.stringRange();
    const QString& text = attributedStringFragment_.string();
    const qsizetype last = range.end() - 1;
    return range.length > 0 && last >= 0 && last < text.size() && text.at(last) == kNewline;
}

qsizetype KXCoreTextLayoutFrame::paragraphIndexContainingStringIndex(qsizetype index) const {
    const std::vector<platform::TextRange>& paragraphs = paragraphRanges();
    // Paragraphs follow one another without gaps, so the first one ending past the index is it.
    const auto found = std::upper_bound(
        paragraphs.begin(), paragraphs.end(), index,
        [](qsizetype value, const platform::TextRange& range) { return value < range.end(); });
    // The search may stop at a paragraph that does not hold the index: a negative index ends up at
    // the first one, and contains rejects it.
    if (found == paragraphs.end() || !found->contains(index)) {
        return platform::TextRange::kNotFound;
    }
    return qsizetype(found - paragraphs.begin());
}

// The result counts paragraphs, not characters. With paragraphs of 5 and 4 characters, the range
// at 3 of length 4 touches both and gives location 0, length 2.
platform::TextRange
KXCoreTextLayoutFrame::paragraphRangeContainingStringRange(platform::TextRange range) const {
    const qsizetype first = paragraphIndexContainingStringIndex(range.location);
    if (first == platform::TextRange::kNotFound) {
        return platform::TextRange{platform::TextRange::kNotFound, 0};
    }
    qsizetype last = first;
    if (range.length > 0) {
        // Asks for the last character in the range. Using the end itself would add the next
        // paragraph whenever the range stops exactly at a boundary.
        last = paragraphIndexContainingStringIndex(range.end() - 1);
        if (last == platform::TextRange::kNotFound) {
            // A range that runs past the text is cut off at the last paragraph.
            last = qsizetype(paragraphRanges().size()) - 1;
        }
    }
    return platform::TextRange{first, last - first + 1};
}

// Collected on the first call and kept, even when nothing was found, so later calls do not walk
// the lines again. The reference points to the kept list, in line and run order.
const std::vector<std::shared_ptr<KXTextAttachment>>& KXCoreTextLayoutFrame::textAttachments() {
    if (!textAttachments_) {
        std::vector<std::shared_ptr<KXTextAttachment>> found;
        for (const LineRef& line : lines()) {
            for (const auto& run : line->glyphRuns()) {
                if (auto attachment =
                        std::dynamic_pointer_cast<KXTextAttachment>(run->attachment())) {
                    found.push_back(std::move(attachment));
                }
            }
        }
        textAttachments_ = std::move(found);
    }
    return *textAttachments_;
}

// An empty predicate accepts every attachment. The result is a new list that shares the
// attachments with the frame.
std::vector<std::shared_ptr<KXTextAttachment>> KXCoreTextLayoutFrame::textAttachmentsWithPredicate(
    const std::function<bool(const KXTextAttachment&)>& predicate) {
    std::vector<std::shared_ptr<KXTextAttachment>> matching;
    for (const auto& attachment : textAttachments()) {
        if (!predicate || predicate(*attachment)) {
            matching.push_back(attachment);
        }
    }
    return matching;
}
