// CSS block boxes and floats around the lines of a layout frame.

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXCoreTextLayoutFrameState.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/TextLine.h"

#include <algorithm>
#include <cmath>

using platform::TextRange;

namespace {

// How many paragraphs of a floated box of text are measured for its width.
constexpr int kMeasuredFloatParagraphs = 64;

bool isFloating(const KXTextBlock& block) {
    return block.floatStyle() != KXTextBlock::FloatNone;
}

double bottomOf(const KXTextBlock& block) {
    return block.origin().y() + block.boxHeight();
}

// Raises a width to the block's minimum and lowers it to its maximum, where those are lengths.
double clampedToMinMax(const KXTextBlock& block, double width) {
    // A percentage maximum leaves the width as it came. Otherwise the minimum is applied first and
    // the maximum last, so the maximum wins when they conflict: width 40 with minimum 50 and
    // maximum 30 becomes 50, then 30.
    const auto& minimum = block.minWidthInfo();
    const auto& maximum = block.maxWidthInfo();
    const bool maximumIsPercent = maximum && maximum->isPercent();
    if (minimum && minimum->value() > 0 && !maximumIsPercent) {
        width = std::max(width, minimum->value());
    }
    if (maximum && maximum->value() > 0 && !maximum->isPercent() && maximum->value() < width) {
        width = maximum->value();
    }
    return width;
}

// The room a block takes beside its content: left and right margins, padding and border.
double horizontalExtras(const KXTextBlock& block) {
    const platform::EdgeInsets padding = block.padding();
    const platform::EdgeInsets border = block.border();
    return block.pixelValueOfMargin(KXTextBlock::MarginLeft) +
           block.pixelValueOfMargin(KXTextBlock::MarginRight) + padding.left + padding.right +
           border.left + border.right;
}

// The width of what starts at `index`: an attachment's display width, else the font's size,
// else `fallback`.
double leadingWidth(const platform::AttributedString& string, qsizetype index, double fallback) {
    const auto* attachmentValue = string.attribute(platform::TextAttributeName::attachment, index);
    const auto attachment =
        attachmentValue != nullptr
            ? std::dynamic_pointer_cast<KXTextAttachment>(attachmentValue->attachment())
            : nullptr;
    if (attachment) {
        return attachment->displaySize().width();
    }
    if (const auto* font = string.attribute(platform::TextAttributeName::font, index);
        font != nullptr && font->font() != nullptr) {
        return font->font()->pointSize();
    }
    return fallback;
}

// Settles the width of a block that caculateBox left open. The flag marks the width as final:
// later lines of the block skip step 4 for it, and its children may then be measured against it.
void resolveWidth(KXTextBlock& block, double width) {
    block.setCaculatedContentWidth(clampedToMinMax(block, width));
    block.setHasCaculatePercent(true);
}

} // namespace

// Tests for a strict ancestor by climbing the parent links from the child, so a block does not
// count as its own ancestor. A null textBlock stands for the top level and holds just the blocks
// without a parent. A null child, as for text in no block, gives false, which makes
// resolveLineTextBlocks treat the previous block as left.
bool KXCoreTextLayoutFrame::isAscentOfTextBlock(const TextBlockRef& textBlock,
                                                const TextBlockRef& childTB) {
    if (!childTB) {
        return false;
    }
    if (!textBlock) {
        return childTB->parentBlock() == nullptr;
    }
    for (TextBlockRef ancestor = childTB->parentBlock(); ancestor;
         ancestor = ancestor->parentBlock()) {
        if (ancestor == textBlock) {
            return true;
        }
    }
    return false;
}

// Relies on the parent links already being set. Null comes back as null.
KXCoreTextLayoutFrame::TextBlockRef
KXCoreTextLayoutFrame::outtestTextBlock(const TextBlockRef& textBlock) {
    TextBlockRef block = textBlock;
    while (block) {
        TextBlockRef parent = block->parentBlock();
        if (!parent) {
            break;
        }
        block = std::move(parent);
    }
    return block;
}

