/*
 * Splits a string into paragraphs, and long paragraphs into pieces, on construction, then shapes a
 * piece when a break or a line first needs it. The break methods take a string index, find its
 * piece and search the shaped text by bisection on width, running on into the next piece where a
 * long paragraph was cut. Piece bounds stay fixed after construction; the shaped text, its style
 * and the release mark change under one mutex, while the shaping itself runs outside it. A caller
 * may release the paragraphs behind it and have another thread shape those ahead.
 */
#include "platform/text/Typesetter.h"

#include "platform/text/ShapingCache.h"
#include "platform/text/TextAttributeNames.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Room for rounding in sums of advances.
constexpr double kFitTolerance = 1e-4;

const Font& defaultFont() {
    static const Font font = *Font::systemFont(12);
    return font;
}

const ParagraphStyle& styleOf(const std::shared_ptr<const ParagraphStyle>& style) {
    static const ParagraphStyle plain;
    return style ? *style : plain;
}

bool sameShaping(const StyleRun& a, const StyleRun& b) {
    return a.font == b.font && a.kern == b.kern && a.delegated == b.delegated &&
           a.delegateAscent == b.delegateAscent && a.delegateDescent == b.delegateDescent &&
           a.delegateWidth == b.delegateWidth;
}

bool isParagraphSeparator(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2029);
}

// What shaping `range` (one paragraph) of `string` set in `style` takes.
ShapingInput inputOf(const AttributedString& string, TextRange range,
                     const ParagraphStyle& paragraphStyle) {
    ShapingInput input;
    input.text = range.location == 0 && range.length == string.length()
                     ? string.string()
                     : string.string().mid(range.location, range.length);
    string.enumerateAttributes(range, [&](const AttributeMap& attributes, TextRange run, bool&) {
        StyleRun style;
        style.start = qint32(run.location - range.location);
        style.end = qint32(run.end() - range.location);
        const auto font = attributes.find(TextAttributeName::font);
        const Font* value = font == attributes.end() ? nullptr : font->second.font();
        style.font = value != nullptr && value->isValid() ? *value : defaultFont();
        if (const auto kern = attributes.find(TextAttributeName::kern); kern != attributes.end()) {
            style.kern = kern->second.toDouble();
        }
        if (const auto delegate = attributes.find(TextAttributeName::runDelegate);
            delegate != attributes.end()) {
            if (const auto runDelegate = delegate->second.runDelegate()) {
                style.delegated = true;
                style.delegateAscent = runDelegate->ascent();
                style.delegateDescent = runDelegate->descent();
                style.delegateWidth = runDelegate->width();
            }
        }
        // Attribute runs that differ in something not read here, such as colour, become one: 0 to
        // 4 and 4 to 9 with equal styles leave a single run from 0 to 9.
        if (!input.runs.empty() && sameShaping(input.runs.back(), style)) {
            input.runs.back().end = style.end;
            return;
        }
        input.runs.push_back(std::move(style));
    });
    input.direction = paragraphStyle.baseWritingDirection;
    return input;
}

} // namespace

Typesetter::Typesetter(AttributedString string, qsizetype maxPieceLength)
    : string_(std::move(string)) {
    const QString& text = string_.string();
    const qsizetype length = text.size();
    // An empty string has no pieces, and paragraphIndexAt would give -1; the public methods check
    // their index or range against the string's length before they look a paragraph up.
    if (length == 0) {
        return;
    }
    // With at least 2, half a piece is at least 1, so pieceCut returns a position past `piece` and
    // the loop below moves on.
    maxPieceLength = std::max<qsizetype>(maxPieceLength, 2);
    std::vector<bool> continues;
    for (qsizetype start = 0; start < length;) {
        const qsizetype end = paragraphEndIn(text, start);
        for (qsizetype piece = start; piece < end;) {
            starts_.push_back(piece);
            if (end - piece <= maxPieceLength) {
                continues.push_back(false);
                piece = end;
                continue;
            }
            const auto [cut, afterLineSeparator] = pieceCut(text, piece, end, maxPieceLength);
            continues.push_back(!afterLineSeparator);
            piece = cut;
        }
        start = end;
    }
    // Each end is the next start, so the pieces cover the text without gaps: "ab\ncd" gives starts
    // 0 and 3, ends 3 and 5. The vector keeps this size from here on, so references to its
    // elements stay valid.
    paragraphs_.resize(starts_.size());
    for (size_t i = 0; i < starts_.size(); ++i) {
        paragraphs_[i].start = starts_[i];
        paragraphs_[i].end = i + 1 < starts_.size() ? starts_[i + 1] : length;
        paragraphs_[i].continues = continues[i];
    }
}

