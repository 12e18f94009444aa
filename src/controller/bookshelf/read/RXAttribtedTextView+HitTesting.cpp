// Hit-testing, text ranges and selection of a book page. Every index is a character (UTF-16
// code unit) index of the page's themed string. Character boxes come from the glyph runs'
// string indices: the glyphs of one cluster make its box, and each character of the cluster
// (a ligature's letters, a base with its marks; a surrogate pair counts as one) gets an equal
// share of it, in the run's direction.

#include "controller/bookshelf/read/RXAttribtedTextView.h"

#include "controller/bookshelf/read/PageMarkLayer.h"
#include "epub/layout/KXCharacterSet.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/NSStringHTML.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace {

// Built once, on first use, and shared by every later call. It joins the class's own sentence
// delimiters with tab, line feed, carriage return, backspace and the ideographic space, so a
// paragraph's end also ends a sentence for getSentenceRange.
const KXCharacterSet& sentenceDelimiters() {
    static const KXCharacterSet set =
        KXCharacterSet::withCharacters(QString::fromUtf8(RXAttribtedTextView::kSentenceDelimiters) +
                                       QStringLiteral("\n\t\r\u0008\u3000"));
    return set;
}

// Wider than a test for \n: it also takes the Unicode line and paragraph separators and U+0085, so
// trimming a line's end works for whichever break the text uses.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator || c == u'\u0085';
}

// White space, line breaks and characters no text should hold (non-characters, unassigned
// code points, lone surrogates) count as empty.
bool isBlankOrIllegal(const QString& text, qsizetype i) {
    // The caller must pass an index inside the text; i is not checked here.
    const QChar c = text[i];
    if (c.isSpace() || isLineBreak(c)) {
        return true;
    }
    // A surrogate pair is judged by its combined code point, because neither half alone says
    // whether the character is assigned.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
        return QChar::isNonCharacter(code) || QChar::category(code) == QChar::Other_NotAssigned;
    }
    // The low half takes the verdict of its pair. The recursion is one step deep, since i - 1 is a
    // high surrogate followed by a low one and is settled by the branch above.
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
        return isBlankOrIllegal(text, i - 1);
    }
    // A surrogate that gets this far has no partner, so it counts as empty.
    return c.isSurrogate() || c.isNonCharacter() || c.category() == QChar::Other_NotAssigned;
}

// The range is clipped to the text at both ends, so a range that is empty or lies wholly outside
// the text gives false.
bool hasMeaningfulText(const QString& text, platform::TextRange range) {
    const qsizetype end = std::min(range.end(), text.size());
    for (qsizetype i = std::max<qsizetype>(0, range.location); i < end; ++i) {
        if (!isBlankOrIllegal(text, i)) {
            return true;
        }
    }
    return false;
}

// The start of the character (code point) holding code unit i.
qsizetype characterStart(const QString& text, qsizetype i) {
    // Accepts an index equal to the text's length and returns it unchanged, which lets loops pass
    // their end position.
    if (i > 0 && i < text.size() && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
        return i - 1;
    }
    return i;
}

// The distances are only compared with one another, so the square root is left out. In float
// precision nearly equal distances can tie, and the callers' strict less-than then keeps the
// earlier candidate.
float squaredDistance(QPointF a, QPointF b) {
    const float dx = float(a.x()) - float(b.x());
    const float dy = float(a.y()) - float(b.y());
    return dx * dx + dy * dy;
}

} // namespace

// The hit-testing and selection methods reach the layout through here, and null means there is no
// text to measure. Each of them must test the result before using it.
std::shared_ptr<KXCoreTextLayoutFrame> RXAttribtedTextView::frame() const {
    return contentView_ && contentView_->attributedString() ? contentView_->layoutFrame() : nullptr;
}

// ---- Character boxes ----