// Walks the line's blocks from the outermost inwards and moves startOrigin down as it goes, so
// each new box starts inside the one before it. The y left in startOrigin is part of the result;
// its x stays as it came. Blocks that already have an origin get no further gap.
void KXCoreTextLayoutFrame::caculateBlocksOrigins(const TextBlockList& textBlocks,
                                                  double previousMargin, QPointF& startOrigin,
                                                  TextBlockList& allShowupTextBlocks,
                                                  const TextBlockRef& previousTextBlock) {
    for (size_t i = 0; i < textBlocks.size(); ++i) {
        const TextBlockRef& block = textBlocks[i];
        if (shouldClearTextBlocksFrame_ &&
            std::find(allShowupTextBlocks.begin(), allShowupTextBlocks.end(), block) ==
                allShowupTextBlocks.end()) {
            allShowupTextBlocks.push_back(block);
        }
        const double leftMargin = block->pixelValueOfMargin(KXTextBlock::MarginLeft);
        const double x = startOrigin.x() + (leftMargin > 0 ? leftMargin : 0);
        if (!block->hasSetOrigin()) {
            double gap = 0;
            // At the very start the two margins collapse into the larger: 10 after the previous
            // paragraph and 16 above the block give a gap of 16, not 26.
            if (i == 0 && !previousTextBlock) {
                gap = std::max(previousMargin, block->pixelValueOfMargin(KXTextBlock::MarginTop));
            } else {
                // Find the previous line's ancestor that is this block's sibling (or the top).
                const TextBlockRef parent = block->parentBlock();
                TextBlockRef ancestor = previousTextBlock;
                // The climb stops at a block with the same parent as this one, or at the outermost
                // ancestor when there is no such sibling.
                while (ancestor && ancestor->parentBlock() != parent && ancestor->parentBlock()) {
                    ancestor = ancestor->parentBlock();
                }
                if (ancestor && ancestor == parent) {
                    gap = previousMargin;
                } else if (ancestor) {
                    // A box after a sibling box starts below that box, its bottom padding
                    // and border included, not at the baseline of the sibling's last line.
                    if (!isFloating(*ancestor) && !isFloating(*block)) {
                        // For example, a sibling box with its bottom at 150 and a bottom margin of
                        // 10 moves a start of 130 to 150, and the gap then makes it 160. Floats
                        // are left out on both sides because text and boxes may stand beside them.
                        startOrigin.setY(std::max(startOrigin.y(), bottomOf(*ancestor)));
                    }
                    gap = ancestor->pixelValueOfMargin(KXTextBlock::MarginBottom);
                }
            }
            startOrigin.setY(startOrigin.y() + gap);
            if (!block->hasAnySubFrame()) {
                block->resetOrigin(QPointF(x, startOrigin.y()));
            }
        }
        // Makes room for this box's top padding and border before its child is placed. The
        // innermost block is left out, as the caller adds its padding and border. A box that
        // already holds a line is left out too, since its top edge lies above the text already
        // set.
        if (i + 1 < textBlocks.size() && !block->hasAnySubFrame()) {
            startOrigin.setY(startOrigin.y() + block->padding().top + block->border().top);
        }
    }
}