// Tries a line separator first, then the end of white space, then a character boundary, each time
// from the far end back. With `from` 0 and a piece length of 10, the first two searches try cuts
// 10 down to 6.
std::pair<qsizetype, bool> Typesetter::pieceCut(const QString& text, qsizetype from, qsizetype to,
                                                qsizetype maxPieceLength) {
    const qsizetype limit = std::min(from + maxPieceLength, to - 1);
    // Cuts are looked for in the second half of the piece, so that every piece is long.
    const qsizetype floor = from + maxPieceLength / 2;
    for (qsizetype at = limit; at > floor; --at) {
        if (text.at(at - 1) == QChar::LineSeparator) {
            return {at, true};
        }
    }
    for (qsizetype at = limit; at > floor; --at) {
        // The cut goes after the last of several spaces, so they stay with the text before them:
        // in "ab  cd" it is 4, not 3.
        if (text.at(at - 1).isSpace() && !text.at(at).isSpace()) {
            return {at, false};
        }
    }
    // No space (text without word gaps): between two characters, never inside a surrogate
    // pair nor before a combining mark.
    qsizetype at = limit;
    while (at > floor && (text.at(at).isLowSurrogate() || text.at(at).isMark() ||
                          text.at(at) == QChar(0x200D) || text.at(at - 1) == QChar(0x200D))) {
        --at;
    }
    return {at, false};
}

Typesetter::~Typesetter() = default;

qsizetype Typesetter::paragraphEndIn(const QString& text, qsizetype start) {
    const qsizetype length = text.size();
    for (qsizetype i = std::max<qsizetype>(start, 0); i < length; ++i) {
        const QChar c = text.at(i);
        if (!isParagraphSeparator(c)) {
            continue;
        }
        // The pair counts as one separator: the first paragraph of "a\r\nb" ends at 3. Without the
        // skip the newline would become a paragraph by itself.
        if (c == QLatin1Char('\r') && i + 1 < length && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
        }
        return i + 1;
    }
    return length;
}

// Finds the last start at or before `index`: with starts 0, 5 and 9, index 5 gives 1 and index 4
// gives 0. The index must not be negative.
qsizetype Typesetter::paragraphIndexAt(qsizetype index) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
    return qsizetype(after - starts_.begin()) - 1;
}

ShapingInput Typesetter::shapingInput(const Paragraph& paragraph) const {
    return inputOf(string_, {paragraph.start, paragraph.end - paragraph.start},
                   styleOf(paragraph.style));
}

// Takes the style at the paragraph's first character, as shape does, so a paragraph that is not
// cut into pieces gets the same input either way.
ShapingInput Typesetter::paragraphShapingInput(const AttributedString& string,
                                               TextRange paragraph) {
    std::shared_ptr<const ParagraphStyle> style;
    if (const AttributeValue* value =
            string.attribute(TextAttributeName::paragraphStyle, paragraph.location)) {
        style = value->paragraphStyle();
    }
    return inputOf(string, paragraph, styleOf(style));
}

// Passes true because callers read `shaped` without testing it: a released paragraph has to be
// shaped again.
const Typesetter::Paragraph& Typesetter::paragraph(qsizetype index) const {
    shape(size_t(index), true);
    const std::lock_guard lock(mutex_);
    return paragraphs_[size_t(index)];
}