QRectF RXAttribtedTextView::characterBoxInLine(const KXCoreTextLayoutLine& line,
                                               qint64 index) const {
    // Finds the run that holds the index, then the cluster inside it, then the character's share
    // of the cluster's box. Callers must test the result with KXRectIsNull and not for emptiness,
    // because a line break has a valid box of width 0.
    const platform::AttributedString* string = attributedString();
    if (!string) {
        return KXNullRect();
    }
    const QString& text = string->string();
    for (const auto& run : line.glyphRuns()) {
        const platform::TextRange range = run->stringRange();
        if (!range.contains(index)) {
            continue;
        }
        // The runs' indices count in the line's string; shift them into the page's.
        const qsizetype shift = range.location - run->run()->stringRange().location;
        // For example, a run that starts at 120 in the page and at 4 in its line's string has a
        // shift of 116, so a raw glyph index of 6 means page character 122.
        const std::vector<qsizetype>& indices = run->stringIndices();
        qsizetype clusterStart = -1;
        qsizetype clusterEnd = range.end();
        // The cluster starts at the largest glyph index not above the wanted one. All glyphs are
        // scanned because their indices need not ascend, as in a right-to-left run.
        for (const qsizetype raw : indices) {
            const qsizetype at = raw + shift;
            if (at <= index && at > clusterStart) {
                clusterStart = at;
            }
        }
        // Every glyph of the run belongs to a later character, so this one has no box.
        if (clusterStart < 0) {
            return KXNullRect();
        }
        QRectF box;
        bool any = false;
        // This needs the final clusterStart, so it cannot be folded into the loop above. It lowers
        // clusterEnd to the next cluster's first index, or leaves it at the run's end, and unites
        // the boxes of all glyphs of the cluster.
        for (size_t g = 0; g < indices.size(); ++g) {
            const qsizetype at = indices[g] + shift;
            if (at > clusterStart && at < clusterEnd) {
                clusterEnd = at;
            }
            if (at == clusterStart) {
                const QRectF glyph = run->frameOfGlyphAtIndex(qsizetype(g));
                if (!KXRectIsNull(glyph)) {
                    box = any ? box.united(glyph) : glyph;
                    any = true;
                }
            }
        }
        // The cluster has glyphs but none has a usable frame, so there is nothing to divide.
        if (!any) {
            return KXNullRect();
        }
        // The characters of the cluster share its box equally.
        int count = 0;
        int position = 0;
        // Both halves of a surrogate pair lead to the same target and so get the same box.
        const qsizetype target = characterStart(text, index);
        // Counts code points, not code units. With a ligature over characters 10 to 12 and the
        // next glyph at 13, index 11 gives a count of 3 and a position of 1.
        for (qsizetype i = clusterStart; i < clusterEnd && i < text.size(); ++i) {
            if (characterStart(text, i) != i) {
                continue;
            }
            if (i == target) {
                position = count;
            }
            ++count;
        }
        if (count <= 1) {
            return box;
        }
        // If that ligature's box is 30 wide, each character gets 10. Index 10 takes slot 0 from
        // the left in a left-to-right run, but slot 3 - 1 - 0 = 2 in a right-to-left one.
        const double share = box.width() / count;
        const int slot = run->writingDirectionIsRightToLeft() ? count - 1 - position : position;
        return QRectF(box.x() + share * slot, box.y(), share, box.height());
    }
    // A character without glyphs (a line break): an empty box at the line's end.
    if (line.stringRange().contains(index)) {
        const QRectF lineFrame = line.frame();
        const double x = line.baselineOrigin().x() + line.width();
        return QRectF(x, lineFrame.y(), 0, lineFrame.height());
    }
    return KXNullRect();
}

// Looks up the line first, then measures in it. A null rectangle stands for no layout, a negative
// index or a character that is on no line of the page.
QRectF RXAttribtedTextView::frameOfCharacterAtIndex(qint64 index) {
    const auto layout = frame();
    if (!layout || index < 0) {
        return KXNullRect();
    }
    const auto line = layout->lineContainingIndex(index);
    return line ? characterBoxInLine(*line, index) : KXNullRect();
}

// Gives the line's position in the layout's list, or -1 when no line holds the character, for
// example when a range runs past the page's end.
qint64 RXAttribtedTextView::lineIndexForCharacter(qint64 index) {
    const auto layout = frame();
    if (!layout) {
        return -1;
    }
    const auto& lines = layout->lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]->stringRange().contains(index)) {
            return qint64(i);
        }
    }
    return -1;
}

// ---- Meaningful text ----

bool RXAttribtedTextView::containedMeaningfulText(platform::TextRange range) const {
    const platform::AttributedString* string = attributedString();
    return string && hasMeaningfulText(string->string(), range);
}

bool RXAttribtedTextView::lineContainedMeaningfulText(const KXCoreTextLayoutLine& line) const {
    return containedMeaningfulText(line.stringRange());
}

bool RXAttribtedTextView::lineContainedBlockImg(const KXCoreTextLayoutLine& line) const {
    const platform::AttributedString* string = attributedString();
    if (!string) {
        return false;
    }
    // Both conditions are needed: a run with an attachment, and a text that is nothing but the
    // object replacement character once trimmed. An image standing among words therefore does not
    // count as a block image.
    bool attachment = false;
    for (const auto& run : line.glyphRuns()) {
        attachment = attachment || run->attachment() != nullptr;
    }
    const platform::TextRange range = line.stringRange();
    return attachment &&
           string->string().mid(range.location, range.length).trimmed() == QString(QChar(0xFFFC));
}