// Prepares the blocks of the line about to be set: who holds whom, which block was just left,
// where new boxes start and how wide they are. placeLineBesideBlocksAndFloats reads lineBlocks,
// currentBlock and floatEnded from the state, so this has to run before it for the same line.
void KXCoreTextLayoutFrame::resolveLineTextBlocks(LayoutState& state, qsizetype lineStart) {
    // 1. Blocks and parent links.
    state.lineBlocks = textBlocksAtIndex(lineStart);
    const TextBlockList& blocks = state.lineBlocks;
    state.currentBlock = blocks.empty() ? nullptr : blocks.back();
    state.floatEnded = false;
    state.wrapsFloats = false;
    // The second block is the one that may come without a parent. Deeper blocks keep the links
    // they arrive with, and the margin, width and float steps below depend on those links.
    if (blocks.size() > 1 && !blocks[1]->parentBlock()) {
        blocks[1]->setParentBlock(blocks[0]);
    }
    const TextBlockRef& current = state.currentBlock;
    const TextBlockRef& previous = state.previousTextBlock;

    // 2. Leaving a block.
    if (previous && previous != current && !isAscentOfTextBlock(previous, current)) {
        previous->setHasFinishedLayout(true);
        // A float level with the line before it: the text goes on below that line, and beside
        // the float only where the float reaches further down.
        if (previous == state.besideFloat) {
            // The resume position is where text would have gone on had step 5 not raised the
            // float. With a resume y of 130, a float whose bottom is at 180 still narrows the
            // lines from 130 on, while one ending at 125 is not listed as a float at all.
            state.lineOrigin.setY(std::max(state.lineOrigin.y(), state.besideFloatResumeY));
            if (state.besideFloatResumeY < bottomOf(*previous)) {
                previous->setWrapOriginY(state.besideFloatResumeY);
                floatBlocks_.push_back(previous);
            }
        } else if (isFloating(*previous) && std::find(floatBlocks_.begin(), floatBlocks_.end(),
                                                      previous) == floatBlocks_.end()) {
            floatBlocks_.push_back(previous);
            state.floatEnded = true;
            // Text that flows beside the float starts level with its top. Text at no level
            // that holds the float's parent never flows beside it and keeps its place:
            // moving up would put it (and its blocks) over the float.
            const TextBlockRef floatParent = previous->parentBlock();
            const bool flowsBeside =
                !floatParent ||
                std::any_of(blocks.begin(), blocks.end(), [&](const TextBlockRef& block) {
                    return block->parentBlock() == floatParent;
                });
            if (flowsBeside) {
                state.lineOrigin.setY(previous->origin().y());
            }
        }
    }

    // Text in no block has no origins or widths to work out; step 7 of
    // placeLineBesideBlocksAndFloats puts it below the boxes it follows.
    if (blocks.empty()) {
        return;
    }
    // 3. Origins. The line origin is the last line's baseline: a box that starts here starts
    // below that line's descent, or its top border would cross the line's descenders.
    if (state.hasPreviousLine &&
        std::any_of(blocks.begin(), blocks.end(), [](const TextBlockRef& block) {
            return !block->hasSetOrigin() && !isFloating(*block);
        })) {
        state.lineOrigin.setY(std::max(state.lineOrigin.y(), state.lastLineBottom));
    }
    caculateBlocksOrigins(blocks, state.previousParagraphSpacingAfter, state.lineOrigin,
                          state.allShowupTextBlocks, previous);
    // The first line goes inside the box: an origin at 160 with padding 8 and border 1 puts it at
    // 169. The gap above the box is already part of its origin, so the spacing is cleared or it
    // would be counted a second time.
    if (current->hasSetOrigin() && !current->hasAnySubFrame()) {
        state.lineOrigin.setY(current->origin().y() + current->padding().top +
                              current->border().top);
        state.previousParagraphSpacingAfter = 0;
    }

    // 4. Widths.
    for (size_t i = 0; i < blocks.size(); ++i) {
        KXTextBlock& block = *blocks[i];
        // Widths are worked out from the outside in, because a child is measured against its
        // parent's content width. A child whose parent is still open is passed over here and gets
        // its width from its content further down.
        if (block.hasCaculatePercent()) {
            continue;
        }
        if (i == 0) {
            block.caculateBox(frame_.width());
        } else if (const TextBlockRef parent = block.parentBlock();
                   parent && parent->hasCaculatePercent()) {
            block.caculateBox(parent->contentWidth());
        }
    }
    // For a block that does not float and does not begin with an attachment, the measured width is
    // the whole frame's, before minimum and maximum are applied.
    if (!current->hasCaculatePercent()) {
        resolveWidth(*current, getMinWidthFromChildAttachment(current, state.paragraphRange,
                                                              state.typesetter));
    }
    // Blocks still open take the box width of their child, so this runs from the inside out. With
    // four blocks it visits index 2, then 1: the innermost was settled just above and the
    // outermost was measured against the frame.
    for (size_t i = blocks.size() - 1; i-- > 1;) {
        if (!blocks[i]->hasCaculatePercent()) {
            resolveWidth(*blocks[i], blocks[i + 1]->boxWidth());
        }
    }

    // 5. A right float written after text of its line moves up level with that line when the
    // line leaves it room, as a float placed inside a line does.
    if (current->isBesidePreviousLine() && current->floatStyle() == KXTextBlock::FloatRight &&
        state.hasPreviousLine && current->hasSetOrigin() && !current->hasAnySubFrame() &&
        current != state.besideFloat && floatBlocks_.empty() &&
        state.lastLineTop < current->origin().y() &&
        state.lastLineRight + current->boxWidth() <= frame_.x() + frame_.width()) {
        // With the float's origin at 140, the last line's top at 120 and the line origin at 145,
        // the float rises by 20 to 120 and its own text starts at 125. The 145 must be stored
        // before the subtraction, as text after the float resumes there. Setting besideFloat also
        // keeps the same float from being raised twice.
        const double up = current->origin().y() - state.lastLineTop;
        state.besideFloat = current;
        state.besideFloatResumeY = state.lineOrigin.y();
        current->resetOrigin(QPointF(current->origin().x(), state.lastLineTop));
        state.lineOrigin.setY(state.lineOrigin.y() - up);
    }
}