// Claims the paragraph under the lock, shapes a copy without it, and stores the result under the
// lock again. A thread that waited looks at the state afresh: it returns if `shaped` is now set,
// and otherwise may shape the paragraph itself, as after an exception.
void Typesetter::shape(size_t at, bool evenReleased) const {
    Paragraph prepared;
    {
        std::unique_lock lock(mutex_);
        // A paragraph another thread is shaping is waited for, never shaped twice at once: a
        // long paragraph's shaping takes many times its text in memory.
        shapingEnded_.wait(lock, [&] { return !paragraphs_[at].shaping; });
        prepared = paragraphs_[at];
        if (prepared.shaped || (!evenReleased && at < released_)) {
            return;
        }
        paragraphs_[at].shaping = true;
    }
    // Whatever happens below, the paragraph is no longer being shaped when this returns.
    const auto ended = [this, at, evenReleased](Paragraph* prepared) {
        {
            const std::lock_guard lock(mutex_);
            Paragraph& paragraph = paragraphs_[at];
            paragraph.shaping = false;
            // The first shaping stays: a caller may hold it already. A paragraph released while
            // it was shaped ahead is let go.
            if (prepared->shaped && !paragraph.shaped && (evenReleased || at >= released_)) {
                paragraph.style = std::move(prepared->style);
                paragraph.shaped = std::move(prepared->shaped);
            }
        }
        shapingEnded_.notify_all();
    };
    // The pointer owns nothing: its deleter is a scope guard, run on return and on an exception
    // alike. It is declared after `prepared`, so it runs while that copy still exists. Without it
    // a throw would leave `shaping` set and the waiters blocked.
    const std::unique_ptr<Paragraph, decltype(ended)> finish(&prepared, ended);
    // Shaped outside the lock, so that threads shaping other paragraphs of the string go on.
    if (const AttributeValue* style =
            string_.attribute(TextAttributeName::paragraphStyle, prepared.start)) {
        prepared.style = style->paragraphStyle();
    }
    prepared.shaped = ShapingCache::shared().paragraph(shapingInput(prepared));
}

// Subtracts the offset because penAfter answers a pen position, not a width; the offset still has
// to go in, since a tab's width depends on where it starts.
double Typesetter::measure(const Paragraph& paragraph, qint32 start, qint32 end,
                           double offset) const {
    return paragraph.shaped->penAfter(start, end, offset, styleOf(paragraph.style)) - offset;
}

// With a paragraph at 100, `from` 10 and a hard break at 50, an `end` of 130 gives 30 and -1 gives
// 50. An `end` of 105 gives 11, so the limit stays past `from`.
qint32 Typesetter::limitOf(const Paragraph& paragraph, qint32 from, qsizetype end) {
    const qint32 limit = paragraph.shaped->mandatoryBreakAfter(from);
    if (end > paragraph.start && end - paragraph.start < limit) {
        return std::max(from + 1, qint32(end - paragraph.start));
    }
    return limit;
}

std::optional<double> Typesetter::restOfPieceFitting(const Paragraph& paragraph, qsizetype start,
                                                     double width, double offset, qsizetype end,
                                                     bool trailingSpaceCounts) const {
    if (!paragraph.continues || (end >= 0 && end <= paragraph.end)) {
        return std::nullopt;
    }
    const ShapedParagraph& shaped = *paragraph.shaped;
    const qint32 from = qint32(start - paragraph.start);
    if (shaped.mandatoryBreakAfter(from) < shaped.length()) {
        return std::nullopt;
    }
    const qint32 content =
        trailingSpaceCounts ? shaped.length() : shaped.contentEnd(from, shaped.length());
    if (measure(paragraph, from, content, offset) > width + kFitTolerance) {
        return std::nullopt;
    }
    // For a line break, trailing white space is left out of the test but counts here, since the
    // next piece starts after it. With width 100, letters taking 98 and spaces 5, the rest fits
    // and 103 is returned, leaving -3 for the next piece.
    return measure(paragraph, from, shaped.length(), offset);
}

qsizetype Typesetter::suggestLineBreak(qsizetype start, double width, double offset,
                                       qsizetype end) const {
    return breakAcrossPieces(start, width, offset, end, false, &Typesetter::lineBreakIn);
}

