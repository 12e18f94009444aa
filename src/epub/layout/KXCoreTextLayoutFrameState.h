#pragma once
// What one run of the layout frame's line loop carries from line to line; shared by the
// frame's line building, block and float, and table-row code.

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include <QtCore/QPoint>

struct KXCoreTextLayoutFrame::LayoutState {
    const platform::Typesetter* typesetter = nullptr;
    QPointF lineOrigin;
    size_t paragraphIndex = 0;
    platform::TextRange paragraphRange;
    bool hasPreviousLine = false;
    std::shared_ptr<const platform::ParagraphStyle> previousStyle;
    TextBlockRef previousTextBlock;
    qsizetype fittingLength = 0;
    double previousParagraphSpacingAfter = 0;
    bool pageBreakAfter = false;
    // The run of paragraphs marked page-break-before that the paragraph in progress belongs to.
    qsizetype pageBreakBeforeStart = 0;
    bool paragraphHasPageBreakBefore = false;
    qsizetype pageBreakBeforeLength = 0;
    double lastLineWidth = 0;
    // The table row being collected, and the last cell position (row, column).
    std::vector<TableCell> pendingRow;
    QPoint previousCellPosition{-1, -1};
    bool tableEnded = false;
    // Every block met, when blocks are reset after the layout.
    TextBlockList allShowupTextBlocks;
    // The floats the current line flows beside.
    TextBlockList wrapFloatBlocks;
    bool floatEnded = false;
    // Bottom of the last placed line and the padding below its innermost block.
    double lastLineBottom = 0;
    // Top, right end and baseline of the last placed line.
    double lastLineTop = 0;
    double lastLineRight = 0;
    double lastLineBaseline = 0;
    // A float moved up beside the line before it, and where the text after it goes on.
    TextBlockRef besideFloat;
    double besideFloatResumeY = 0;
    TextBlockRef lastTextBlock;
    // Keeping mode: the lines placed so far, table rows included.
    LineList keptLines;

    // Per line.
    TextBlockList lineBlocks;
    TextBlockRef currentBlock;
    double indent = 0;
    double spacingBefore = 0;
    double availableWidth = 0;
    bool wrapsFloats = false;
};
