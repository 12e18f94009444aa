#pragma once
// The layout engine's result of laying out one range of a chapter's styled text inside one
// rectangle: lines cut with the engine's typography rules, CSS block boxes and floats, table
// rows, page breaks, and how many characters fitted. Keeping mode (made from a layouter) keeps
// positioned lines for drawing and queries; measuring mode (made from a string) only counts
// the characters that fit, for pagination.
//
// A frame lays out once, on first need, and is used by one thread at a time.

#include "epub/layout/KXCoreTextLayoutLine.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/text/Shadow.h"
#include "platform/text/TextRange.h"
#include "platform/text/Typesetter.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class KXCoreTextLayouter;
class KXTextAttachment;
class KXTextBlock;
class QPainter;

// The reader's line-margin scale: `lineHeightScale` scales the extra height a line gets above
// its natural height, `paraMarginScale` scales paragraph spacing.
struct KXLineMarginScale {
    double lineHeightScale = 1;
    double paraMarginScale = 1;
};

// Attribute keys of the styled text that only the layout frame and pagination read.
// A number, true when the element has CSS page-break-before.
inline const QString kKXPageBreakBefore = QStringLiteral("KXPageBreakBefore");
// A number, 1 on the first character of a page string that begins inside a paragraph.
inline const QString kKXStartWithPageBreak = QStringLiteral("KXStartWithPageBreak");
// A number, 1 on the last character of a page string that ends inside a word the page's last
// line hyphenated: that line shows its hyphen.
inline const QString kKXEndWithHyphen = QStringLiteral("KXEndWithHyphen");
// A point: x the row, y the column of a table cell (−1, −1 outside tables).
inline const QString kKXTableCellPositionAttribute =
    QStringLiteral("_KXTableCellPositionAttribute");
// A number: the columns a table cell spans, when more than one.
inline const QString kKXTableCellColumnSpanAttribute =
    QStringLiteral("_KXTableCellColumnSpanAttribute");
// A list of one KXTableColumnMeasures over every cell of a table: what its columns' text asks
// and its column count.
// A number: the rows a table cell spans, when more than one.
inline const QString kKXTableCellRowSpanAttribute = QStringLiteral("_KXTableCellRowSpanAttribute");
inline const QString kKXTableColumnMeasuresAttribute =
    QStringLiteral("_KXTableColumnMeasuresAttribute");

class KXCoreTextLayoutFrame {
public:
    // A frame height that means "grow to the text".
    static constexpr double kOpenHeight = 16777215.0;

    using TextBlockRef = std::shared_ptr<KXTextBlock>;
    using TextBlockList = std::vector<TextBlockRef>;
    using LineRef = std::shared_ptr<KXCoreTextLayoutLine>;
    using LineList = std::vector<LineRef>;
    // Called while block backgrounds are drawn with the block, its rectangle and the context;
    // clearing the flag keeps the frame from drawing the block's own background and borders.
    using TextBlockHandler = std::function<void(const TextBlockRef& block, const QRectF& frame,
                                                QPainter* context, bool* drawDefaultBackground)>;

    // One cell of a pending table row: the cell's innermost block and its text range.
    struct TableCell {
        TextBlockRef block;
        platform::TextRange range;
    };
    // A cell's place on its table's grid: its first column and how many it spans.
    struct CellColumns {
        int first = 0;
        int span = 1;
    };