// Gives a page index, not an offset in the line. For "hello\n" starting at 40, first is 0 and last
// is 5, so the result is 44. Trailing spaces are kept; only line breaks are dropped.
qint64 RXAttribtedTextView::lastNoneNewlineGlyIdxInLine(const KXCoreTextLayoutLine* line) const {
    const platform::AttributedString* string = attributedString();
    if (!line || !string) {
        return -1;
    }
    const platform::TextRange range = line->stringRange();
    const QString text = string->string().mid(range.location, range.length);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isLineBreak(text[first])) {
        ++first;
    }
    while (last > first && isLineBreak(text[last - 1])) {
        --last;
    }
    return range.location + (last - first) - 1;
}

// Searches backwards from the given line and goes on into earlier lines when that line is blank,
// so the result may lie above lineIndex. A lineIndex past the last line is lowered to the last
// one.
qint64 RXAttribtedTextView::lastMeaningfulTextIdx(qint64 lineIndex) {
    const auto layout = frame();
    const platform::AttributedString* string = attributedString();
    if (!layout || !string || lineIndex < 0) {
        return -1;
    }
    const auto& lines = layout->lines();
    const QString& text = string->string();
    for (qint64 k = std::min<qint64>(lineIndex, qint64(lines.size()) - 1); k >= 0; --k) {
        const auto& runs = lines[size_t(k)]->glyphRuns();
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const platform::TextRange range = (*run)->stringRange();
            for (qsizetype i = std::min(range.end(), text.size()) - 1; i >= range.location; --i) {
                if (!isBlankOrIllegal(text, i)) {
                    // Coming from the back, the loop meets the low half of a surrogate pair first,
                    // so the index is moved to the start of the character.
                    return characterStart(text, i);
                }
            }
        }
    }
    return -1;
}

// The forward counterpart: it goes on into later lines when the given one is blank. A lineIndex
// past the last line gives -1 instead of being lowered.
qint64 RXAttribtedTextView::firstMeaningfulTextIdx(qint64 lineIndex) {
    const auto layout = frame();
    const platform::AttributedString* string = attributedString();
    if (!layout || !string || lineIndex < 0) {
        return -1;
    }
    const auto& lines = layout->lines();
    const QString& text = string->string();
    for (size_t k = size_t(lineIndex); k < lines.size(); ++k) {
        for (const auto& run : lines[k]->glyphRuns()) {
            const platform::TextRange range = run->stringRange();
            for (qsizetype i = range.location; i < std::min(range.end(), text.size()); ++i) {
                if (!isBlankOrIllegal(text, i)) {
                    // Going forwards, the high half of a pair is met first, so no step back to the
                    // character's start is needed.
                    return i;
                }
            }
        }
    }
    return -1;
}

qint64 RXAttribtedTextView::lastMeaningfulTextIdxInPage() {
    // With no lines the argument becomes -1, which lastMeaningfulTextIdx rejects, so an empty
    // layout gives -1 as well.
    const auto layout = frame();
    return layout ? lastMeaningfulTextIdx(qint64(layout->lines().size()) - 1) : -1;
}

qint64 RXAttribtedTextView::firstMeaningfulTextIdxInPage() {
    return firstMeaningfulTextIdx(0);
}

bool RXAttribtedTextView::containMeaningFulText() {
    return attributedString() && firstMeaningfulTextIdxInPage() >= 0;
}

// ---- The character under a point ----