// Gives 0 for an empty list, which as a line position would be the top of the coordinates, so
// callers check that they have blocks first.
double KXCoreTextLayoutFrame::lowestBottom(const TextBlockList& blocks) {
    double bottom = 0;
    for (const auto& block : blocks) {
        bottom = std::max(bottom, bottomOf(*block));
    }
    return bottom;
}

// Matches blocks by identity. The list passed in must not be floatBlocks_ itself, because it is
// searched while floatBlocks_ is being compacted.
void KXCoreTextLayoutFrame::removeFloatBlocks(const TextBlockList& blocks) {
    std::erase_if(floatBlocks_, [&](const TextBlockRef& block) {
        return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
    });
}

// Moves the line below the floats and forgets them. floatBlocks_ must not be empty, since its last
// element is read. The position and the margin are taken before the lists are cleared.
void KXCoreTextLayoutFrame::clearFloatBlocks(LayoutState& state) {
    state.lineOrigin.setY(lowestBottom(floatBlocks_));
    state.previousParagraphSpacingAfter =
        floatBlocks_.back()->pixelValueOfMargin(KXTextBlock::MarginBottom);
    state.wrapFloatBlocks.clear();
    floatBlocks_.clear();
}

void KXCoreTextLayoutFrame::placeLineBesideBlocksAndFloats(LayoutState& state,
                                                           qsizetype lineStart) {
    // Sets the line's x, y and available width, either in the band left between floats (step 6) or
    // from the edges of its blocks (step 7). Step 6 returns early when it succeeds; step 7 would
    // otherwise overwrite its x and width.
    const TextBlockList& blocks = state.lineBlocks;
    const TextBlockRef& current = state.currentBlock;
    const double indent = state.indent;
    state.availableWidth = frame_.width();

    // 6. Floats.
    if (!floatBlocks_.empty()) {
        const double lastFloatBottomMargin =
            floatBlocks_.back()->pixelValueOfMargin(KXTextBlock::MarginBottom);
        FloatSort sorted = floatBlocksToStartWrap(blocks, state.lineOrigin.y());
        state.wrapFloatBlocks = std::move(sorted.towrap);
        if (!state.wrapFloatBlocks.empty()) {
            const double need = needWidth(lineStart, indent);
            const QRectF band = getAvialableStartSizeWithFloatBlocks(need, state.lineOrigin.y(),
                                                                     state.wrapFloatBlocks);
            // A band of no width means not even the start of the line fits beside the floats. The
            // line then goes below them and falls through to step 7. The wrap list is cleared last
            // because both the removal and the new y read it.
            if (band.width() <= 0) {
                removeFloatBlocks(state.wrapFloatBlocks);
                state.lineOrigin.setY(lowestBottom(state.wrapFloatBlocks));
                state.wrapFloatBlocks.clear();
            } else {
                state.lineOrigin.setY(band.y());
                // A block's first line takes its place from the band and sets the block's origin.
                // Later lines keep the block's content edge, so its text stays aligned even if the
                // band shifts. A right float is set against the band's right end: a band from 100
                // to 300 and a box of 80 give x 220.
                const bool hasLine = current && current->hasAnySubFrame();
                double x = 0;
                if (current && current->floatStyle() == KXTextBlock::FloatRight) {
                    x = hasLine ? current->contentOriginX() + indent
                                : band.x() + band.width() - current->boxWidth();
                } else {
                    x = hasLine ? current->contentOriginX() + indent : band.x() + indent;
                }
                state.lineOrigin.setX(x);
                state.availableWidth = band.width() - indent;
                if (current) {
                    state.availableWidth =
                        std::min(state.availableWidth, current->contentWidth() - indent);
                    if (!hasLine) {
                        current->resetOrigin(state.lineOrigin);
                        state.previousParagraphSpacingAfter = 0;
                    }
                }
                // The first line after a float was moved up to the float's top; spacing before it
                // would push it down again and out of level with the float.
                if (state.floatEnded) {
                    state.spacingBefore = 0;
                    state.previousParagraphSpacingAfter = 0;
                }
                state.wrapsFloats = true;
                return;
            }
        } else if (!sorted.toremove.empty()) {
            // Lines never move up past floats they have passed.
            state.lineOrigin.setY(std::max(state.lineOrigin.y(), lowestBottom(sorted.toremove)));
            state.previousParagraphSpacingAfter = lastFloatBottomMargin;
            removeFloatBlocks(sorted.toremove);
        }
    }

    // 7. Block position of the line.
    if (!current && state.previousTextBlock) {
        const TextBlockRef outer = outtestTextBlock(state.previousTextBlock);
        if (!isFloating(*outer)) {
            // A table's box holds its caption's lines only: what follows it goes below its
            // rows.
            state.lineOrigin.setY(std::max(bottomOf(*outer), tableMaxY_));
            state.previousParagraphSpacingAfter =
                outer->pixelValueOfMargin(KXTextBlock::MarginBottom);
        }
    }
    // For a right float, x runs inwards from the frame's right edge and ends at the content's
    // right edge; otherwise it runs from the left edge to the content's left edge.
    const bool floatsRight = current && current->floatStyle() == KXTextBlock::FloatRight;
    double x = floatsRight ? frame_.x() + frame_.width() : frame_.x();
    for (const auto& block : blocks) {
        const platform::EdgeInsets padding = block->padding();
        const platform::EdgeInsets border = block->border();
        if (floatsRight) {
            x -= border.right + padding.right + block->pixelValueOfMargin(KXTextBlock::MarginRight);
        } else {
            x += block->pixelValueOfMargin(KXTextBlock::MarginLeft) + border.left + padding.left;
        }
    }
    // The origin is the box's left edge, the line's x its content's. For a right float with the
    // frame's right edge at 300, right margin, border and padding of 10 together, content 90 wide
    // and left padding 5, the text starts at 200 and the box at 195. The y found by
    // caculateBlocksOrigins is kept.
    if (current && !current->hasAnySubFrame()) {
        double originX = x - current->padding().left - current->border().left;
        if (floatsRight) {
            originX -= current->contentWidth();
            x -= current->contentWidth();
        }
        current->resetOrigin(QPointF(originX, current->origin().y()));
    } else if (floatsRight) {
        x = current->contentOriginX();
    }
    x += indent;
    state.lineOrigin.setX(x);
    // The content may be wider than what is left of the frame. With the frame's right edge at 300,
    // origin x 50, right margin 20, content width 260 and indent 15, the line gets 215 rather than
    // 245.
    if (current) {
        state.availableWidth =
            std::min(current->contentWidth() - indent,
                     frame_.x() + frame_.width() - current->origin().x() -
                         current->pixelValueOfMargin(KXTextBlock::MarginRight) - indent);
    } else if (indent > 0) {
        state.availableWidth = frame_.width() - indent;
    }
}