    // Keeping mode over a copy of the layouter's string. A zero length, or one running past
    // the end, lays out the rest of the string. Null when the location is at or past the end
    // or the layouter has no framesetter.
    static std::shared_ptr<KXCoreTextLayoutFrame> initWithFrame(const QRectF& frame,
                                                                const KXCoreTextLayouter& layouter,
                                                                platform::TextRange range,
                                                                KXLineMarginScale lineMarginScale);
    // Keeping mode over the whole string.
    static std::shared_ptr<KXCoreTextLayoutFrame> initWithFrame(const QRectF& frame,
                                                                const KXCoreTextLayouter& layouter,
                                                                KXLineMarginScale lineMarginScale);
    // Measuring mode over the whole string; null for an empty string.
    //
    // In both modes the text blocks of the string are laid out on the frame's own copies
    // (textBlocksAtIndex() answers them), so frames of one chapter may lay out on several
    // threads at once and a page laid out again gives the same result.
    static std::shared_ptr<KXCoreTextLayoutFrame>
    initWithFrame(const QRectF& frame, const platform::AttributedString& attributedStr,
                  KXLineMarginScale lineMarginScale);
    // Measuring mode over `range` of the typesetter's string, laid out exactly as a string of
    // that range alone would be (its start opens a paragraph, its end ends the text), with the
    // typesetter's shaping: pagination makes one typesetter per chapter and a frame per page,
    // so each character is shaped once. Null for an empty range or one outside the string.
    static std::shared_ptr<KXCoreTextLayoutFrame>
    initWithFrame(const QRectF& frame, std::shared_ptr<const platform::Typesetter> typesetter,
                  platform::TextRange range, KXLineMarginScale lineMarginScale);

    ~KXCoreTextLayoutFrame();
    KXCoreTextLayoutFrame(const KXCoreTextLayoutFrame&) = delete;
    KXCoreTextLayoutFrame& operator=(const KXCoreTextLayoutFrame&) = delete;

    // Line building.
    // The laid-out lines, top to bottom (always empty in measuring mode).
    const LineList& lines();
    // The range that fitted.
    platform::TextRange visibleStringRange();
    // The layout rectangle (its height grown to the text for the open height); the zero
    // rectangle when nothing was laid out.
    QRectF frame();
    QString description();

    bool isKeepingMode() const { return framesetter_ != nullptr; }
    const platform::AttributedString& attributedStringFragment() const {
        return attributedStringFragment_;
    }
    // The whole string (of a range frame: the range) split after every "\n"; the last
    // paragraph of a string without a final newline reaches one past the end.
    const std::vector<platform::TextRange>& paragraphRanges() const;
    platform::TextRange requestedStringRange() const { return requestedStringRange_; }
    KXLineMarginScale mScale() const { return mScale_; }
    qint64 tag() const { return tag_; }
    void setTag(qint64 tag) { tag_ = tag; }
    const TextBlockList& floatBlocks() const { return floatBlocks_; }
    void setFloatBlocks(TextBlockList blocks) { floatBlocks_ = std::move(blocks); }
    bool shouldClearTextBlocksFrame() const { return shouldClearTextBlocksFrame_; }
    void setShouldClearTextBlocksFrame(bool on) { shouldClearTextBlocksFrame_ = on; }
    bool ignorePageStartOffset() const { return ignorePageStartOffset_; }
    void setIgnorePageStartOffset(bool on) { ignorePageStartOffset_ = on; }
    // The height of the page an open-height frame is drawn on, where a page that is one picture
    // standing for a whole spine item shows it in the middle; set before the lines are built.
    void setPageHeight(double height) { pageHeight_ = height; }
    const TextBlockHandler& textBlockHandler() const { return textBlockHandler_; }
    void setTextBlockHandler(TextBlockHandler handler) { textBlockHandler_ = std::move(handler); }
    double table_max_Y() const { return tableMaxY_; }
    QRectF firstRowFrame() const { return firstRowFrame_; }
    void setFirstRowFrame(const QRectF& rect) { firstRowFrame_ = rect; }

    // The hyphenation decision for a word overflowing the line end: −1, 0, or one less than
    // the number of the word's letters that fit in `moreStr` together with a hyphen.
    static qint64 checkHyphnation(const QString& word, const QString& moreStr);
    // For a line of `length` characters from `lineStart` that ends inside an English word
    // (a word wider than the line, cut where the line is full): the line's length up to the
    // word's last hyphenation point that fits with its hyphen, or 0 when none does. The word
    // ends by `end` at the latest.
    static qsizetype hyphenatedCutInWord(const QString& text, qsizetype lineStart, qsizetype length,
                                         qsizetype end);

