// Table rows of a layout frame: cells collected paragraph by paragraph, then set side by side.

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXCoreTextLayoutFrameState.h"
#include "epub/layout/KXTextBlock.h"

#include <algorithm>

using platform::TextRange;

namespace {

// Space above every row.
constexpr double kRowSpacing = 6;
// Smallest total horizontal inset of a cell's text.
constexpr double kMinimumCellInset = 6;
// Column widths adding up to less than this count as "no widths given".
constexpr double kNoWidths = 0.1;

} // namespace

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

    // 1. Space above the row.
    lineOrigin.setY(lineOrigin.y() + kRowSpacing);

    // 2. Column widths.
    std::vector<double> widths;
    double sum = 0;
    for (const auto& cell : cellsInRow) {
        widths.push_back(cell.block->widthIn(frameWidth));
        sum += widths.back();
    }
    if (frameWidth > 0 && sum > frameWidth) {
        for (double& width : widths) {
            width *= frameWidth / sum;
        }
    }
    if (sum < kNoWidths) {
        std::fill(widths.begin(), widths.end(), frameWidth / double(cellsInRow.size()));
    }

    // 3. Row top and the first column's x.
    double rowTop = lineOrigin.y();
    double x = frame_.x();
    double rowHeight = 0;
    qsizetype rowLength = 0;
    for (const auto& cell : cellsInRow) {
        rowLength += cell.range.length;
    }
    LineList rowLines;

    // 4. Cells.
    for (size_t i = 0; i < cellsInRow.size(); ++i) {
        const TableCell& cell = cellsInRow[i];
        if (cell.range.location > requestedEnd) {
            fittingLength -= std::max<qsizetype>(0, cell.range.end() - requestedEnd);
            break;
        }
        const platform::EdgeInsets padding = cell.block->padding();
        const platform::EdgeInsets border = cell.block->border();
        const double inset = std::max(2 * (padding.left + border.left), kMinimumCellInset);
        const double lineWidth = widths[i] - inset;
        double cellHeight = 0;
        double firstLeading = 0;
        const qsizetype cellEnd = std::min(cell.range.end(), textLength);
        for (qsizetype start = cell.range.location; start < cellEnd;) {
            const qsizetype suggested =
                typesetter.suggestLineBreak(start, lineWidth, 0, typesetterEnd);
            if (suggested == 0) {
                ++start;
                continue;
            }
            const qsizetype length = std::min(suggested, cellEnd - start);
            const auto line = typesetter.createLine(TextRange{start, length});
            if (!line) {
                break;
            }
            double ascent = 0;
            double descent = 0;
            double leading = 0;
            line->typographicBounds(&ascent, &descent, &leading);
            cellHeight += ascent + descent + leading;
            if (firstLeading < 0.1) {
                cellHeight += 0.5 * leading;
                firstLeading = leading;
            }
            if (preserveLines) {
                auto layoutLine = std::make_shared<KXCoreTextLayoutLine>(line);
                layoutLine->setBaselineOrigin(QPointF(x + inset / 2, rowTop + cellHeight));
                rowLines.push_back(std::move(layoutLine));
            }
            start += length;
        }
        cell.block->resetOrigin(QPointF(x, rowTop + firstLeading));
        cell.block->addSubFrame(
            QRectF(x + inset / 2, rowTop + firstLeading, lineWidth, cellHeight));
        x += widths[i];
        rowHeight = std::max(rowHeight, cellHeight);
    }

    // 5. Below the row.
    rowTop += rowHeight;
    lineOrigin.setY(rowTop);
    tableMaxY_ = std::max(tableMaxY_, rowTop);

    // 6. Fit.
    const bool overflows = rowTop > frameBottom;
    if (overflows && fittingLength > rowLength) {
        // The row moves whole to the next frame.
        fittingLength -= rowLength;
        return true;
    }
    // A row that is the frame's first content stays here whole (and ends the frame), as a
    // frame's first line does: cutting it at the overflow would lose the lines past the cut
    // from both frames, and a row whose first line overflows would never make progress.
    if (preserveLines) {
        typesetLines.insert(typesetLines.end(), rowLines.begin(), rowLines.end());
    }
    return overflows;
}