qsizetype Typesetter::breakAcrossPieces(qsizetype start, double width, double offset, qsizetype end,
                                        bool trailingSpaceCounts, PieceBreak inPiece) const {
    if (start < 0 || start >= string_.length()) {
        return 0;
    }
    // The whole rest of a piece cut from a longer paragraph fits: the line runs on into the
    // next piece, and ends at the cut (a break opportunity) when nothing of that piece fits.
    qsizetype at = start;
    for (;;) {
        const Paragraph& paragraph = this->paragraph(paragraphIndexAt(at));
        if (const auto rest =
                restOfPieceFitting(paragraph, at, width, offset, end, trailingSpaceCounts)) {
            at = paragraph.end;
            // The width shrinks by what the offset grows, so the line's right edge stays put and
            // tabs in the next piece start from the true pen position.
            width -= *rest;
            offset += *rest;
            continue;
        }
        const Fit fit = (this->*inPiece)(paragraph, at, width, offset, end);
        // A forced break counts only in the piece the line starts in, where it gives the line at
        // least one cluster. In a later piece it is dropped: with `start` 0 and a cut at 32768,
        // the answer is 32768.
        return at == start || fit.opportunity ? at - start + fit.length : at - start;
    }
}

Typesetter::Fit Typesetter::lineBreakIn(const Paragraph& paragraph, qsizetype start, double width,
                                        double offset, qsizetype end) const {
    const ShapedParagraph& shaped = *paragraph.shaped;
    const qint32 from = qint32(start - paragraph.start);
    const qint32 limit = limitOf(paragraph, from, end);
    const auto fits = [&](qint32 end, bool withHyphen) {
        // Trailing white space may hang past the width. The hyphen counts only when nothing was
        // trimmed: text of 95 with a hyphen of 6 fits a width of 100 by itself but fails with the
        // hyphen.
        const qint32 content = shaped.contentEnd(from, end);
        double used = measure(paragraph, from, content, offset);
        if (withHyphen && content == end && end > from &&
            shaped.has(end - 1, ShapedParagraph::SoftHyphen)) {
            used += shaped.items()[size_t(shaped.itemAt(end - 1))].hyphenAdvance;
        }
        return used <= width + kFitTolerance;
    };
    // Where the text is cut short, its cut is a break opportunity as a paragraph end is.
    const bool cut = limit < shaped.mandatoryBreakAfter(from);
    if (cut && fits(limit, false) && fits(limit, true)) {
        return {qsizetype(limit - from), true};
    }
    const auto& breaks = shaped.breaks();
    const auto first = std::upper_bound(
        breaks.begin(), breaks.end(), from,
        [](qint32 position, const ShapedParagraph::Break& b) { return position < b.position; });
    // With breaks at 4, 9 and 15 and a limit of 9, a cut leaves 4, since 9 has just been tried and
    // failed; a hard break at 9 leaves both 4 and 9.
    const auto last = cut ? std::lower_bound(first, breaks.end(), limit,
                                             [](const ShapedParagraph::Break& b, qint32 position) {
                                                 return b.position < position;
                                             })
                          : std::upper_bound(first, breaks.end(), limit,
                                             [](qint32 position, const ShapedParagraph::Break& b) {
                                                 return position < b.position;
                                             });
    // Fitting only grows harder as the break moves on, so the last fitting one is found by
    // bisection; a hyphen can only make a candidate fail, so step back past those.
    auto found = std::partition_point(
        first, last, [&](const ShapedParagraph::Break& b) { return fits(b.position, false); });
    while (found != first && !fits((found - 1)->position, true)) {
        --found;
    }
    if (found == first) {
        // A cluster break right after a soft hyphen would show a hyphen that does not fit.
        qint32 clusterEnd =
            from + qint32(clusterBreakIn(paragraph, start, width, offset, end).length);
        // The first cluster is taken even when it is too wide, so that a caller setting line after
        // line moves forward.
        const qint32 firstCluster = std::min(shaped.nextClusterBoundary(from), limit);
        while (clusterEnd > firstCluster && !fits(clusterEnd, true)) {
            clusterEnd = shaped.clusterStartAtOrBefore(clusterEnd - 1);
        }
        return {qsizetype(std::max(clusterEnd, firstCluster) - from), false};
    }
    return {qsizetype((found - 1)->position - from), true};
}

