#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXCoreTextLayoutFrameState.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSAttributedStringKXCoreText.h"
#include "platform/core/Operation.h"
#include "platform/text/Hyphenator.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

using platform::AttributedString;
using platform::ParagraphAlignment;
using platform::ParagraphStyle;
using platform::TextLine;
using platform::TextRange;

namespace {

// Hyphenation follows American English rules whatever the book's language.
const QString kHyphenationLocale = QStringLiteral("en_US");

constexpr QChar kNewline = QLatin1Char('\n');
constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kLineSeparator = QChar(0x2028);
// Room a newline is given in its block's box although it draws nothing.
constexpr double kNewlineBoxAllowance = 3.334;
// Synthetic leading is dropped when it would be larger than this.
constexpr float kMaxSyntheticLeading = 20;

// Punctuation that may not begin a line: a line that would push it to the next line takes it
// instead ("[，。、：！？）]").
bool isLineEndPunctuation(QChar c) {
    switch (c.unicode()) {
    case 0xFF0C: // ，
    case 0x3002: // 。
    case 0x3001: // 、
    case 0xFF1A: // ：
    case 0xFF01: // ！
    case 0xFF1F: // ？
    case 0xFF09: // ）
        return true;
    default:
        return false;
    }
}

// The punctuation a squeezed line tightens ("[，。、：；！？]").
bool isSqueezablePunctuation(QChar c) {
    switch (c.unicode()) {
    case 0xFF0C:
    case 0x3002:
    case 0x3001:
    case 0xFF1A:
    case 0xFF1B: // ；
    case 0xFF01:
    case 0xFF1F:
        return true;
    default:
        return false;
    }
}

// Closing marks that must stay with the punctuation before them.
bool isClosingMark(QChar c) {
    switch (c.unicode()) {
    case 0x201D: // ”
    case 0xFF09: // ）
    case 0x3011: // 】
    case 0x300B: // 》
    case 0x2019: // ’
    case 0xFF1F: // ？
    case 0x300F: // 』
    case 0x300D: // 」
    case 0x3015: // 〕
    case 0x3009: // 〉
    case 0xFF3D: // ］
    case 0xFF0C: // ，
    case 0x3002: // 。
    case 0x0022: // "
        return true;
    default:
        return false;
    }
}

bool isClosingQuote(QChar c) {
    return c.unicode() == 0x201D || c.unicode() == 0x2019;
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiAlphanumeric(QChar c) {
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= u'0' && u <= u'9');
}

// The hyphenation points of words, for every thread that lays out chapters. In shards, each
// with its own lock, so that those threads seldom wait for one another; a shard that fills up
// starts again.
class SharedHyphenationPoints {
public:
    static SharedHyphenationPoints& shared() {
        static SharedHyphenationPoints points;
        return points;
    }

    std::optional<std::vector<qsizetype>> find(const QString& word) {
        Shard& shard = shardOf(word);
        const std::lock_guard lock(shard.mutex);
        const auto found = shard.points.constFind(word);
        if (found == shard.points.constEnd()) {
            return std::nullopt;
        }
        return found.value();
    }

    std::vector<qsizetype> pointsOf(const QString& word) {
        if (auto known = find(word)) {
            return std::move(*known);
        }
        std::vector<qsizetype> points =
            platform::Hyphenator::hyphenationPoints(word, kHyphenationLocale);
        Shard& shard = shardOf(word);
        const std::lock_guard lock(shard.mutex);
        if (shard.points.size() >= kWordsPerShard) {
            shard.points.clear();
        }
        shard.points.insert(word, points);
        return points;
    }

private:
    static constexpr size_t kShards = 32;
    static constexpr qsizetype kWordsPerShard = 2000;
    struct Shard {
        std::mutex mutex;
        QHash<QString, std::vector<qsizetype>> points;
    };
    Shard& shardOf(const QString& word) { return shards_[qHash(word) % kShards]; }
    std::array<Shard, kShards> shards_;
};

// The maximal runs of squeezable punctuation in text[start, end), as (start, end) pairs.
std::vector<std::pair<qsizetype, qsizetype>> squeezableRuns(const QString& text, qsizetype start,
                                                            qsizetype end) {
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = start; i < end; ++i) {
        if (!isSqueezablePunctuation(text.at(i))) {
            continue;
        }
        qsizetype j = i + 1;
        while (j < end && isSqueezablePunctuation(text.at(j))) {
            ++j;
        }
        runs.emplace_back(i, j);
        i = j - 1;
    }
    return runs;
}

const ParagraphStyle& plainStyle() {
    static const ParagraphStyle style;
    return style;
}