    // Drawing (keeping mode).
    void drawInContext(QPainter* context, bool drawImages);
    void drawBackgroundAndBorderForTextBlock(const KXTextBlock& block, QPainter* context,
                                             const QRectF& frame);
    void drawRowBlocks(const std::vector<TextBlockList>& rowBlocks, QPainter* context, bool atEnd);
    QRectF _frameForTextBlock(const KXTextBlock& block, qsizetype index) const;
    void _setShadowInContext(QPainter* context, const platform::Shadow& shadow) const;
    // Flips the process-wide flag that makes drawing outline frames, lines and runs.
    static void reverseShouldDrawDebugFrame();
    static bool shouldDrawDebugFrame();

    // Queries over the kept lines (they lay out first when needed).
    LineList linesVisibleInRect(const QRectF& rect);
    LineList linesContainedInRect(const QRectF& rect);
    LineRef lineContainingIndex(qsizetype index);
    qsizetype lineIndexForGlyphIndex(qsizetype index);
    QRectF frameOfGlyphAtIndex(qsizetype index);
    std::vector<qsizetype> stringIndices();
    std::optional<LineList> linesInParagraphAtIndex(qsizetype index);
    bool isLineFirstInParagraph(const KXCoreTextLayoutLine& line) const;
    bool isLineLastInParagraph(const KXCoreTextLayoutLine& line) const;
    qsizetype paragraphIndexContainingStringIndex(qsizetype index) const;
    platform::TextRange paragraphRangeContainingStringRange(platform::TextRange range) const;
    const std::vector<std::shared_ptr<KXTextAttachment>>& textAttachments();
    std::vector<std::shared_ptr<KXTextAttachment>>
    textAttachmentsWithPredicate(const std::function<bool(const KXTextAttachment&)>& predicate);

    // Text blocks and floats.
    static bool isAscentOfTextBlock(const TextBlockRef& textBlock, const TextBlockRef& childTB);
    static TextBlockRef outtestTextBlock(const TextBlockRef& textBlock);
    // Positions the line's blocks that have no origin yet; moves `startOrigin` down past the
    // top margins, paddings and borders it enters.
    void caculateBlocksOrigins(const TextBlockList& textBlocks, double previousMargin,
                               QPointF& startOrigin, TextBlockList& allShowupTextBlocks,
                               const TextBlockRef& previousTextBlock);
    // The pending floats a line at `checkLineOriginY` flows beside ("towrap") and those it
    // has passed ("toremove").
    struct FloatSort {
        TextBlockList towrap;
        TextBlockList toremove;
    };
    FloatSort floatBlocksToStartWrap(const TextBlockList& textBlocks, double checkLineOriginY);
    // The free band beside the floats: (left, wrap y, width, 0).
    QRectF getAvialableStartSizeWithFloatBlocks(double needWidth, double lineOriginY,
                                                const TextBlockList& toWrapFloatBlocks);
    double needWidth(qsizetype index, double offset);
    double needWidth(qsizetype index, double offset, const TextBlockRef& toWrapTextBlock);
    // The width a block takes from what it holds: a picture's width, or, for a floated box of
    // text that names no width, its widest paragraph set on one line (at most the frame's).
    double getMinWidthFromChildAttachment(const TextBlockRef& textBlock,
                                          platform::TextRange firstParagraphRange,
                                          const platform::Typesetter* typesetter = nullptr) const;
    bool hasFloatElement(qsizetype index, const TextBlockList& textBlocks) const;
    TextBlockRef uppestFloatTextBlock() const;
    double widthForAutoFloatTextBlock(const TextBlockRef& textBlock) const;

    // Table rows: lays out one row's cells side by side below `lineOrigin` and moves it below
    // the row. True when the row does not fit (the layout ends there).
    bool buildLinesInTableView_cellsInRow(const std::vector<TableCell>& cellsInRow,
                                          LineList& typesetLines, QPointF& lineOrigin,
                                          bool preserveLines,
                                          const platform::Typesetter& typesetter,
                                          qsizetype& fittingLength);

