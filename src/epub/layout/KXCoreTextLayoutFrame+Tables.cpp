// Table rows of a layout frame: cells collected paragraph by paragraph, then set side by side.

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXCoreTextLayoutFrameState.h"
#include "epub/layout/KXTableColumnMeasures.h"
#include "epub/layout/KXTextBlock.h"

#include <algorithm>
#include <numeric>

using platform::TextRange;

namespace {

// Space above every row.
constexpr double kRowSpacing = 6;
constexpr double kMinimumCellInset = KXTableColumnMeasures::kMinimumCellInset;
// Column widths adding up to less than this count as "no widths given".
constexpr double kNoWidths = 0.1;

// A laid-out line of a row, with where its text starts from the row's start.
struct RowLine {
    std::shared_ptr<KXCoreTextLayoutLine> line;
    qsizetype offsetInRow = 0;
};

bool isIdeographic(QChar c) {
    const QChar::Script script = c.script();
    const char16_t u = c.unicode();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

// Whether a cell draws a border of its own (a style and a width on its left side).
bool drawsOwnBorder(const KXTextBlock& block) {
    return block.border().left > 0 && int(block.borderStyle().left) > KXTextBlock::BorderHidden;
}

// Stretches a cell's box down to `bottom`.
void reachRowBottom(KXTextBlock& block, double bottom) {
    const platform::EdgeInsets padding = block.padding();
    const platform::EdgeInsets border = block.border();
    const double edges = padding.top + padding.bottom + border.top + border.bottom;
    block.setRemainHeight(std::max(block.remainHeight(), bottom - block.origin().y() - edges));
}

} // namespace

int KXCoreTextLayoutFrame::rowOf(qsizetype index) const {
    const auto* value = attributedStringFragment_.attribute(kKXTableCellPositionAttribute, index);
    return value != nullptr && value->point() != nullptr ? int(value->point()->x()) : -1;
}

std::vector<KXCoreTextLayoutFrame::CellColumns>
KXCoreTextLayoutFrame::cellColumns(const std::vector<TableCell>& cellsInRow) const {
    std::vector<CellColumns> columns;
    int next = 0;
    for (const TableCell& cell : cellsInRow) {
        int first = next;
        if (const auto* value = attributedStringFragment_.attribute(kKXTableCellPositionAttribute,
                                                                    cell.range.location);
            value != nullptr && value->point() != nullptr) {
            first = std::max(next, int(value->point()->y()));
        }
        int span = 1;
        if (const auto* value = attributedStringFragment_.attribute(kKXTableCellColumnSpanAttribute,
                                                                    cell.range.location);
            value != nullptr) {
            span = std::max(1, int(value->toInteger()));
        }
        columns.push_back(CellColumns{first, span});
        next = first + span;
    }
    return columns;
}

std::vector<double> KXCoreTextLayoutFrame::gridWidths(const std::vector<TableCell>& cellsInRow,
                                                      const std::vector<CellColumns>& columns,
                                                      double frameWidth, bool& wholeTable) const {
    wholeTable = false;
    int count = columns.empty() ? 1 : columns.back().first + columns.back().span;
    std::shared_ptr<const KXTableColumnMeasures> measures;
    if (const auto* value = attributedStringFragment_.attribute(kKXTableColumnMeasuresAttribute,
                                                                cellsInRow.front().range.location);
        value != nullptr && value->objects() != nullptr && !value->objects()->empty()) {
        measures = value->objects()->front().as<KXTableColumnMeasures>();
    }
    if (measures) {
        count = std::max(count, measures->columnCount());
        // One set of widths for the whole table, from what every cell of it asks (the cells'
        // own widths included), so that columns line up from row to row and group to group.
        std::vector<double> widths = measures->widths(count, frameWidth, 0);
        if (!widths.empty()) {
            wholeTable = true;
            return widths;
        }
    }
    // Widths the cells give (a spanning cell gives none to a single column).
    std::vector<double> grid(size_t(count), -1);
    double given = 0;
    int unknown = count;
    for (size_t i = 0; i < cellsInRow.size(); ++i) {
        const double width = cellsInRow[i].block->widthIn(frameWidth);
        if (columns[i].span == 1 && width > 0 && grid[size_t(columns[i].first)] < 0) {
            grid[size_t(columns[i].first)] = width;
            given += width;
            --unknown;
        }
    }
    if (given < kNoWidths) {
        std::fill(grid.begin(), grid.end(), frameWidth / double(count));
        return grid;
    }
    // Columns without a width share what the others leave.
    const double share =
        unknown == 0 ? 0 : (given < frameWidth ? (frameWidth - given) : frameWidth) / unknown;
    double sum = 0;
    for (double& width : grid) {
        if (width < 0) {
            width = share;
        }
        sum += width;
    }
    if (frameWidth > 0 && sum > frameWidth) {
        for (double& width : grid) {
            width *= frameWidth / sum;
        }
    }
    return grid;
}

void KXCoreTextLayoutFrame::widenColumnsForWords(const std::vector<TableCell>& cellsInRow,
                                                 const std::vector<CellColumns>& columns,
                                                 const platform::Typesetter& typesetter,
                                                 double frameWidth,
                                                 std::vector<double>& grid) const {
    // The widest word of each single-column cell, with the cell's inset: a column narrower
    // than that would split the word.
    std::vector<double> needed(grid.size(), 0);
    const QString& text = attributedStringFragment_.string();
    const qsizetype textLength = std::min<qsizetype>(text.size(), windowEnd());
    bool narrow = false;
    for (size_t i = 0; i < cellsInRow.size(); ++i) {
        if (columns[i].span != 1) {
            continue;
        }
        const TableCell& cell = cellsInRow[i];
        const platform::EdgeInsets padding = cell.block->padding();
        const platform::EdgeInsets border = cell.block->border();
        const double inset = std::max(2 * (padding.left + border.left), kMinimumCellInset);
        double widest = 0;
        const qsizetype end = std::min(cell.range.end(), textLength);
        for (qsizetype at = cell.range.location; at < end;) {
            if (text.at(at).isSpace() || isIdeographic(text.at(at))) {
                ++at;
                continue;
            }
            qsizetype wordEnd = at + 1;
            while (wordEnd < end && !text.at(wordEnd).isSpace() &&
                   !isIdeographic(text.at(wordEnd))) {
                ++wordEnd;
            }
            if (wordEnd - at > 1) {
                if (const auto line = typesetter.createLine(TextRange{at, wordEnd - at})) {
                    widest = std::max(widest, line->width());
                }
            }
            at = wordEnd;
        }
        double& column = needed[size_t(columns[i].first)];
        column = std::max(column, widest + inset);
        narrow = narrow || column > grid[size_t(columns[i].first)];
    }
    const double neededSum = std::accumulate(needed.begin(), needed.end(), 0.0);
    if (!narrow || neededSum > frameWidth) {
        return;
    }
    // Wide enough columns give up their room above what they need, in proportion to it.
    double deficit = 0;
    double slack = 0;
    for (size_t c = 0; c < grid.size(); ++c) {
        if (grid[c] < needed[c]) {
            deficit += needed[c] - grid[c];
        } else {
            slack += grid[c] - needed[c];
        }
    }
    if (slack <= 0) {
        return;
    }
    const double taken = std::min(1.0, deficit / slack);
    for (size_t c = 0; c < grid.size(); ++c) {
        grid[c] = grid[c] < needed[c] ? needed[c] : grid[c] - (grid[c] - needed[c]) * taken;
    }
}

KXCoreTextLayoutFrame::TableStep
KXCoreTextLayoutFrame::collectTableParagraph(LayoutState& state, qsizetype& lineStart) {
    const auto* position =
        attributedStringFragment_.attribute(kKXTableCellPositionAttribute, lineStart);
    const QPointF* cell = position != nullptr ? position->point() : nullptr;
    if (cell != nullptr && cell->x() >= 0 && cell->y() >= 0) {
        const TextBlockList blocks = textBlocksAtIndex(lineStart);
        if (!blocks.empty()) {
            const QPoint cellPosition(int(cell->x()), int(cell->y()));
            const TextRange paragraph = state.paragraphRange;
            if (cellPosition.x() != state.previousCellPosition.x()) {
                if (flushPendingTableRow(state)) {
                    return TableStep::EndLayout;
                }
                state.pendingRow.push_back(TableCell{blocks.back(), paragraph});
            } else if (cellPosition.y() != state.previousCellPosition.y()) {
                state.pendingRow.push_back(TableCell{blocks.back(), paragraph});
            } else {
                TextRange& range = state.pendingRow.back().range;
                range.length = paragraph.end() - range.location;
            }
            state.fittingLength += paragraph.end() - lineStart;
            lineStart = paragraph.end();
            state.previousCellPosition = cellPosition;
            const std::vector<TextRange>& paragraphs = paragraphRanges();
            if (lineStart >= paragraphs.back().end()) {
                state.previousCellPosition = QPoint(-1, -1);
                if (flushPendingTableRow(state)) {
                    return TableStep::EndLayout;
                }
            }
            return TableStep::Consumed;
        }
    }
    state.tableEnded = false;
    if (!state.pendingRow.empty()) {
        state.previousCellPosition = QPoint(-1, -1);
        if (flushPendingTableRow(state)) {
            return TableStep::EndLayout;
        }
        state.tableEnded = true;
    }
    return TableStep::NotInTable;
}

bool KXCoreTextLayoutFrame::flushPendingTableRow(LayoutState& state) {
    if (state.pendingRow.empty()) {
        return false;
    }
    const std::vector<TableCell> row = std::move(state.pendingRow);
    state.pendingRow.clear();
    const qsizetype before = state.fittingLength;
    const bool endsLayout =
        buildLinesInTableView_cellsInRow(row, state.keptLines, state.lineOrigin, isKeepingMode(),
                                         *state.typesetter, state.fittingLength);
    if (state.fittingLength == before || !endsLayout) {
        // A placed row is content: the lines after it are no longer the frame's first.
        state.hasPreviousLine = true;
    }
    return endsLayout;
}

bool KXCoreTextLayoutFrame::buildLinesInTableView_cellsInRow(
    const std::vector<TableCell>& cellsInRow, LineList& typesetLines, QPointF& lineOrigin,
    bool preserveLines, const platform::Typesetter& typesetter, qsizetype& fittingLength) {
    const double frameWidth = frame_.width();
    const double frameBottom = frame_.y() + frame_.height();
    const qsizetype requestedEnd = requestedStringRange_.end();
    const qsizetype textLength = windowEnd();
    const qsizetype typesetterEnd = sharedTypesetter_ ? textLength : -1;
    const QString& text = attributedStringFragment_.string();

    // 1. Columns: the cells on the table's grid, their widths in it.
    const std::vector<CellColumns> columns = cellColumns(cellsInRow);
    bool wholeTable = false;
    std::vector<double> grid = gridWidths(cellsInRow, columns, frameWidth, wholeTable);
    if (!wholeTable) {
        widenColumnsForWords(cellsInRow, columns, typesetter, frameWidth, grid);
    }

    // 2. Space above the row, unless its cells draw their own borders, which then meet (the
    // first row keeps it, away from the text above the table).
    const int row = rowOf(cellsInRow.front().range.location);
    const bool bordered =
        std::any_of(cellsInRow.begin(), cellsInRow.end(),
                    [](const TableCell& cell) { return drawsOwnBorder(*cell.block); });
    if (!bordered || row == 0) {
        lineOrigin.setY(lineOrigin.y() + kRowSpacing);
    }

    // 3. Row top.
    const double rowTop = lineOrigin.y();
    qsizetype rowLength = 0;
    for (const auto& cell : cellsInRow) {
        rowLength += cell.range.length;
    }
    std::vector<RowLine> rowLines;
    // Characters of the row, in cell order, before the first line that passes the frame's
    // bottom; -1 while every line fits.
    qsizetype fittingInRow = -1;
    const qsizetype rowStart = cellsInRow.front().range.location;

    // 4. Cells: each one's text below its top border and padding, the row as tall as its
    // tallest cell.
    size_t placedCells = 0;
    double rowBottom = rowTop;
    for (size_t i = 0; i < cellsInRow.size(); ++i) {
        const TableCell& cell = cellsInRow[i];
        if (cell.range.location > requestedEnd) {
            fittingLength -= std::max<qsizetype>(0, cell.range.end() - requestedEnd);
            break;
        }
        const double x =
            frame_.x() + std::accumulate(grid.begin(), grid.begin() + columns[i].first, 0.0);
        const double cellWidth =
            std::accumulate(grid.begin() + columns[i].first,
                            grid.begin() + columns[i].first + columns[i].span, 0.0);
        const platform::EdgeInsets padding = cell.block->padding();
        const platform::EdgeInsets border = cell.block->border();
        const double inset = std::max(2 * (padding.left + border.left), kMinimumCellInset);
        const double lineWidth = cellWidth - inset;
        const double textTop = rowTop + padding.top + border.top;
        double cellHeight = 0;
        const qsizetype cellEnd = std::min(cell.range.end(), textLength);
        for (qsizetype start = cell.range.location; start < cellEnd;) {
            const qsizetype suggested =
                typesetter.suggestLineBreak(start, lineWidth, 0, typesetterEnd);
            if (suggested == 0) {
                ++start;
                continue;
            }
            qsizetype length = std::min(suggested, cellEnd - start);
            // A word wider than the column is cut at a hyphenation point, with its hyphen.
            const qsizetype hyphenatedCut = hyphenatedCutInWord(text, start, length, cellEnd);
            if (hyphenatedCut > 0) {
                length = hyphenatedCut;
            }
            const auto line = typesetter.createLine(TextRange{start, length});
            if (!line) {
                break;
            }
            double ascent = 0;
            double descent = 0;
            double leading = 0;
            line->typographicBounds(&ascent, &descent, &leading);
            // The line box: half the leading above the text and half below, the baseline
            // an ascent below its top.
            const double baseline = textTop + cellHeight + 0.5 * leading + ascent;
            cellHeight += ascent + descent + leading;
            if (textTop + cellHeight > frameBottom && fittingInRow < 0) {
                fittingInRow = start - rowStart;
            }
            if (preserveLines) {
                auto layoutLine = std::make_shared<KXCoreTextLayoutLine>(line);
                layoutLine->setBaselineOrigin(QPointF(x + inset / 2, baseline));
                layoutLine->setHasHyphenate(hyphenatedCut > 0);
                rowLines.push_back(RowLine{std::move(layoutLine), start - rowStart});
            }
            start += length;
        }
        KXTextBlock& block = *cell.block;
        block.setIsTableCell(true);
        block.resetOrigin(QPointF(x, rowTop));
        block.addSubFrame(QRectF(x + inset / 2, textTop, lineWidth, cellHeight));
        // The cell's box spans its grid columns whatever its text's width.
        block.addSubFrame(QRectF(x, textTop, cellWidth, 0));
        rowBottom = std::max(rowBottom, textTop + cellHeight + padding.bottom + border.bottom);
        ++placedCells;
    }
    // The cells of a row are as tall as the row: their borders and backgrounds reach its
    // bottom, whatever their own text's height.
    for (size_t i = 0; i < placedCells; ++i) {
        reachRowBottom(*cellsInRow[i].block, rowBottom);
    }
    // Cells spanning rows reach down to the last row they span.
    for (const SpanningCell& spanning : spanningCells_) {
        if (spanning.firstRow < row && row <= spanning.lastRow) {
            reachRowBottom(*spanning.block, rowBottom);
        }
    }
    for (size_t i = 0; i < placedCells; ++i) {
        if (const auto* value = attributedStringFragment_.attribute(kKXTableCellRowSpanAttribute,
                                                                    cellsInRow[i].range.location);
            value != nullptr && value->toInteger() > 1) {
            spanningCells_.push_back(
                SpanningCell{cellsInRow[i].block, row, row + int(value->toInteger()) - 1});
        }
    }
    const double rowHeight = rowBottom - rowTop;

    // 5. Below the row.
    lineOrigin.setY(rowTop + rowHeight);
    tableMaxY_ = std::max(tableMaxY_, rowTop + rowHeight);

    // 6. Fit.
    const bool overflows = rowTop + rowHeight > frameBottom;
    if (overflows && fittingLength > rowLength) {
        // The row moves whole to the next frame.
        fittingLength -= rowLength;
        return true;
    }
    if (overflows && fittingInRow > 0 && frame_.height() < kOpenHeight) {
        // A row taller than a whole frame is cut between lines: the frame keeps the lines
        // before the first that passes its bottom (in cell order), the next frame goes on
        // from there. A row whose very first line does not fit stays whole, so that every
        // frame makes progress.
        fittingLength -= rowLength - fittingInRow;
        for (const RowLine& line : rowLines) {
            if (line.offsetInRow < fittingInRow) {
                typesetLines.push_back(line.line);
            }
        }
        return true;
    }
    if (preserveLines) {
        for (const RowLine& line : rowLines) {
            typesetLines.push_back(line.line);
        }
    }
    return overflows;
}