// Enters a set line into the state, its blocks and the floats beside it. The rectangle's bottom is
// the baseline, not the foot of the line; lastLineBottom is read here but not set, so it must
// already describe this line.
void KXCoreTextLayoutFrame::recordPlacedLine(LayoutState& state, const QRectF& lineRect) {
    state.lastLineTop = lineRect.top();
    state.lastLineRight = lineRect.right();
    state.lastLineBaseline = lineRect.bottom();
    if (TextBlockRef child = state.currentBlock) {
        // The box holds the line's descenders too: ending at the baseline, the last line's
        // descenders would eat into the bottom padding or cross the bottom border.
        QRectF inBox = lineRect;
        inBox.setBottom(std::max(lineRect.bottom(), state.lastLineBottom));
        child->addSubFrame(inBox);
        // Works outwards so that each parent takes in its child's frame after the child has grown.
        // In the other order an outer box would miss the newest line.
        while (TextBlockRef parent = child->parentBlock()) {
            parent->addSubFrame(child->frameOfBlock());
            child = parent;
        }
    }
    const double y = state.lineOrigin.y();
    TextBlockList passed;
    // wrapOriginY records how far the text beside a float has come, and the next band starts from
    // it. A float with its bottom at 200 stays while y is 195 and goes once y reaches 200. The
    // passed ones are gathered first, as removing them inside the loop would disturb the list it
    // walks.
    for (const auto& floating : state.wrapFloatBlocks) {
        floating->setWrapOriginY(y);
        if (y >= bottomOf(*floating)) {
            passed.push_back(floating);
        }
    }
    if (!passed.empty()) {
        removeFloatBlocks(passed);
        std::erase_if(state.wrapFloatBlocks, [&](const TextBlockRef& block) {
            return std::find(passed.begin(), passed.end(), block) != passed.end();
        });
    }
}