qint64 RXAttribtedTextView::getGlyIdxInPoint(QPointF point, bool containsPageBlank) {
    // Gathers candidate characters from every line band that holds the point, then takes the one
    // whose box corner is nearest. With containsPageBlank the bands span the page's width and a
    // miss falls back to nearby text. Without it the bands keep to the lines' own frames, and a
    // point outside them gives -1.
    if (hasFullScreenImg()) {
        return -1;
    }
    const auto layout = frame();
    if (!layout) {
        return -1;
    }
    const double width = bounds().width();
    const auto lines = layout->linesVisibleInRect(QRectF(0, 0, width, bounds().height()));
    std::vector<qint64> candidates;
    std::vector<std::shared_ptr<KXCoreTextGlyphRun>> runStarts;
    std::shared_ptr<KXCoreTextLayoutLine> hitLine;
    std::shared_ptr<KXCoreTextLayoutLine> lastLine;
    // With containsPageBlank the first band starts at the page's top, so the top margin belongs to
    // the first line. Otherwise it starts at the first visible line's own top.
    double prevBottom = 0;
    if (!containsPageBlank && !lines.empty()) {
        prevBottom = lines.front()->frame().y();
    }
    const auto& allLines = layout->lines();
    for (const auto& line : lines) {
        // Skipping a blank line leaves prevBottom as it was, so the band of the next line with
        // text also covers the blank one.
        if (!lineContainedMeaningfulText(*line)) {
            continue;
        }
        const QRectF lineFrame = line->frame();
        // A band starts at the previous line's bottom, so the gap between two lines belongs to the
        // lower one. When a line ends above the previous bottom, that start would turn the band
        // upside down, so the page's top or the line's own top is used.
        const double bottom = lineFrame.y() + lineFrame.height();
        const double top =
            prevBottom <= bottom ? prevBottom : (containsPageBlank ? 0 : lineFrame.y());
        const double bandX = containsPageBlank ? 0 : lineFrame.x();
        const double bandWidth = containsPageBlank ? width : lineFrame.width();
        // The extra half line height lets a point just below the text still hit. With prevBottom
        // 90 and a line at 100 of height 20, the band runs from 90 to 130. It can overlap the next
        // band, so two lines may both add candidates.
        const QRectF band(bandX, top, bandWidth, bottom - top + lineFrame.height() * 0.5);
        if (band.contains(point)) {
            hitLine = line;
            const auto& runs = line->glyphRuns();
            // Outer runs are widened to take in the margins: a single run gets the whole band, the
            // first run starts at the page's left edge and, in a page-wide band, the last one
            // reaches the right edge.
            for (size_t i = 0; i < runs.size(); ++i) {
                const auto& run = runs[i];
                const QRectF runFrame = run->frame();
                double runX = runFrame.x();
                double runWidth = runFrame.width();
                if (runs.size() == 1) {
                    runX = band.x();
                    runWidth = band.width();
                } else if (i == 0) {
                    runX = 0;
                    runWidth = runFrame.x() + runFrame.width();
                } else if (i + 1 == runs.size()) {
                    runWidth = band.width() - runFrame.x();
                }
                const QRectF runBand(runX, band.y(), runWidth, band.height());
                if (!runBand.contains(point)) {
                    continue;
                }
                const platform::TextRange range = run->stringRange();
                const QString& text = attributedString()->string();
                QRectF firstBox = KXNullRect();
                QRectF lastBox = KXNullRect();
                // Each character's slot has its own width but the full height of the band, so only
                // the horizontal position decides within a line.
                for (qsizetype c = range.location; c < range.end() && c < text.size(); ++c) {
                    if (characterStart(text, c) != c) {
                        continue;
                    }
                    const QRectF box = characterBoxInLine(*line, c);
                    if (KXRectIsNull(box)) {
                        continue;
                    }
                    QRectF slot(box.x(), band.y(), box.width(), band.height());
                    if (KXRectIsNull(firstBox)) {
                        firstBox = box;
                        // The first character's slot is stretched left to the edge of the run's
                        // band, so a point in the left margin hits it.
                        slot = QRectF(runBand.x(), band.y(), box.x() + box.width() - runBand.x(),
                                      band.height());
                    }
                    lastBox = box;
                    // A hit on a line feed is moved to the last character before the break, so a
                    // tap does not choose the break itself.
                    if (slot.contains(point)) {
                        candidates.push_back(
                            text[c] == u'\n' ? lastNoneNewlineGlyIdxInLine(line.get()) : c);
                    }
                }
                // A point left of the first box's right edge also proposes the run's start. It is
                // added beside any slot hit, and the distance test below settles which one wins.
                if (!KXRectIsNull(firstBox) && point.x() < firstBox.x() + firstBox.width()) {
                    candidates.push_back(range.location);
                    runStarts.push_back(run);
                }
                // A point right of the last box's left edge also proposes the last meaningful
                // character, searched from this line upwards. If the line were not in the list,
                // the index would equal the list's size and be lowered to the last line.
                if (!KXRectIsNull(lastBox) && point.x() > lastBox.x()) {
                    const auto found = std::find(allLines.begin(), allLines.end(), hitLine);
                    candidates.push_back(lastMeaningfulTextIdx(qint64(found - allLines.begin())));
                    runStarts.push_back(run);
                }
            }
        }
        // Only lines with text get here, and they are the only ones that move the next band's
        // start.
        prevBottom = bottom;
        lastLine = line;
    }
    if (!candidates.empty()) {
        qint64 best = -1;
        float bestDistance = std::numeric_limits<float>::max();
        // Distance is measured to a box's top left corner, not its centre. With two candidates at
        // x 100 and 120 on one line and the point at 112 level with their tops, 144 against 64
        // picks the second. Candidates without a box, including -1, drop out.
        for (const qint64 candidate : candidates) {
            const QRectF box = frameOfCharacterAtIndex(candidate);
            if (KXRectIsNull(box)) {
                continue;
            }
            const float distance = squaredDistance(box.topLeft(), point);
            if (best < 0 || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            return best;
        }
    }
    // No candidate had a box. For a page-wide search, take the line of the nearest run noted
    // above, else the page's last meaningful character.
    if (containsPageBlank && lastLine) {
        if (!runStarts.empty()) {
            std::shared_ptr<KXCoreTextGlyphRun> nearest;
            float nearestDistance = std::numeric_limits<float>::max();
            for (const auto& run : runStarts) {
                const float distance = squaredDistance(run->frame().topLeft(), point);
                if (!nearest || distance < nearestDistance) {
                    nearest = run;
                    nearestDistance = distance;
                }
            }
            return lastNoneNewlineGlyIdxInLine(
                layout->lineContainingIndex(nearest->stringRange().location).get());
        }
        const qint64 last = lastMeaningfulTextIdx(qint64(allLines.size()) - 1);
        if (last >= 0) {
            return last;
        }
        // The page has no meaningful text at all, so the last character of its last paragraph is
        // given, or -1 when there are no paragraphs.
        const auto& paragraphs = layout->paragraphRanges();
        return paragraphs.empty() ? -1 : paragraphs.back().end() - 1;
    }
    // Without a hit line the argument is null and the result is -1.
    return lastNoneNewlineGlyIdxInLine(hitLine.get());
}

// ---- Paragraphs and sentences ----

platform::TextRange RXAttribtedTextView::getParagraphRange(qint64 index) {
    // An index outside every paragraph gets the last paragraph, so callers receive an empty range
    // only when there is no layout or no paragraph.
    const auto layout = frame();
    if (!layout) {
        return {};
    }
    const auto& paragraphs = layout->paragraphRanges();
    for (const platform::TextRange& range : paragraphs) {
        if (range.contains(index)) {
            return range;
        }
    }
    return paragraphs.empty() ? platform::TextRange{} : paragraphs.back();
}

platform::TextRange RXAttribtedTextView::getSentenceRange(qint64 index) {
    const platform::AttributedString* string = attributedString();
    const auto layout = frame();
    // Even for an unusable index the result has length 1, with a negative index raised to 0.
    // Callers can compute location + length - 1 without testing for an empty range.
    if (!string || !layout || index < 0 || index >= string->length()) {
        return {qsizetype(std::max<qint64>(index, 0)), 1};
    }
    const QString& text = string->string();
    const KXCharacterSet& delimiters = sentenceDelimiters();
    platform::TextRange paragraph = getParagraphRange(index);
    if (paragraph.end() > text.size()) {
        paragraph.length = text.size() - paragraph.location;
    }
    const qint64 first = paragraph.location;
    const qint64 last = paragraph.end() - 1;
    // A delimiter is a sentence of its own, so a tap on a full stop selects just that character.
    if (delimiters.contains(text[index])) {
        return {qsizetype(index), 1};
    }
    qint64 start = first;
    // Scans back to the character after the nearest delimiter, or to the paragraph's start. White
    // space outside the delimiter set does not stop this scan, though it does stop the forward
    // one.
    for (qint64 m = index - 1; m >= first; --m) {
        if (delimiters.contains(text[m])) {
            start = m + 1;
            break;
        }
    }
    qint64 end = index;
    for (qint64 o = index; o <= last; ++o) {
        const QChar c = text[o];
        const bool breaks = delimiters.contains(c) || c.isSpace() || isLineBreak(c);
        if (breaks) {
            // The stopping character is left out, so the sentence does not include its closing
            // punctuation.
            end = o - 1;
            break;
        }
        if (o == last) {
            // A paragraph that runs past the page (no closing line break) keeps its last
            // character in the sentence.
            end = o;
            break;
        }
    }
    // Keeps the start inside the paragraph and not after the index, which matters when
    // getParagraphRange fell back to a paragraph that does not hold the index.
    start = std::max(first, std::min(start, index));
    if (!layout->lines().empty()) {
        const platform::TextRange lastLine = layout->lines().back()->stringRange();
        // The string may go on after the last line laid out, and the sentence must not.
        end = std::min<qint64>(end, lastLine.end() - 1);
    }
    // Becomes 0 when the tapped character is itself white space at the sentence's start. It is
    // then raised to 1 to keep the promise of a non-empty range.
    qint64 length = end - start + 1;
    if (length <= 0) {
        length = 1;
    }
    return {qsizetype(start), qsizetype(length)};
}

// ---- Rectangles ----

QRectF RXAttribtedTextView::rectForRange(platform::TextRange range) {
    // Builds one rectangle around all lines the range touches. Failures give an empty QRectF here
    // and not the null rectangle of the box methods.
    const auto layout = frame();
    if (range.length == 0 || !layout) {
        return QRectF();
    }
    const QRectF g = frameOfCharacterAtIndex(range.location);
    if (KXRectIsNull(g)) {
        return QRectF();
    }
    double minX = g.x();
    double minY = g.y();
    double maxX = g.x() + g.width();
    double maxY = g.y() + g.height();
    const qint64 lastIdx = range.location + range.length - 1;
    const qint64 first = lineIndexForCharacter(range.location);
    qint64 lastLine = lineIndexForCharacter(lastIdx);
    const auto& lines = layout->lines();
    // The range ends on no line of this page, so it is taken to run to the page's last line.
    if (lastLine < 0) {
        lastLine = qint64(lines.size()) - 1;
    }
    const QRectF lastBox = frameOfCharacterAtIndex(lastIdx);
    const double lastRight = KXRectIsNull(lastBox) ? maxX : lastBox.x() + lastBox.width();
    // First and last lines count only their covered part, those between count in full. With two
    // lines at x 20, width 300, tops 100 and 130 and height 20, a range from x 200 to right edge
    // 90 gives x 20, y 100, width 300, height 50, before the limits below.
    for (qint64 i = first; i >= 0 && i <= lastLine && i < qint64(lines.size()); ++i) {
        const QRectF lineFrame = lines[size_t(i)]->frame();
        double x1 = lineFrame.x();
        double w1 = lineFrame.width();
        if (i == first && i == lastLine) {
            x1 = g.x();
            w1 = lastRight - g.x();
        } else if (i == first) {
            x1 = g.x();
            w1 = std::max(lineFrame.x() + lineFrame.width() - g.x(), 0.0);
        } else if (i == lastLine) {
            w1 = std::max(lastRight - lineFrame.x(), 0.0);
        }
        minX = std::min(minX, x1);
        maxX = std::max(maxX, x1 + w1);
        minY = std::min(minY, lineFrame.y());
        maxY = std::max(maxY, lineFrame.y() + lineFrame.height());
    }
    // Only the right and bottom edges are held inside the content insets; left and top come from
    // the text itself.
    const platform::EdgeInsets insets = contentView_->edgeInsets();
    maxX = std::min(maxX, bounds().width() - insets.right);
    maxY = std::min(maxY, bounds().height() - insets.bottom);
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// ---- Selection ----

std::pair<qint64, qint64> RXAttribtedTextView::wholeClusters(qint64 first, qint64 last) const {
    // Both ends are inclusive. A pair that is unset, reversed or past the text comes back
    // unchanged, so -1 keeps its meaning of no selection.
    const platform::AttributedString* string = attributedString();
    if (!string || first < 0 || last < first || last >= string->length()) {
        return {first, last};
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, string->string());
    // With a base letter at 5 and its combining mark at 6, a first of 6 moves back to 5.
    clusters.setPosition(int(first));
    if (!clusters.isAtBoundary()) {
        first = std::max<qint64>(clusters.toPreviousBoundary(), 0);
    }
    // The boundary tested is the one after the last character. In the same example a last of 5
    // tests position 6, finds no boundary, goes on to 7 and becomes 6.
    clusters.setPosition(int(last + 1));
    if (!clusters.isAtBoundary()) {
        const qint64 next = clusters.toNextBoundary();
        last = next < 0 ? string->length() - 1 : next - 1;
    }
    return {first, last};
}

void RXAttribtedTextView::selectContentInLocation(QPointF point) {
    // Clearing the flag makes the next reader of the handle positions compute them again for the
    // new indices.
    hasCaculatedSelectFrame_ = false;
    selectStyle_ = 2;
    const qint64 index = getGlyIdxInPoint(point, true);
    // A miss drops the old selection, and the layer is still refreshed below so that it disappears
    // from the screen.
    if (index < 0) {
        selectStartCharIndex_ = -1;
        selectEndCharIndex_ = -1;
    } else {
        const platform::TextRange sentence = getSentenceRange(index);
        std::tie(selectStartCharIndex_, selectEndCharIndex_) =
            wholeClusters(sentence.location, sentence.location + sentence.length - 1);
    }
    refreshSelectionLayer();
}

void RXAttribtedTextView::moveSelectionStartTo(QPointF point) {
    selectStyle_ = 2;
    const qint64 index = getGlyIdxInPoint(point, true);
    // When no end is set, the selection reaches to the page's last meaningful character.
    if (selectEndCharIndex_ < 0) {
        selectEndCharIndex_ = lastMeaningfulTextIdxInPage();
    }
    // A start beyond the current end is ignored, so the start handle cannot cross the end handle.
    if (index <= selectEndCharIndex_) {
        selectStartCharIndex_ = wholeClusters(index, index).first;
        hasCaculatedSelectFrame_ = false;
        refreshSelectionLayer();
    }
}

void RXAttribtedTextView::moveSelectionEndTo(QPointF point) {
    selectStyle_ = 2;
    const qint64 index = getGlyIdxInPoint(point, true);
    // The mirror of the rule for the start handle: a miss, or a point before the start, leaves the
    // selection as it was.
    if (index < 0 || index < selectStartCharIndex_) {
        return;
    }
    selectEndCharIndex_ = wholeClusters(index, index).second;
    if (selectStartCharIndex_ < 0) {
        selectStartCharIndex_ = firstMeaningfulTextIdx(0);
    }
    hasCaculatedSelectFrame_ = false;
    refreshSelectionLayer();
}

void RXAttribtedTextView::startToHighlight(QPointF point) {
    // Style 1 marks a drag already under way, so repeated calls keep the first starting point.
    // clearSelection sets the style to 0, which lets a new drag begin.
    if (selectStyle_ == 1) {
        return;
    }
    selectStyle_ = 1;
    selectStartCharIndex_ = -1;
    selectEndCharIndex_ = -1;
    const qint64 index = getGlyIdxInPoint(point, true);
    // The end stays at -1, and drawSelection paints nothing until moveToHighLight has set it.
    if (index >= 0) {
        selectStartCharIndex_ = wholeClusters(index, index).first;
        hasCaculatedSelectFrame_ = false;
    }
}

void RXAttribtedTextView::moveToHighLight(QPointF point, bool startFromBottom) {
    selectStyle_ = 1;
    hasCaculatedSelectFrame_ = false;
    const qint64 index = getGlyIdxInPoint(point, true);
    if (index < 0) {
        return;
    }
    // From the bottom, the mark runs from the point to the page's last meaningful character.
    // Otherwise it runs from the stored start to the point, or from 0 if no start was found.
    if (startFromBottom) {
        selectEndCharIndex_ = lastMeaningfulTextIdxInPage();
        selectStartCharIndex_ = index;
    } else {
        if (selectStartCharIndex_ < 0) {
            selectStartCharIndex_ = 0;
        }
        // The end may come before the start when the finger moves backwards. The order is left as
        // it is, and drawSelection and rx_selectedRange sort the two ends themselves.
        selectEndCharIndex_ = index;
    }
    refreshSelectionLayer();
}

void RXAttribtedTextView::moveHighLightToPageStart() {
    // The later end must be read before the start is overwritten, since after a backward drag it
    // is held in selectStartCharIndex_.
    const qint64 end = std::max(selectStartCharIndex_, selectEndCharIndex_);
    selectStartCharIndex_ = firstMeaningfulTextIdxInPage();
    selectEndCharIndex_ = end;
}

void RXAttribtedTextView::moveHighLightToPageEnd() {
    const qint64 start = std::min(selectStartCharIndex_, selectEndCharIndex_);
    selectEndCharIndex_ = lastMeaningfulTextIdxInPage();
    selectStartCharIndex_ = start;
}

bool RXAttribtedTextView::isLocationSelected(QPointF point) {
    // Searches without the page's blank areas, so a tap in a margin does not count as being on the
    // selection.
    const qint64 index = getGlyIdxInPoint(point, false);
    return index >= 0 && selectStartCharIndex_ <= index && index <= selectEndCharIndex_;
}

platform::TextRange RXAttribtedTextView::rx_selectedRange() {
    if (selectStartCharIndex_ < 0 || selectEndCharIndex_ < 0) {
        return {};
    }
    // This getter changes the selection: it puts the stored ends in order and widens them to whole
    // clusters, so later readers see the adjusted indices.
    if (selectEndCharIndex_ < selectStartCharIndex_) {
        std::swap(selectStartCharIndex_, selectEndCharIndex_);
    }
    std::tie(selectStartCharIndex_, selectEndCharIndex_) =
        wholeClusters(selectStartCharIndex_, selectEndCharIndex_);
    const qint64 length = selectEndCharIndex_ - selectStartCharIndex_ + 1;
    return {qsizetype(selectStartCharIndex_), qsizetype(length < 1 ? 0 : length)};
}

QString RXAttribtedTextView::rx_selectedPlainText() {
    const platform::TextRange range = rx_selectedRange();
    const platform::AttributedString* string = attributedString();
    if (range.length == 0 || !string) {
        return QString();
    }
    return string->string().mid(range.location, range.length);
}

void RXAttribtedTextView::clearSelection() {
    startOrigin_ = QPointF();
    endOrigin_ = QPointF();
    selectStartFontSize_ = 0;
    selectEndFontSize_ = 0;
    selectStartCharIndex_ = -1;
    selectEndCharIndex_ = -1;
    // The layer is redrawn only if a selection style was active, so clearing twice costs no second
    // redraw.
    if (selectStyle_ != 0) {
        selectStyle_ = 0;
        refreshSelectionLayer();
    }
}

void RXAttribtedTextView::setSelectEndCharIndex(qint64 index) {
    if (index != selectEndCharIndex_) {
        selectEndCharIndex_ = index;
    }
}

QPointF RXAttribtedTextView::selectStartOrigin() {
    // The handle positions are computed on demand and kept until a selection change clears the
    // flag.
    if (!hasCaculatedSelectFrame_) {
        caculatedSelectionFrame();
    }
    return startOrigin_;
}

QPointF RXAttribtedTextView::selectEndOrigin() {
    if (!hasCaculatedSelectFrame_) {
        caculatedSelectionFrame();
    }
    return endOrigin_;
}

void RXAttribtedTextView::caculatedSelectionFrame() {
    // The early returns leave the flag unset, so the old positions stay and the next call tries
    // again. drawSelection writes the same fields when it paints, so the values come from
    // whichever ran last.
    if (selectStartCharIndex_ < 0 || selectEndCharIndex_ < 0) {
        return;
    }
    const auto layout = frame();
    if (!layout) {
        return;
    }
    const qint64 lo = std::min(selectStartCharIndex_, selectEndCharIndex_);
    const qint64 hi = std::max(selectStartCharIndex_, selectEndCharIndex_);
    const auto startLine = layout->lineContainingIndex(lo);
    const auto endLine = layout->lineContainingIndex(hi);
    const double rightLimit = bounds().width() - contentView_->edgeInsets().right;
    if (startLine) {
        const QRectF box = characterBoxInLine(*startLine, lo);
        startOrigin_ = QPointF(KXRectIsNull(box) ? 0 : box.x(), startLine->frame().y());
        selectStartFontSize_ = startLine->frame().height();
    }
    if (!endLine) {
        return;
    }
    const QRectF box = characterBoxInLine(*endLine, hi);
    if (!KXRectIsNull(box)) {
        const double right = std::min(box.x() + box.width(), rightLimit);
        // On a single line the end handle follows the character's own box. Across lines it uses
        // the last line's top and the height of the run that holds the final character.
        if (endLine == startLine) {
            endOrigin_ = QPointF(right, box.y());
            selectEndFontSize_ = box.height();
        } else {
            endOrigin_ = QPointF(right, endLine->frame().y());
            for (const auto& run : endLine->glyphRuns()) {
                if (run->stringRange().contains(hi)) {
                    selectEndFontSize_ = run->frame().height();
                }
            }
        }
    }
    hasCaculatedSelectFrame_ = true;
}

void RXAttribtedTextView::refreshSelectionLayer() {
    // The layer may not exist; the change of state then stands without a redraw.
    if (selectionLayer_) {
        selectionLayer_->setNeedsDisplay();
    }
}

void RXAttribtedTextView::drawSelection(QPainter* context) {
    // Sorts and widens copies of the two ends, so painting leaves the stored indices untouched,
    // unlike rx_selectedRange.
    if (selectStartCharIndex_ >= 0 && selectEndCharIndex_ >= 0) {
        const auto [first, last] =
            wholeClusters(std::min(selectStartCharIndex_, selectEndCharIndex_),
                          std::max(selectStartCharIndex_, selectEndCharIndex_));
        drawSelection(context, selectStyle_, first, last);
    }
}