std::shared_ptr<const ParagraphStyle> paragraphStyleAt(const AttributedString& string,
                                                       qsizetype index) {
    if (const auto* value = string.attribute(platform::TextAttributeName::paragraphStyle, index)) {
        return value->paragraphStyle();
    }
    return nullptr;
}

std::shared_ptr<KXTextAttachment> attachmentAt(const AttributedString& string, qsizetype index) {
    if (const auto* value = string.attribute(platform::TextAttributeName::attachment, index)) {
        return std::dynamic_pointer_cast<KXTextAttachment>(value->attachment());
    }
    return nullptr;
}

// The point size of the font at a character; the typesetter's default without one.
double fontSizeAt(const AttributedString& string, qsizetype index) {
    if (const auto* value = string.attribute(platform::TextAttributeName::font, index)) {
        if (const auto* font = value->font(); font != nullptr && font->isValid()) {
            return font->pointSize();
        }
    }
    return 12;
}

bool isListMarkerAt(const AttributedString& string, qsizetype index) {
    const auto* value = string.attribute(NSAttributedStringKXCoreText::kFieldKey, index);
    const auto* field = value != nullptr ? value->text() : nullptr;
    return field != nullptr && *field == NSAttributedStringKXCoreText::kListPrefixField;
}

bool boolAttributeAt(const AttributedString& string, const QString& key, qsizetype index) {
    const auto* value = string.attribute(key, index);
    return value != nullptr && value->toBool();
}

} // namespace

KXCoreTextLayoutFrame::KXCoreTextLayoutFrame(const QRectF& frame, AttributedString string,
                                             KXLineMarginScale scale)
    : frame_(frame)
    , attributedStringFragment_(std::move(string))
    , mScale_(scale) {}

KXCoreTextLayoutFrame::~KXCoreTextLayoutFrame() = default;

std::shared_ptr<KXCoreTextLayoutFrame>
KXCoreTextLayoutFrame::initWithFrame(const QRectF& frame, const KXCoreTextLayouter& layouter,
                                     TextRange range, KXLineMarginScale lineMarginScale) {
    auto framesetter = layouter.framesetter();
    AttributedString string = layouter.attributedString().mutableCopy();
    const qsizetype length = string.length();
    if (!framesetter || range.location < 0 || range.location >= length) {
        return nullptr;
    }
    if (range.length <= 0 || range.end() > length) {
        range.length = length - range.location;
    }
    std::shared_ptr<KXCoreTextLayoutFrame> result(
        new KXCoreTextLayoutFrame(frame, std::move(string), lineMarginScale));
    result->framesetter_ = std::move(framesetter);
    result->requestedStringRange_ = range;
    return result;
}

std::shared_ptr<KXCoreTextLayoutFrame>
KXCoreTextLayoutFrame::initWithFrame(const QRectF& frame, const KXCoreTextLayouter& layouter,
                                     KXLineMarginScale lineMarginScale) {
    return initWithFrame(frame, layouter, TextRange{0, 0}, lineMarginScale);
}

std::shared_ptr<KXCoreTextLayoutFrame>
KXCoreTextLayoutFrame::initWithFrame(const QRectF& frame, const AttributedString& attributedStr,
                                     KXLineMarginScale lineMarginScale) {
    if (attributedStr.isEmpty()) {
        return nullptr;
    }
    std::shared_ptr<KXCoreTextLayoutFrame> result(
        new KXCoreTextLayoutFrame(frame, attributedStr, lineMarginScale));
    result->requestedStringRange_ = TextRange{0, attributedStr.length()};
    result->shouldClearTextBlocksFrame_ = true;
    return result;
}

std::shared_ptr<KXCoreTextLayoutFrame>
KXCoreTextLayoutFrame::initWithFrame(const QRectF& frame,
                                     std::shared_ptr<const platform::Typesetter> typesetter,
                                     TextRange range, KXLineMarginScale lineMarginScale) {
    if (!typesetter) {
        return nullptr;
    }
    const AttributedString& string = typesetter->string();
    range = range.intersected(TextRange{0, string.length()});
    if (range.isEmpty()) {
        return nullptr;
    }
    std::shared_ptr<KXCoreTextLayoutFrame> result(
        new KXCoreTextLayoutFrame(frame, string, lineMarginScale));
    result->sharedTypesetter_ = std::move(typesetter);
    result->requestedStringRange_ = range;
    result->windowStart_ = range.location;
    result->windowEnd_ = range.end();
    result->shouldClearTextBlocksFrame_ = true;
    return result;
}

const KXCoreTextLayoutFrame::LineList& KXCoreTextLayoutFrame::lines() {
    if (!didLayOut_) {
        _buildLines();
    }
    return lines_;
}

TextRange KXCoreTextLayoutFrame::visibleStringRange() {
    if (!didLayOut_ && stringRange_.isEmpty() && !attributedStringFragment_.isEmpty()) {
        _buildLines();
    }
    return stringRange_;
}