KXCoreTextLayoutFrame::FloatSort
KXCoreTextLayoutFrame::floatBlocksToStartWrap(const TextBlockList& textBlocks,
                                              double checkLineOriginY) {
    // Sorts the floats into those the line can stand beside and those to give up. Floats at a
    // level the search does not reach, or at none of the line's levels, land in neither list and
    // stay in floatBlocks_.
    FloatSort sorted;
    const double frameLeft = frame_.x();
    const double frameRight = frame_.x() + frame_.width();
    // Levels from the line's innermost block outwards, then the top level (no parent).
    std::vector<TextBlockRef> levelParents;
    for (auto block = textBlocks.rbegin(); block != textBlocks.rend(); ++block) {
        levelParents.push_back((*block)->parentBlock());
    }
    // The top level is added once: an outermost block without a parent has already contributed the
    // null entry.
    if (levelParents.empty() || levelParents.back() != nullptr) {
        levelParents.push_back(nullptr);
    }
    for (const auto& levelParent : levelParents) {
        TextBlockList wrap;
        double runningY = checkLineOriginY;
        // A float is taken if it starts no lower than the line and no lower than the float taken
        // before it. For a line at 100, floats starting at 90 and then 80 are both taken.
        for (const auto& floating : floatBlocks_) {
            if (floating->parentBlock() != levelParent) {
                continue;
            }
            const bool hasRoom = floating->floatStyle() == KXTextBlock::FloatLeft
                                     ? floating->origin().x() + floating->boxWidth() < frameRight
                                     : floating->origin().x() > frameLeft;
            if (hasRoom && floating->origin().y() <= runningY) {
                wrap.push_back(floating);
                runningY = floating->origin().y();
            } else if (std::find(sorted.toremove.begin(), sorted.toremove.end(), floating) ==
                       sorted.toremove.end()) {
                sorted.toremove.push_back(floating);
            }
        }
        std::erase_if(wrap, [&](const TextBlockRef& block) {
            return std::find(sorted.toremove.begin(), sorted.toremove.end(), block) !=
                   sorted.toremove.end();
        });
        // The nearest level with a usable float decides, and levels further out are not looked at.
        // Floats already rejected on the way stay in toremove.
        if (!wrap.empty()) {
            sorted.towrap = std::move(wrap);
            break;
        }
    }
    return sorted;
}