    // The blocks at a character, outermost first: this frame's copies of the string's blocks.
    TextBlockList textBlocksAtIndex(qsizetype index);
    // Table rows: the cells' grid columns, the grid's column widths (the whole table's, from
    // its column measures, `wholeTable` set; else the widths the row's cells give, the rest
    // shared equally, scaled down to the frame), and a row's columns widened so that no word
    // is split when the table's width allows.
    std::vector<CellColumns> cellColumns(const std::vector<TableCell>& cellsInRow) const;
    // The table row of the cell at `index` (-1 outside tables).
    int rowOf(qsizetype index) const;
    std::vector<double> gridWidths(const std::vector<TableCell>& cellsInRow,
                                   const std::vector<CellColumns>& columns, double frameWidth,
                                   bool& wholeTable) const;
    void widenColumnsForWords(const std::vector<TableCell>& cellsInRow,
                              const std::vector<CellColumns>& columns,
                              const platform::Typesetter& typesetter, double frameWidth,
                              std::vector<double>& grid) const;
    // The length of the horizontal rule at `index` drawn from `x`: its block's content width,
    // the rest of the frame without one.
    double horizontalRuleWidth(qsizetype index, double x);

private:
    struct LayoutState;

    KXCoreTextLayoutFrame(const QRectF& frame, platform::AttributedString string,
                          KXLineMarginScale scale);

    void _buildLines();
    void _buildLinesWithTypesetter();
    void _buildLinesWithStandardFramesetter() {}
    void layoutWithTypesetter(const platform::Typesetter& typesetter);
    // Moves a page that shows only a picture standing for a whole spine item to the middle of
    // the page ending at `pageBottom`; how far it moved.
    double centreLonePicture(double pageBottom);
    TextBlockRef privateCopyOf(const TextBlockRef& block);

    // Table paragraphs met by the line loop (in +Tables).
    enum class TableStep { NotInTable, Consumed, EndLayout };
    TableStep collectTableParagraph(LayoutState& state, qsizetype& lineStart);
    // Builds the pending row; true when it does not fit.
    bool flushPendingTableRow(LayoutState& state);
    // Blocks and floats around one line (in +TextBlocks).
    void resolveLineTextBlocks(LayoutState& state, qsizetype lineStart);
    void clearFloatBlocks(LayoutState& state);
    void placeLineBesideBlocksAndFloats(LayoutState& state, qsizetype lineStart);
    void recordPlacedLine(LayoutState& state, const QRectF& lineRect);
    static double lowestBottom(const TextBlockList& blocks);
    void removeFloatBlocks(const TextBlockList& blocks);

    QRectF frame_;
    LineList lines_;
    mutable std::optional<std::vector<platform::TextRange>> paragraphRanges_;
    std::optional<std::vector<std::shared_ptr<KXTextAttachment>>> textAttachments_;
    platform::AttributedString attributedStringFragment_;
    std::shared_ptr<const platform::Framesetter> framesetter_;
    platform::TextRange requestedStringRange_;
    // A measuring frame over a range of a chapter's typesetter: the part of the string it
    // takes as its whole text is [windowStart_, windowEnd()).
    std::shared_ptr<const platform::Typesetter> sharedTypesetter_;
    qsizetype windowStart_ = 0;
    qsizetype windowEnd_ = -1;
    qsizetype windowEnd() const {
        return windowEnd_ < 0 ? attributedStringFragment_.length() : windowEnd_;
    }
    platform::TextRange stringRange_;
    qint64 tag_ = 0;
    TextBlockHandler textBlockHandler_;
    double tableMaxY_ = 0;
    // Cells placed by this layout that span rows below their own, with the rows they span.
    struct SpanningCell {
        TextBlockRef block;
        int firstRow = 0;
        int lastRow = 0;
    };
    std::vector<SpanningCell> spanningCells_;
    QRectF firstRowFrame_;
    KXLineMarginScale mScale_;
    bool shouldClearTextBlocksFrame_ = false;
    bool ignorePageStartOffset_ = false;
    double pageHeight_ = 0;
    TextBlockList floatBlocks_;
    bool didLayOut_ = false;
    // This frame's copy of every shared block it met, by the original.
    std::map<const KXTextBlock*, TextBlockRef> blockCopies_;
};