qsizetype Typesetter::suggestClusterBreak(qsizetype start, double width, double offset,
                                          qsizetype end) const {
    return breakAcrossPieces(start, width, offset, end, true, &Typesetter::clusterBreakIn);
}

Typesetter::Fit Typesetter::clusterBreakIn(const Paragraph& paragraph, qsizetype start,
                                           double width, double offset, qsizetype end) const {
    const ShapedParagraph& shaped = *paragraph.shaped;
    const qint32 from = qint32(start - paragraph.start);
    const qint32 limit = limitOf(paragraph, from, end);
    // The widest end that fits, then back to a cluster boundary.
    qint32 low = from;
    qint32 high = limit;
    while (low < high) {
        // Rounded up so that the search ends: with low 3 and high 4 the middle is 4, where
        // rounding down would give 3 again and again.
        const qint32 middle = low + (high - low + 1) / 2;
        if (measure(paragraph, from, middle, offset) <= width + kFitTolerance) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // With clusters starting at 0, 2 and 5, a widest end of 4 goes back to 2. An end of 1 goes
    // back to 0, and the step below then takes the first cluster, unfitted.
    qint32 result = low < limit ? shaped.clusterStartAtOrBefore(low) : limit;
    // At least one cluster, fitting or not; `opportunity` tells whether it fitted.
    const bool fitted = result > from;
    if (result <= from) {
        result = std::min(shaped.nextClusterBoundary(from), limit);
    }
    return {qsizetype(result - from), fitted};
}

qsizetype Typesetter::shapeParagraphAt(qsizetype index) const {
    if (index < 0 || index >= string_.length()) {
        return string_.length();
    }
    const size_t at = size_t(paragraphIndexAt(index));
    // False leaves a released paragraph alone, so a thread shaping ahead that falls behind does
    // not bring back what the caller let go.
    shape(at, false);
    // Read without the lock, which works because no code writes an end after the constructor.
    return paragraphs_[at].end;
}

qsizetype Typesetter::paragraphEndAt(qsizetype index) const {
    if (index < 0 || index >= string_.length()) {
        return string_.length();
    }
    return paragraphs_[size_t(paragraphIndexAt(index))].end;
}

void Typesetter::releaseParagraphsBefore(qsizetype index) const {
    const std::lock_guard lock(mutex_);
    // The mark only moves forward, so a repeated call visits just the paragraphs newly passed.
    // With ends at 3, 5 and 9, index 5 releases the first two.
    for (; released_ < paragraphs_.size() && paragraphs_[released_].end <= index; ++released_) {
        paragraphs_[released_].shaped.reset();
    }
}

std::shared_ptr<const TextLine> Typesetter::createLine(TextRange range, double offset) const {
    // In a string of 10, location 4 gets length 6. Location 12 gets -2, which the clipping below
    // turns into an empty range and so a null line.
    if (range.length == 0) {
        range.length = string_.length() - range.location;
    }
    range = range.intersected(TextRange{0, string_.length()});
    if (range.isEmpty()) {
        return nullptr;
    }
    std::vector<TextLine::Segment> segments;
    // Makes one segment per piece, in that piece's own indices: with pieces 0 to 10 and 10 to 20,
    // the range from 7 to 14 gives 7 to 10 of the first and 0 to 4 of the second.
    for (qsizetype index = paragraphIndexAt(range.location);
         size_t(index) < paragraphs_.size() && starts_[size_t(index)] < range.end(); ++index) {
        const Paragraph& paragraph = this->paragraph(index);
        const qsizetype start = std::max(range.location, paragraph.start);
        const qsizetype end = std::min(range.end(), paragraph.end);
        segments.push_back(TextLine::Segment{paragraph.shaped, paragraph.style, paragraph.start,
                                             qint32(start - paragraph.start),
                                             qint32(end - paragraph.start)});
    }
    return std::shared_ptr<const TextLine>(
        new TextLine(string_, std::move(segments), range, offset));
}

} // namespace platform