QRectF KXCoreTextLayoutFrame::frame() {
    if (frame_.height() == kOpenHeight && lines_.empty() && !didLayOut_) {
        _buildLines();
    }
    return lines_.empty() ? QRectF() : frame_;
}

QString KXCoreTextLayoutFrame::description() {
    QStringList parts;
    for (const auto& line : lines()) {
        parts.append(QStringLiteral("    ") + line->description());
    }
    return QStringLiteral("(\n") + parts.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

const std::vector<TextRange>& KXCoreTextLayoutFrame::paragraphRanges() const {
    if (!paragraphRanges_) {
        std::vector<TextRange> ranges;
        const QString& text = attributedStringFragment_.string();
        const qsizetype end = windowEnd();
        qsizetype start = windowStart_;
        for (qsizetype i = start; i < end; ++i) {
            if (text.at(i) == kNewline) {
                ranges.push_back(TextRange{start, i - start + 1});
                start = i + 1;
            }
        }
        // The last piece (empty when the text ends with a newline) reaches one past the end.
        if (start < end) {
            ranges.push_back(TextRange{start, end - start + 1});
        }
        paragraphRanges_ = std::move(ranges);
    }
    return *paragraphRanges_;
}

qint64 KXCoreTextLayoutFrame::checkHyphnation(const QString& word, const QString& moreStr) {
    if (std::none_of(word.begin(), word.end(), isAsciiAlphanumeric)) {
        return 0;
    }
    // Justified text asks about nearly every line's overflowing word and words repeat a lot,
    // so each thread remembers its recent answers (they depend on the word alone).
    constexpr qsizetype kRememberedWords = 20000;
    thread_local QHash<QString, std::vector<qsizetype>> remembered;
    auto known = remembered.constFind(word);
    if (known == remembered.constEnd()) {
        if (remembered.size() >= kRememberedWords) {
            remembered.clear();
        }
        known = remembered.insert(word, SharedHyphenationPoints::shared().pointsOf(word));
    }
    const std::vector<qsizetype>& points = known.value();
    if (points.empty()) {
        return 0;
    }
    // The word in pieces, each but the last ending with a soft hyphen that stands for the drawn
    // hyphen: the letters of the pieces that fit, with their hyphen, less one.
    qint64 count = 0;
    qsizetype pieceStart = 0;
    for (const qsizetype point : points) {
        const qint64 pieceLength = point - pieceStart + 1;
        if (count + pieceLength > moreStr.size()) {
            break;
        }
        count += pieceLength - 1;
        pieceStart = point;
    }
    return count - 1;
}

qsizetype KXCoreTextLayoutFrame::hyphenatedCutInWord(const QString& text, qsizetype lineStart,
                                                     qsizetype length, qsizetype end) {
    const qsizetype textEnd = std::min(end, text.size());
    const qsizetype cut = lineStart + length;
    if (length < 2 || cut >= textEnd || !isAsciiLetter(text.at(cut - 1)) ||
        !isAsciiLetter(text.at(cut))) {
        return 0;
    }
    qsizetype wordStart = cut - 1;
    while (wordStart > lineStart && isAsciiLetter(text.at(wordStart - 1))) {
        --wordStart;
    }
    qsizetype wordEnd = cut;
    while (wordEnd < textEnd && isAsciiLetter(text.at(wordEnd))) {
        ++wordEnd;
    }
    // The letters that fit are the room: a piece moves up with its hyphen in place of a letter.
    const qint64 letters = checkHyphnation(text.mid(wordStart, wordEnd - wordStart),
                                           text.mid(wordStart, cut - wordStart));
    return letters >= 1 ? (wordStart - lineStart) + letters + 1 : 0;
}

KXCoreTextLayoutFrame::TextBlockRef
KXCoreTextLayoutFrame::privateCopyOf(const TextBlockRef& block) {
    if (!block) {
        return nullptr;
    }
    if (const auto found = blockCopies_.find(block.get()); found != blockCopies_.end()) {
        return found->second;
    }
    TextBlockRef copy = block->copy();
    blockCopies_.emplace(block.get(), copy);
    copy->setParentBlock(privateCopyOf(block->parentBlock()));
    return copy;
}

KXCoreTextLayoutFrame::TextBlockList KXCoreTextLayoutFrame::textBlocksAtIndex(qsizetype index) {
    TextBlockList blocks;
    const auto* value = attributedStringFragment_.attribute(KXHTMLElement::kTextBlocksKey, index);
    if (value == nullptr || value->objects() == nullptr) {
        return blocks;
    }
    blocks = platform::sharedObjectsOf<KXTextBlock>(*value->objects());
    // Blocks are shared by every page string of a chapter; each frame lays out (and draws) its
    // own copies, so frames never see each other's boxes, on any thread, and laying a page out
    // again starts from clean blocks.
    for (auto& block : blocks) {
        block = privateCopyOf(block);
    }
    return blocks;
}

void KXCoreTextLayoutFrame::_buildLines() {
    didLayOut_ = true;
    if (frame_.width() > 0) {
        _buildLinesWithTypesetter();
    }
}

void KXCoreTextLayoutFrame::_buildLinesWithTypesetter() {
    if (sharedTypesetter_) {
        layoutWithTypesetter(*sharedTypesetter_);
    } else if (framesetter_) {
        layoutWithTypesetter(*framesetter_->typesetter());
    } else {
        const platform::Typesetter typesetter(attributedStringFragment_);
        layoutWithTypesetter(typesetter);
    }
}

// The picture is laid out at the top like any line; its lines (blank ones around it included)
// go down by half the room left under them. A page with any other text stays as it is.
double KXCoreTextLayoutFrame::centreLonePicture(double pageBottom) {
    const QString& text = attributedStringFragment_.string();
    bool hasPicture = false;
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    for (const auto& line : lines_) {
        const TextRange range = line->stringRange();
        for (qsizetype i = range.location; i < range.end() && i < text.size(); ++i) {
            if (text.at(i) == QChar::ObjectReplacementCharacter) {
                const auto attachment = attachmentAt(attributedStringFragment_, i);
                if (!attachment || !attachment->isCentredOnPage()) {
                    return 0;
                }
                hasPicture = true;
            } else if (!text.at(i).isSpace()) {
                return 0;
            }
        }
        const QRectF box = line->frame();
        top = std::min(top, box.top());
        bottom = std::max(bottom, box.bottom());
    }
    const double shift = std::floor((frame_.top() + pageBottom - top - bottom) / 2);
    if (!hasPicture || shift <= 0) {
        return 0;
    }
    for (const auto& line : lines_) {
        line->setBaselineOrigin(line->baselineOrigin() + QPointF(0, shift));
    }
    return shift;
}

void KXCoreTextLayoutFrame::layoutWithTypesetter(const platform::Typesetter& typesetter) {
    const AttributedString& string = attributedStringFragment_;
    const QString& text = string.string();
    // Where the text ends for this frame (a range frame's range end).
    const qsizetype textLength = windowEnd();
    // A range frame asks the typesetter to end lines there; other frames lay out their string.
    const qsizetype typesetterEnd = sharedTypesetter_ ? textLength : -1;
    const std::vector<TextRange>& paragraphs = paragraphRanges();
    const TextRange requested = requestedStringRange_;
    const qsizetype requestedEnd = requested.end();
    const bool keeping = isKeepingMode();
    const double frameBottom = frame_.y() + frame_.height();

    LayoutState state;
    state.typesetter = &typesetter;
    state.lineOrigin = frame_.topLeft();
    state.paragraphRange = paragraphs.empty() ? TextRange{} : paragraphs.front();
    lines_.clear();
    stringRange_ = TextRange{};
    tableMaxY_ = 0;
    spanningCells_.clear();

    qsizetype lineStart = requested.location;
    qsizetype tabScanParagraph = -1;
    bool paragraphHasTab = false;
    bool cancelled = false;
    bool overflowed = false;
    while (lineStart < requestedEnd) {
        // 1. Paragraph and table.
        while (lineStart >= state.paragraphRange.end() &&
               state.paragraphIndex + 1 < paragraphs.size()) {
            state.paragraphRange = paragraphs[++state.paragraphIndex];
        }
        const TableStep tableStep = collectTableParagraph(state, lineStart);
        if (tableStep == TableStep::EndLayout) {
            overflowed = true;
            break;
        }
        if (tableStep == TableStep::Consumed) {
            continue;
        }
        const TextRange paragraph = state.paragraphRange;

        // 2. Page breaks at the first character of a paragraph.
        if (lineStart == paragraph.location) {
            if (state.pageBreakAfter) {
                break;
            }
            state.pageBreakAfter =
                string.attribute(KXHTMLElement::kPageBreakAfterKey, lineStart) != nullptr;
            const auto* breakBefore = string.attribute(kKXPageBreakBefore, lineStart);
            const bool hasBreakBefore = breakBefore != nullptr && breakBefore->toBool();
            // The extent of the break's run is wanted only where there is a break: measuring
            // the run without one would walk every run to the chapter's end, once a paragraph.
            TextRange breakRun;
            if (hasBreakBefore) {
                string.attribute(kKXPageBreakBefore, lineStart, &breakRun,
                                 TextRange{lineStart, textLength - lineStart});
            }
            if (hasBreakBefore && !state.paragraphHasPageBreakBefore) {
                state.pageBreakBeforeStart = paragraph.location - windowStart_;
            } else if (!hasBreakBefore) {
                state.pageBreakBeforeStart = 0;
            }
            state.paragraphHasPageBreakBefore = hasBreakBefore;
            state.pageBreakBeforeLength = breakRun.length;
        }

        // 3. Line start position, indents and spacing.
        std::shared_ptr<const ParagraphStyle> styleRef = paragraphStyleAt(string, lineStart);
        state.lineOrigin.setX(frame_.x());
        resolveLineTextBlocks(state, lineStart);
        const TextBlockRef block = state.currentBlock;
        {
            const ParagraphStyle& style = styleRef ? *styleRef : plainStyle();
            bool paragraphStart = lineStart == paragraph.location;
            // A list item's marker always opens its own paragraph: flowed on from the item
            // before, it would start at the head indent, past its own tab stops.
            const bool startsListItem = paragraphStart && isListMarkerAt(string, lineStart);
            if (block && block == state.previousTextBlock && style.headIndent > 0 &&
                !startsListItem) {
                const ParagraphStyle& previous =
                    state.previousStyle ? *state.previousStyle : plainStyle();
                paragraphStart =
                    paragraphStart && (style.firstLineHeadIndent != previous.firstLineHeadIndent ||
                                       style.headIndent != previous.headIndent);
            }
            state.spacingBefore = 0;
            if (paragraphStart) {
                state.indent = style.firstLineHeadIndent;
                state.spacingBefore = style.paragraphSpacingBefore;
                if (block && block->hasSetOrigin() && !block->hasAnySubFrame()) {
                    state.spacingBefore = 0;
                }
            } else {
                state.indent = style.headIndent;
            }
            // A page that starts inside a paragraph drops its first-line indent; its line sits
            // where the paragraph's other lines do (a list item's text, not its marker).
            if (boolAttributeAt(string, kKXStartWithPageBreak, lineStart) ||
                (lineStart == requested.location && ignorePageStartOffset_)) {
                state.spacingBefore = 0;
                state.indent = std::max(0.0, style.headIndent);
            }
            if (boolAttributeAt(string, KXHTMLElement::kBlockElementClearTypeKey, lineStart) &&
                !floatBlocks_.empty()) {
                clearFloatBlocks(state);
            }
            placeLineBesideBlocksAndFloats(state, lineStart);

            // 4. Line break.
            // Tab stops are measured from the paragraph's edge, not from where this line
            // starts, so that a list item's text stop lines up with its wrapped lines.
            if (paragraph.location != tabScanParagraph) {
                tabScanParagraph = paragraph.location;
                paragraphHasTab =
                    QStringView(text)
                        .mid(paragraph.location,
                             std::min(paragraph.end(), textLength) - paragraph.location)
                        .contains(kTab);
            }
            // A marker whose stops lie left of the text edge (a list whose padding went into
            // its box) hangs into the room left of the line, as a list marker outside its
            // item does; the item's text still starts at the edge.
            double hang = 0;
            if (startsListItem && !style.tabStops.empty() && style.tabStops.front().location < 0) {
                hang = std::max(0.0, state.lineOrigin.x() - frame_.x());
            }
            const double tabOffset = paragraphHasTab ? std::max(0.0, state.indent) - hang : 0.0;
            state.availableWidth += hang;
            const qsizetype suggested = typesetter.suggestLineBreak(lineStart, state.availableWidth,
                                                                    tabOffset, typesetterEnd);
            const qsizetype clusters = typesetter.suggestClusterBreak(
                lineStart, state.availableWidth, tabOffset, typesetterEnd);
            qsizetype length = suggested;
            bool squeezed = false;
            bool hyphenated = false;
            if (style.alignment == ParagraphAlignment::Justified && clusters > suggested) {
                const qsizetype q = lineStart + clusters;
                const bool hasQ = q < requestedEnd && q < textLength;
                const bool hasR = q + 1 < requestedEnd && q + 1 < textLength;
                const bool squeezable =
                    hasQ && isLineEndPunctuation(text.at(q)) &&
                    (!hasR || !isClosingMark(text.at(q + 1))) &&
                    std::any_of(text.begin() + lineStart, text.begin() + lineStart + clusters,
                                isSqueezablePunctuation);
                if (squeezable) {
                    length = clusters + 1;
                    squeezed = true;
                } else {
                    const QString overflow = text.mid(lineStart + suggested, clusters - suggested);
                    const qsizetype wordStart = lineStart + suggested;
                    const qsizetype searchLength = std::min<qsizetype>(
                        std::min(paragraph.end() - lineStart - clusters, clusters - 1),
                        textLength - wordStart);
                    qsizetype wordEnd = -1;
                    for (qsizetype i = wordStart; i < wordStart + searchLength; ++i) {
                        if (!isAsciiLetter(text.at(i))) {
                            wordEnd = i;
                            break;
                        }
                    }
                    qint64 hyphenCount = 0;
                    if (wordEnd > wordStart) {
                        hyphenCount =
                            checkHyphnation(text.mid(wordStart, wordEnd - wordStart), overflow);
                    }
                    if (hyphenCount >= 1) {
                        length = suggested + hyphenCount + 1;
                        hyphenated = true;
                    } else {
                        // An apostrophe inside a word ("It’s") is no closing quote: the
                        // line must not break behind it.
                        for (qsizetype i = 0; i < overflow.size(); ++i) {
                            const qsizetype after = wordStart + i + 1;
                            const bool apostrophe = overflow.at(i).unicode() == 0x2019 &&
                                                    after < textLength && text.at(after).isLetter();
                            if (isClosingQuote(overflow.at(i)) && !apostrophe) {
                                length = suggested + i + 1;
                                break;
                            }
                        }
                    }
                }
            }

            // A word wider than the line is cut at a hyphenation point, with its hyphen,
            // rather than after the last letter that fits.
            if (!squeezed && !hyphenated) {
                if (const qsizetype cut = hyphenatedCutInWord(
                        text, lineStart, length, std::min(paragraph.end(), requestedEnd));
                    cut > 0) {
                    length = cut;
                    hyphenated = true;
                }
            }

            // 5. Line end rules.
            bool endsWithPunctuation = false;
            if ((style.alignment == ParagraphAlignment::Right ||
                 style.alignment == ParagraphAlignment::Justified) &&
                !squeezed && !hyphenated && length > 0 && lineStart + length <= textLength) {
                endsWithPunctuation = isLineEndPunctuation(text.at(lineStart + length - 1));
            }
            if (lineStart + length < requestedEnd && lineStart + length < textLength &&
                (length == 0 || text.at(lineStart + length - 1) != kNewline) &&
                text.at(lineStart + length) == kNewline) {
                ++length;
            }
            if (length == 0 || state.availableWidth <= 0) {
                state.availableWidth = state.lastLineWidth;
            }
            length = std::min(length, requestedEnd - lineStart);
            length = std::min(length, textLength - lineStart);
            if (length <= 0) {
                // Nothing can be set from here (a zero-width frame remainder); stop rather
                // than spin on the same index.
                break;
            }
            const TextRange lineRange{lineStart, length};
            TextRange attachmentRun;
            const auto* leadingAttachment = string.attribute(
                platform::TextAttributeName::attachment, lineStart, &attachmentRun, lineRange);
            if (leadingAttachment != nullptr && attachmentRun.length < length && !paragraphStart) {
                const bool endsParagraph = lineRange.end() == paragraph.end();
                const qsizetype styleIndex =
                    lineStart >= 2 && endsParagraph ? lineStart - 2 : lineStart + 1;
                styleRef = paragraphStyleAt(string, styleIndex);
            }
            const ParagraphStyle& lineStyle = styleRef ? *styleRef : plainStyle();
            double nextSpacingAfter = state.previousParagraphSpacingAfter;
            const bool endsParagraph = lineRange.end() == paragraph.end();
            if (endsParagraph) {
                nextSpacingAfter = lineStyle.paragraphSpacing;
            }

            // 6. Making the line.
            std::shared_ptr<const TextLine> line;
            qsizetype lineOffset = 0;
            if (squeezed || endsWithPunctuation) {
                AttributedString copy = string.substring(lineRange);
                if (squeezed) {
                    const auto runs = squeezableRuns(text, lineStart, lineStart + clusters);
                    const double size = fontSizeAt(string, lineStart);
                    const double kern = -(size / double(runs.size() + 1));
                    for (const auto& [from, to] : runs) {
                        copy.addAttribute(platform::TextAttributeName::kern, kern,
                                          TextRange{from - lineStart, to - from});
                    }
                }
                // The half-width kern belongs to the punctuation at the line end, also when
                // a newline was absorbed after it (the newline itself takes no room).
                qsizetype last = length - 1;
                if (last > 0 && text.at(lineStart + last) == kNewline) {
                    --last;
                }
                const double lastSize = fontSizeAt(string, lineStart + last);
                copy.addAttribute(platform::TextAttributeName::kern,
                                  -double(std::floor(float(lastSize * 0.5))), TextRange{last, 1});
                const platform::Typesetter lineTypesetter(std::move(copy));
                line = lineTypesetter.createLine(TextRange{0, length}, tabOffset);
                lineOffset = lineStart;
            } else {
                line = typesetter.createLine(lineRange, tabOffset);
            }
            if (!line) {
                break;
            }
            double ascent = 0;
            double descent = 0;
            double leading = 0;
            const double width = line->typographicBounds(&ascent, &descent, &leading);
            state.lastLineWidth = width;
            const auto attachment = attachmentAt(string, lineStart);
            bool syntheticLeading = false;
            if (attachment) {
                ascent = attachment->ascentForLayout();
                descent = attachment->descentForLayout();
            } else if (leading == 0) {
                const float synthetic = std::ceil(float((ascent + descent) * 0.2));
                leading = synthetic > kMaxSyntheticLeading ? 0 : synthetic;
                syntheticLeading = true;
            }
            if (block) {
                const double contentTop =
                    block->origin().y() + block->padding().top + block->border().top;
                if (!block->hasAnySubFrame() || state.lineOrigin.y() < contentTop) {
                    state.lineOrigin.setY(contentTop);
                }
            }

            // 7. Vertical position (y is the baseline).
            double y = state.lineOrigin.y();
            double height = lineStyle.minimumLineHeight;
            // A CSS line-height number is a multiple of the font size: it gives the line its
            // whole height. Multiplying the loose default height (1.5 × ascent + descent, and
            // the leading on top) by it instead spread lines about five font sizes apart.
            const bool heightFromMultiple =
                lineStyle.lineHeightMultiple > 0 && height <= 0 && !attachment;
            if (heightFromMultiple) {
                height = lineStyle.lineHeightMultiple * fontSizeAt(string, lineStart);
            } else if (height <= 0 && !attachment) {
                height = 1.5 * (ascent + descent);
            }
            if (height <= 0) {
                height = 0;
            }
            if (state.tableEnded) {
                y += leading;
            }
            if (state.hasPreviousLine) {
                if (height == 0) {
                    height = ascent + descent;
                }
                if (paragraphStart) {
                    y += std::max(state.previousParagraphSpacingAfter, state.spacingBefore) *
                         mScale_.paraMarginScale;
                }
                if (syntheticLeading && !heightFromMultiple) {
                    height += leading;
                }
            } else {
                height = height > 0 ? height - descent - leading : ascent - 0.5 * descent;
                y += state.spacingBefore * mScale_.paraMarginScale;
            }
            if (lineStyle.lineHeightMultiple > 0 && !heightFromMultiple) {
                height *= lineStyle.lineHeightMultiple;
            }
            double natural = leading + ascent - descent;
            if (attachment && attachment->verticalAlignment() == KXTextAttachment::Center) {
                natural = attachment->ascentForLayout() + attachment->descentForLayout();
            }
            const double maximum = lineStyle.maximumLineHeight;
            if (maximum > 0 && height > maximum && maximum > natural) {
                height = maximum;
            }
            const double target = natural > height ? 1.1 * natural : height;
            y += natural + mScale_.lineHeightScale * (target - natural);
            // A float moved up beside the line before it (a poem's line number) sets its first
            // line on that line's baseline, not higher up for its smaller type.
            if (block && block == state.besideFloat && !block->hasAnySubFrame()) {
                y = std::max(y, state.lastLineBaseline);
            }

            // 8. Alignment and fit.
            double x = state.lineOrigin.x() - hang;
            if (keeping) {
                switch (lineStyle.alignment) {
                case ParagraphAlignment::Right:
                    x += line->penOffsetForFlush(1.0, state.availableWidth);
                    break;
                case ParagraphAlignment::Center:
                    x += line->penOffsetForFlush(0.5, state.availableWidth);
                    break;
                case ParagraphAlignment::Natural:
                    if (lineStyle.baseWritingDirection == platform::WritingDirection::RightToLeft) {
                        x += line->penOffsetForFlush(1.0, state.availableWidth);
                    }
                    break;
                case ParagraphAlignment::Justified: {
                    double justifyWidth = block || state.wrapsFloats
                                              ? state.availableWidth
                                              : frame_.width() - state.indent;
                    const bool lastOfParagraph = lineRange.end() >= paragraph.end();
                    const bool endsWithSeparator = text.at(lineRange.end() - 1) == kLineSeparator;
                    bool justified = false;
                    if (!lastOfParagraph && !endsWithSeparator && width > 0.6 * justifyWidth) {
                        if (hyphenated) {
                            justifyWidth -= 0.5 * (ascent - descent);
                        }
                        if (squeezed) {
                            justifyWidth = std::max(width, state.availableWidth);
                        }
                        // A line that cannot be justified stays as set: dropping it or
                        // breaking it again would make the page hold other text than
                        // pagination counted.
                        if (auto stretched = line->justifiedLine(1.0, justifyWidth)) {
                            line = std::move(stretched);
                            justified = true;
                        }
                    }
                    // A line left as set (a paragraph's last line) starts where the
                    // paragraph's text starts: at the right edge in right-to-left text.
                    if (!justified &&
                        lineStyle.baseWritingDirection == platform::WritingDirection::RightToLeft) {
                        x += line->penOffsetForFlush(1.0, state.availableWidth);
                    }
                    break;
                }
                case ParagraphAlignment::Left:
                    break;
                }
            }
            double bottom = y + descent;
            if (block && block->floatStyle() == KXTextBlock::FloatNone) {
                bottom += block->padding().bottom + block->border().bottom;
            }
            if (bottom > frameBottom && state.hasPreviousLine) {
                if (!keeping && state.paragraphHasPageBreakBefore &&
                    state.pageBreakBeforeStart != 0 &&
                    lineStart - windowStart_ > state.pageBreakBeforeStart &&
                    lineStart - windowStart_ <=
                        state.pageBreakBeforeStart + state.pageBreakBeforeLength) {
                    state.fittingLength =
                        state.pageBreakBeforeStart - (requested.location - windowStart_);
                }
                overflowed = true;
                break;
            }

            // 9. Placing.
            LineRef layoutLine;
            if (keeping) {
                layoutLine = std::make_shared<KXCoreTextLayoutLine>(line, lineOffset);
                layoutLine->setHasHyphenate(
                    hyphenated || (length > 0 && boolAttributeAt(string, kKXEndWithHyphen,
                                                                 lineStart + length - 1)));
                layoutLine->setIsInFloatBlock(std::any_of(
                    state.lineBlocks.begin(), state.lineBlocks.end(), [](const TextBlockRef& b) {
                        return b->floatStyle() != KXTextBlock::FloatNone;
                    }));
            }
            if (platform::Operation::isCurrentCancelled()) {
                cancelled = true;
                break;
            }
            y = std::round(y);
            if (layoutLine) {
                layoutLine->setBaselineOrigin(QPointF(x, y));
                if (attachment) {
                    // The line was fitted with the attachment's metrics; its frame must say
                    // the same, or a trailing newline's font descent pushes the frame past
                    // the bottom the fit allowed and the line is never drawn.
                    layoutLine->setAscent(ascent);
                    layoutLine->setDescent(descent);
                }
                state.keptLines.push_back(layoutLine);
            }
            state.fittingLength += length;
            const bool hasNewline = text.mid(lineStart, length).contains(kNewline);
            const double boxWidth = width - (hasNewline ? kNewlineBoxAllowance : 0);
            state.lineOrigin.setY(y);
            state.lastLineBottom = y + descent;
            recordPlacedLine(state, QRectF(x, y - (target + descent), boxWidth, target + descent));
            state.lastTextBlock = block;
            if (attachment && attachment->isFullScreen()) {
                state.lineOrigin.setY(frameBottom);
            }
            state.previousParagraphSpacingAfter = nextSpacingAfter;
            state.hasPreviousLine = true;
            state.previousStyle = styleRef;
            state.previousTextBlock = block;
            state.tableEnded = false;
            lineStart += length;
        }
    }

    if (cancelled) {
        lines_.clear();
        stringRange_ = TextRange{};
        return;
    }
    // A range that ends inside a table still shows its last collected row.
    if (!overflowed && !state.pendingRow.empty()) {
        flushPendingTableRow(state);
    }
    if (!shouldClearTextBlocksFrame_) {
        if (TextBlockRef child = state.lastTextBlock) {
            while (TextBlockRef parent = child->parentBlock()) {
                parent->addSubFrame(child->frameOfBlock());
                child = parent;
            }
        }
    } else {
        for (const auto& met : state.allShowupTextBlocks) {
            met->resetBoxFrame();
        }
    }
    if (keeping) {
        lines_ = std::move(state.keptLines);
        if (lines_.empty()) {
            stringRange_ = TextRange{};
            return;
        }
    }
    stringRange_ = TextRange{requested.location, std::min(state.fittingLength, requested.length)};
    double pageBottom = frame_.bottom();
    if (frame_.height() == kOpenHeight) {
        const double padding = state.lastTextBlock ? state.lastTextBlock->padding().bottom : 0.0;
        // A float may reach below the last line placed beside it; its lines are drawn too.
        double lowest = state.lastLineBottom;
        for (const LineRef& line : lines_) {
            lowest = std::max(lowest, line->frame().bottom());
        }
        const double height = std::ceil(float(lowest - frame_.y() + 1.5 + padding));
        frame_.setHeight(std::max(height, tableMaxY_));
        pageBottom = pageHeight_ > 0 ? frame_.top() + pageHeight_ : frame_.top();
    }
    if (keeping) {
        const double shift = centreLonePicture(pageBottom);
        frame_.setHeight(std::max(frame_.height(),
                                  std::min(frame_.height() + shift, pageBottom - frame_.top())));
    }
}