QRectF KXCoreTextLayoutFrame::getAvialableStartSizeWithFloatBlocks(
    double needWidth, double lineOriginY, const TextBlockList& toWrapFloatBlocks) {
    // A width of 0 is the answer for "no room", and the height is 0 in every result, so callers
    // read just x, y and width.
    if (toWrapFloatBlocks.empty()) {
        return QRectF(frame_.x(), lineOriginY, 0, 0);
    }
    const TextBlockRef container = toWrapFloatBlocks.back()->parentBlock();
    const double containerWidth = container ? container->caculatedContentWidth() : frame_.width();
    const double wrapY = toWrapFloatBlocks.back()->wrapOriginY();
    double left = frame_.x();
    double right = frame_.x() + frame_.width();
    // Each float cuts into one side. In a frame from 0 to 300, a left float ending at 100 and a
    // right float starting at 250 with a left margin of 10 leave 100 to 240. That band of 140
    // serves a need of 50 but not one of 150.
    for (const auto& floating : toWrapFloatBlocks) {
        // A float whose wrap position is still below the line does not narrow it.
        if (floating->wrapOriginY() <= lineOriginY) {
            // A float as wide as its container leaves floatBlocks_ here, yet still narrows the
            // band of this call. The loop walks the caller's list, which must therefore not be
            // floatBlocks_ itself.
            if (containerWidth - floating->boxWidth() <= 0) {
                removeFloatBlocks({floating});
            }
            if (floating->floatStyle() == KXTextBlock::FloatLeft) {
                left = std::max(left, floating->origin().x() + floating->boxWidth());
            } else {
                right = std::min(right, floating->origin().x() -
                                            floating->pixelValueOfMargin(KXTextBlock::MarginLeft));
            }
        }
        if (right - left <= 0 || right - left < needWidth) {
            return QRectF(left, wrapY, 0, 0);
        }
    }
    return QRectF(left, wrapY, right - left, 0);
}

// Estimates the least width a line needs to begin here: its first item plus the indent, then the
// margins, padding and border of the innermost block. A font size of 16, an indent of 32 and
// extras of 10 ask for 58.
double KXCoreTextLayoutFrame::needWidth(qsizetype index, double offset) {
    double width = leadingWidth(attributedStringFragment_, index, 12) + offset;
    const TextBlockList blocks = textBlocksAtIndex(index);
    if (blocks.empty()) {
        return width;
    }
    const KXTextBlock& block = *blocks.back();
    // The minimum replaces first item and indent together, and the extras come on top: a minimum
    // of 60 against 48 gives 60, plus 10 makes 70.
    if (block.minWidthInfo() && block.minWidthInfo()->value() > width) {
        width = block.minWidthInfo()->value();
    }
    return width + horizontalExtras(block);
}

// Unlike the overload above, this one adds the extras of each block between the float's container
// and the text, not just the innermost, and ignores minimum widths. Without a font or attachment
// it starts from 0.
double KXCoreTextLayoutFrame::needWidth(qsizetype index, double offset,
                                        const TextBlockRef& toWrapTextBlock) {
    double width = leadingWidth(attributedStringFragment_, index, 0) + offset;
    if (!toWrapTextBlock) {
        return width;
    }
    const TextBlockRef container = toWrapTextBlock->parentBlock();
    // With no container, all blocks around the text count. Otherwise the container and the blocks
    // outside it are passed over, as their edges lie outside the room shared with the float.
    for (const auto& block : textBlocksAtIndex(index)) {
        if (!isAscentOfTextBlock(container, block) && container) {
            continue;
        }
        width += horizontalExtras(*block);
    }
    if (container) {
        width += container->pixelValueOfMargin(
            toWrapTextBlock->floatStyle() == KXTextBlock::FloatLeft ? KXTextBlock::MarginLeft
                                                                    : KXTextBlock::MarginRight);
    }
    return width;
}

// Finds the width for a block that gives none. A paragraph starting with an attachment takes the
// attachment's width plus the indent, a float the width of its widest paragraph, and everything
// else the frame's width, which also caps the first two.
double KXCoreTextLayoutFrame::getMinWidthFromChildAttachment(
    const TextBlockRef& textBlock, TextRange firstParagraphRange,
    const platform::Typesetter* typesetter) const {
    const platform::AttributedString& string = attributedStringFragment_;
    // A line starts at its paragraph's indent: the block holds the indent and what follows it.
    const auto indentAt = [&string](qsizetype index) {
        const auto* style = string.attribute(platform::TextAttributeName::paragraphStyle, index);
        return style != nullptr && style->paragraphStyle()
                   ? std::max(style->paragraphStyle()->firstLineHeadIndent,
                              style->paragraphStyle()->headIndent)
                   : 0.0;
    };
    const auto* value =
        string.attribute(platform::TextAttributeName::attachment, firstParagraphRange.location);
    if (value != nullptr) {
        if (const auto attachment =
                std::dynamic_pointer_cast<KXTextAttachment>(value->attachment())) {
            return std::min(frame_.width(), attachment->displaySize().width() +
                                                indentAt(firstParagraphRange.location));
        }
    }
    if (typesetter == nullptr || !textBlock || !isFloating(*textBlock)) {
        return frame_.width();
    }
    // A float shrinks to its content: the paragraphs of the block, each set on one line.
    const auto holdsBlock = [&](qsizetype index) {
        // The string carries the original blocks while the layout works on copies of them, so each
        // original is looked up in blockCopies_ before comparing. Comparing the string's pointers
        // with textBlock directly would not match.
        const auto* blocks = string.attribute(KXHTMLElement::kTextBlocksKey, index);
        if (blocks == nullptr || blocks->objects() == nullptr) {
            return false;
        }
        return std::any_of(
            blocks->objects()->begin(), blocks->objects()->end(), [&](const auto& object) {
                const auto copy = blockCopies_.find(static_cast<const KXTextBlock*>(object.get()));
                return copy != blockCopies_.end() && copy->second == textBlock;
            });
    };
    const QString& text = string.string();
    // The search needs the paragraphs in ascending order and finds the first one ending after the
    // location. With paragraphs 0 to 10 and 10 to 25, location 10 finds the second.
    const std::vector<TextRange>& paragraphs = paragraphRanges();
    auto paragraph =
        std::lower_bound(paragraphs.begin(), paragraphs.end(), firstParagraphRange.location,
                         [](const TextRange& range, qsizetype at) { return range.end() <= at; });
    double widest = 0;
    for (int measured = 0; paragraph != paragraphs.end() && measured < kMeasuredFloatParagraphs;
         ++paragraph, ++measured) {
        // The first paragraph is known to belong to the block. The measuring stops at the first
        // later one that does not, so only an unbroken run of paragraphs counts.
        if (measured > 0 && !holdsBlock(paragraph->location)) {
            break;
        }
        qsizetype end = std::min(paragraph->end(), text.size());
        // Line ends are cut off so that they add nothing to the width. A paragraph left empty
        // gives no width, though it still counts towards the limit.
        while (end > paragraph->location &&
               (text.at(end - 1) == u'\n' || text.at(end - 1) == QChar(0x2028))) {
            --end;
        }
        if (end <= paragraph->location) {
            continue;
        }
        const auto line = typesetter->createLine({paragraph->location, end - paragraph->location});
        if (!line) {
            continue;
        }
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        const double width =
            line->typographicBounds(&ascent, &descent, &leading) + indentAt(paragraph->location);
        // A widest line of 80.3 gives a block width of 82: rounded up to 81, plus the extra point.
        // If no paragraph yields a line, this stays 0 and the frame's width is used.
        widest = std::max(widest, width);
    }
    // A point more than measured, so the widest line is not broken again by rounding.
    return widest > 0 ? std::min(frame_.width(), std::ceil(widest) + 1) : frame_.width();
}

// Either sign is enough: a non-zero float style on the text itself, or a floating block anywhere
// among those passed in, not just the innermost.
bool KXCoreTextLayoutFrame::hasFloatElement(qsizetype index,
                                            const TextBlockList& textBlocks) const {
    const auto* value = attributedStringFragment_.attribute(KXHTMLElement::kFloatStyleKey, index);
    if (value != nullptr && value->toInteger() != 0) {
        return true;
    }
    return std::any_of(textBlocks.begin(), textBlocks.end(),
                       [](const TextBlockRef& block) { return isFloating(*block); });
}

// Goes by the order of the list, not by position: it is the earliest added of the floats still
// held, or null when there are none.
KXCoreTextLayoutFrame::TextBlockRef KXCoreTextLayoutFrame::uppestFloatTextBlock() const {
    return floatBlocks_.empty() ? nullptr : floatBlocks_.front();
}

double KXCoreTextLayoutFrame::widthForAutoFloatTextBlock(const TextBlockRef& textBlock) const {
    Q_UNUSED(textBlock);
    return 0;
}
