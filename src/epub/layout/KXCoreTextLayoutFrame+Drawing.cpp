// Drawing of a laid-out frame: block backgrounds and borders, the table grid, run
// backgrounds and lines, horizontal rules, the text with its offsets, shadows and hyphens,
// and inline images. Painted in the frame's own coordinates (y grows downwards), so the text
// is drawn at each line's baseline without flipping the painter.

#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <atomic>
#include <cmath>
#include <set>

namespace {

namespace names = platform::TextAttributeName;

// The hyphen drawn after a line that breaks inside a word.
const QString kHyphen = QStringLiteral("-");

// Vertical shifts of raised and lowered runs, as fractions of their ascent.
constexpr double kSuperscriptRise = 0.47;
// With an ascent of 20, a raised run moves up by 9.4 and a lowered one moves down by 5.
constexpr double kSubscriptDrop = 0.25;
// The stroke of run decorations without a foreground colour: white 0.13.
constexpr double kDefaultDecorationWhite = 0.13;
// A rule without a colour of its own.
const QColor kHorizontalRuleColor(128, 128, 128);
// The space below a table row that is not the last.
constexpr double kRowGap = 6;
// The run shadows are blurred on a private image with this many passes of a box blur.
constexpr int kBlurPasses = 3;

// One flag for the whole process, so it applies to every frame. It is atomic because one thread
// may flip it while another is painting.
std::atomic<bool>& debugFrameFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

// Rounds at single precision, with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundf32(double value) {
    return double(std::round(float(value)));
}

// The step through float absorbs tiny errors: 10.00000001 becomes 10 as a float and stays 10,
// where a ceiling of the double would give 11.
double ceilf32(double value) {
    return double(std::ceil(float(value)));
}

// The rectangle the painter may change, in its logical coordinates.
QRectF clipBoxOf(const QPainter& painter) {
    if (painter.hasClipping()) {
        // Qt gives this rectangle in logical coordinates and does not promise a tight fit, so a
        // line that passes the test against it may still be hidden.
        return painter.clipBoundingRect();
    }
    const QPaintDevice* device = painter.device();
    if (device == nullptr) {
        // An empty box meets no line, so without a device drawInContext finds nothing visible and
        // stops early.
        return QRectF();
    }
    const QRectF deviceRect(0, 0, device->width(), device->height());
    // The inverse takes device pixels back to logical units: an 800 by 600 image under a painter
    // scaled by 2 gives a box of 400 by 300.
    return painter.deviceTransform().inverted().mapRect(deviceRect);
}

// A dash pattern given in points, for a pen of `width` (Qt counts dashes in pen widths).
void setDashInPoints(QPen& pen, double on, double off) {
    // A width of zero is counted as one to avoid a division by zero. For a pen of width 2, 10 on
    // and 2 off become the pattern 5, 1.
    const double width = pen.widthF() > 0 ? pen.widthF() : 1;
    pen.setDashPattern({on / width, off / width});
}

// The flat cap ends a line exactly at its end points. A square or round cap would add half a width
// at each end, pushing borders past their corners and closing up the gaps between dashes.
QPen strokePen(const QColor& color, double width, Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(join);
    return pen;
}

// Leaves its pen set on the painter, so a caller that still needs the earlier pen must read or
// save it first, as drawRowBlocks does.
void strokeLine(QPainter& painter, const QPen& pen, QPointF from, QPointF to) {
    painter.setPen(pen);
    painter.drawLine(from, to);
}

// Callers use only the sign: above zero the run is raised, below zero it is lowered, and a run
// without the attribute counts as 0 and stays on the baseline.
int superscriptOf(const KXCoreTextGlyphRun& run) {
    const auto found = run.attributes().find(names::superscript);
    return found == run.attributes().end() ? 0 : int(found->second.toInteger());
}

bool flagOf(const KXCoreTextGlyphRun& run, const QString& key) {
    const auto found = run.attributes().find(key);
    return found != run.attributes().end() && found->second.toBool();
}

// Null means the run does not carry that colour. Callers rely on the difference: without a
// background nothing is filled, while without a foreground the decorations take the default grey.
const QColor* colorOf(const KXCoreTextGlyphRun& run, const QString& key) {
    const auto found = run.attributes().find(key);
    return found == run.attributes().end() ? nullptr : found->second.color();
}

// Blurs an image in place with a few passes of a box blur of `radius` pixels.
void boxBlur(QImage& image, int radius) {
    // A faint blur can round down to this case: paintShadow turns a blur of 0.5 at scale 1 into a
    // radius of 0, and the shadow stays sharp.
    if (radius <= 0) {
        return;
    }
    const int width = image.width();
    const int height = image.height();
    std::vector<QRgb> line;
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        // Each pass averages down the columns first and then along the rows. Two one-dimensional
        // averages make up a square box, at a cost that grows with the radius and not with its
        // square.
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int outer = horizontal ? height : width;
            const int inner = horizontal ? width : height;
            line.resize(size_t(inner));
            for (int o = 0; o < outer; ++o) {
                // Addresses pixel i of the current row or column. The cast needs four bytes per
                // pixel, which holds for the 32-bit image that paintShadow creates.
                auto pixel = [&](int i) -> QRgb& {
                    return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(o))[i]
                                      : reinterpret_cast<QRgb*>(image.scanLine(i))[o];
                };
                for (int i = 0; i < inner; ++i) {
                    // The row or column is copied first because each mean needs the old values of
                    // its neighbours. Reading from the image would mix in pixels already averaged
                    // in this sweep.
                    line[size_t(i)] = pixel(i);
                }
                for (int i = 0; i < inner; ++i) {
                    int sum[4] = {0, 0, 0, 0};
                    int count = 0;
                    // The window is cut off at the image's edges and count holds just the pixels
                    // inside it. With a radius of 2, pixel 0 averages pixels 0 to 2 and divides by
                    // 3. Pixel i itself is in the window, so count is at least 1.
                    for (int k = std::max(0, i - radius); k <= std::min(inner - 1, i + radius);
                         ++k) {
                        const QRgb value = line[size_t(k)];
                        sum[0] += qRed(value);
                        sum[1] += qGreen(value);
                        sum[2] += qBlue(value);
                        sum[3] += qAlpha(value);
                        ++count;
                    }
                    // The values are premultiplied, so they can be averaged channel by channel
                    // without transparent pixels darkening the edges. No colour sum exceeds the
                    // alpha sum, and the result is again a valid premultiplied pixel.
                    pixel(i) =
                        qRgba(sum[0] / count, sum[1] / count, sum[2] / count, sum[3] / count);
                }
            }
        }
    }
}

// The shadow the next run is painted with, as _setShadowInContext set it. Painters have no
// shadow state of their own; drawing runs on one thread at a time per painter.
platform::Shadow& activeShadow() {
    thread_local platform::Shadow active;
    return active;
}

// Paints the run's glyphs as its shadow: offset, in the shadow's colour, blurred.
void paintShadow(QPainter& painter, const KXCoreTextGlyphRun& run, QPointF textPosition,
                 const platform::Shadow& shadow) {
    // Runs without outlines, such as plain spaces, and shadows without a valid colour leave
    // nothing to paint.
    const auto outlines = run.newPathWithGlyphs();
    if (!outlines || outlines->isEmpty() || !shadow.color.isValid()) {
        return;
    }
    // The shadow's offset is added to the position of the text itself. As y grows downwards, a
    // positive height puts the shadow below the glyphs.
    const QPainterPath path =
        outlines->translated(textPosition + QPointF(shadow.offset.width(), shadow.offset.height()));
    // A shadow without blur is filled straight from the outline, which needs no image and stays
    // sharp at any scale.
    if (shadow.blur <= 0) {
        painter.fillPath(path, shadow.color);
        return;
    }
    // The image gets as many pixels as the device will show: under a painter scaled by 2 it is
    // twice as wide and high. The scale is kept at 1 or more, so a shrunken view does not coarsen
    // the blur.
    const double scale = std::max(1.0, painter.deviceTransform().m11());
    // Room for the blur to spread. A blur of 4 at scale 1 gives a radius of 2, which three passes
    // carry at most 6 pixels outwards, within the margin of 8.
    const double margin = std::ceil(shadow.blur * 2);
    const QRectF area = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    // Converting to whole pixels rounds to the nearest, so 10.4 would become 10 and cut off the
    // edge; the extra pixel covers the fraction and also keeps the size above zero.
    QImage image((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, which would otherwise be blurred into the shadow.
    image.fill(Qt::transparent);
    {
        // This painter lives in a block of its own so that it has finished with the image before
        // boxBlur writes to the pixels directly.
        QPainter offscreen(&image);
        offscreen.setRenderHint(QPainter::Antialiasing);
        offscreen.scale(scale, scale);
        // Qt applies the transform set last to the points first: the path is moved so that the
        // area's corner is at the origin, and then scaled to pixels.
        offscreen.translate(-area.topLeft());
        offscreen.fillPath(path, shadow.color);
    }
    boxBlur(image, int(std::lround(shadow.blur * scale / 2)));
    // Dividing the pixel size by the scale gives the logical size back, so the image lands on the
    // area it was made for without being stretched.
    painter.drawImage(QRectF(area.topLeft(), QSizeF(image.size()) / scale), image);
}

} // namespace

// The change shows at the next drawInContext, which reads the flag once at its start and uses that
// value throughout.
void KXCoreTextLayoutFrame::reverseShouldDrawDebugFrame() {
    debugFrameFlag().store(!debugFrameFlag().load());
}

bool KXCoreTextLayoutFrame::shouldDrawDebugFrame() {
    return debugFrameFlag().load();
}

// The order of the steps is the stacking order: block boxes at the bottom, then the table grid,
// then run backgrounds and lines, and the text on top. The painter's state is saved at the start
// and restored on the early way out as well as at the end. With drawImages false the inline images
// are left out, while the space laid out for them stays blank.
void KXCoreTextLayoutFrame::drawInContext(QPainter* context, bool drawImages) {
    if (context == nullptr) {
        return;
    }
    QPainter& painter = *context;
    painter.save();
    // Taken once, before anything is painted; the choice of lines and the tests on single runs in
    // steps 5 and 6 all compare with this same box.
    const QRectF clip = clipBoxOf(painter);
    const LineList& allLines = lines();
    const bool debug = shouldDrawDebugFrame();

    // 1. Debug outlines of the frame and of the clip box.
    if (debug) {
        QPen dashed = strokePen(Qt::black, 1);
        setDashInPoints(dashed, 10, 2);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame_);
        painter.drawLine(QPointF(frame_.center().x(), frame_.top()),
                         QPointF(frame_.center().x(), frame_.bottom()));
        QColor red(Qt::red);
        red.setAlphaF(0.5);
        painter.setPen(strokePen(red, 1));
        painter.drawRect(clip);
    }

    // 2. Only the lines in the clip box.
    const LineList visibleLines = allLines.empty() ? LineList() : linesVisibleInRect(clip);
    // Without a visible line the block boxes and the grid are skipped too, and the state saved
    // above has to be restored before leaving.
    if (visibleLines.empty()) {
        painter.restore();
        return;
    }

    // 3. Block backgrounds and borders, each block once, when someone decides about them.
    if (textBlockHandler_) {
        // A table's own box holds none of its rows' lines (the rows draw the table's frame),
        // only its caption's: its border would be drawn round the caption, or where it has no
        // lines at all, as a corner at the page's top-left. Neither is drawn.
        std::set<const KXTextBlock*> handled;
        attributedStringFragment_.enumerateAttribute(
            kKXTableCellPositionAttribute, stringRange_,
            [&](const platform::AttributeValue* value, platform::TextRange range, bool&) {
                const QPointF* position = value != nullptr ? value->point() : nullptr;
                // A missing value or a negative row marks text outside a table cell.
                if (position == nullptr || position->x() < 0) {
                    return;
                }
                const TextBlockList blocks = textBlocksAtIndex(range.location);
                // The list runs from the outer blocks to the inner ones, so the last is the cell
                // and the one before it is its table. For body, table, cell it is the table that
                // goes into the set, and the pass below then takes it as already handled.
                if (blocks.size() >= 2) {
                    handled.insert(blocks[blocks.size() - 2].get());
                }
            });
        attributedStringFragment_.enumerateAttribute(
            KXHTMLElement::kTextBlocksKey, stringRange_,
            [&](const platform::AttributeValue* value, platform::TextRange range, bool&) {
                if (value == nullptr) {
                    return;
                }
                // The frame's own blocks: the ones its layout gave boxes to.
                for (const TextBlockRef& block : textBlocksAtIndex(range.location)) {
                    // The block is entered in the set before its boxes are checked, so one without
                    // boxes is not looked at again either. Blocks are told apart by address: one
                    // that spans many ranges is drawn at the first of them, and two blocks with
                    // equal styles are both drawn.
                    if (!handled.insert(block.get()).second || !block->hasAnySubFrame()) {
                        continue;
                    }
                    const QRectF blockFrame = _frameForTextBlock(*block, range.location);
                    // Starts as true, so a handler that leaves it alone gets the standard drawing.
                    // The handler runs first, which puts anything it paints on this context
                    // underneath the standard background; to replace that drawing it sets the flag
                    // to false.
                    bool drawDefault = true;
                    textBlockHandler_(block, blockFrame, context, &drawDefault);
                    if (drawDefault) {
                        drawBackgroundAndBorderForTextBlock(*block, context, blockFrame);
                    }
                }
            });
    }

    // 4. The table grid, row by row.
    {
        // A value of -1 means no row is open. Cells are gathered in pendingRow until the row
        // number changes, because the height and right edge of a row are known only from all its
        // cells. For cells in rows 0, 0, 1 the third one causes row 0 to be drawn and then opens
        // row 1.
        qint64 previousRow = -1;
        std::vector<TextBlockList> pendingRow;
        const qsizetype end = stringRange_.end();
        attributedStringFragment_.enumerateAttribute(
            kKXTableCellPositionAttribute, stringRange_,
            [&](const platform::AttributeValue* value, platform::TextRange range, bool&) {
                const QPointF* position = value != nullptr ? value->point() : nullptr;
                if (position != nullptr && position->x() >= 0 && position->y() >= 0) {
                    // The x of the position is the row number; y is used here just for its sign.
                    const qint64 row = qint64(position->x());
                    if (row != previousRow && !pendingRow.empty()) {
                        drawRowBlocks(pendingRow, context, false);
                        pendingRow.clear();
                    }
                    previousRow = row;
                    TextBlockList blocks = textBlocksAtIndex(range.location);
                    // Empty lists are kept out, since drawRowBlocks takes the first cell of the
                    // row from the first list.
                    if (!blocks.empty()) {
                        pendingRow.push_back(std::move(blocks));
                    }
                    // A table that runs to the end of the string has no text after it to close it,
                    // so its last row is closed here.
                    if (range.end() >= end && !pendingRow.empty()) {
                        drawRowBlocks(pendingRow, context, true);
                        pendingRow.clear();
                    }
                    return;
                }
                // Text outside the table has been reached, so the waiting row was the last one and
                // gets the closing bottom line.
                if (!pendingRow.empty()) {
                    drawRowBlocks(pendingRow, context, true);
                    pendingRow.clear();
                }
                // Forgets the row number, so that the next table starts afresh even if its first
                // row has the same number.
                previousRow = -1;
            });
    }

    // 5. Run decorations: rules, backgrounds, strike-through and underline.
    for (const LineRef& line : visibleLines) {
        // All lines are decorated before any text is drawn in step 6. In a single loop, the
        // background of one line could cover the descenders of the line above.
        const QRectF lineFrame = line->frame();
        const auto& runs = line->glyphRuns();
        if (debug) {
            QColor blue(Qt::blue);
            painter.setPen(strokePen(blue, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(
                QRectF(lineFrame.x(), lineFrame.y(), line->width(), lineFrame.height()));
            painter.setPen(strokePen(QColor::fromRgbF(0, 0.5, 1), 1));
            painter.drawRect(line->frameOfGlyphsWithRange(line->stringRange()));
            const QPointF baseline = line->baselineOrigin();
            painter.drawLine(QPointF(baseline.x() - 5, baseline.y()),
                             QPointF(baseline.x() + line->width() + 5, baseline.y()));
        }
        for (size_t r = 0; r < runs.size(); ++r) {
            const auto& run = *runs[r];
            const QRectF runFrame = run.frame();
            const QColor* background = colorOf(run, KXHTMLElement::kBackgroundColorKey);
            if (run.attributes().count(kKXHorizontalRuleStyle) != 0) {
                // A rule's run is its zero-width newline: it is drawn by its line, across the
                // content width of its block (the rest of the frame without one).
                if (lineFrame.y() <= clip.bottom() && lineFrame.bottom() >= clip.top()) {
                    const double width =
                        horizontalRuleWidth(run.stringRange().location, lineFrame.x());
                    // The half point centres a one-point stroke on a single row of pixels at scale
                    // 1. For a line at 100 with a height of 21, 110.5 rounds to 111, and the rule
                    // at 111.5 covers 111 to 112.
                    const double y = roundf32(lineFrame.y() + lineFrame.height() * 0.5) + 0.5;
                    strokeLine(painter,
                               strokePen(background ? *background : kHorizontalRuleColor, 1),
                               QPointF(lineFrame.x(), y), QPointF(lineFrame.x() + width, y));
                }
                // A rule has no glyphs to decorate, so the rest of the loop does not apply to it.
                continue;
            }
            // Qt lets an empty rectangle intersect nothing, so runs without width stop here. This
            // is why rules have to be dealt with before this test.
            if (!runFrame.intersects(clip)) {
                continue;
            }
            if (debug) {
                QColor fill = r % 2 == 0 ? QColor(Qt::red) : QColor(Qt::green);
                fill.setAlphaF(0.2);
                painter.fillRect(runFrame, fill);
            }
            // Attachments get neither background nor lines; images among them are drawn in step 6.
            if (run.attachment()) {
                continue;
            }
            const bool strikeOut = flagOf(run, KXHTMLElement::kStrikeOutKey);
            const bool underline = flagOf(run, KXHTMLElement::kUnderlineKey);
            if (background == nullptr && !strikeOut && !underline) {
                continue;
            }
            const QColor* foreground = colorOf(run, names::foregroundColor);
            const QColor stroke =
                foreground != nullptr
                    ? *foreground
                    : QColor::fromRgbF(kDefaultDecorationWhite, kDefaultDecorationWhite,
                                       kDefaultDecorationWhite, 1);
            // The decorations move with a raised or lowered run. The shifts must match those
            // applied to the text in step 6, or lines and backgrounds would part from their
            // glyphs.
            QRectF rect = runFrame;
            const int superscript = superscriptOf(run);
            if (superscript < 0) {
                rect.translate(0, kSubscriptDrop * run.ascent());
            } else if (superscript > 0) {
                rect.translate(0, -kSuperscriptRise * run.ascent());
            }
            if (r + 1 == runs.size()) {
                // Applies to the last run of a line, so that backgrounds and lines end at the last
                // visible glyph: a run 120 wide with 4 of trailing space is decorated over 116.
                rect.setWidth(rect.width() - line->trailingWhitespaceWidth());
            }
            if (background != nullptr) {
                painter.fillRect(rect, *background);
            }
            const double top = rect.top();
            if (strikeOut) {
                // One point below the middle, then centred on a pixel row: a run at 100 with a
                // height of 20 is struck through at 111.5.
                const double y = roundf32(top + rect.height() * 0.5 + 1) + 0.5;
                strokeLine(painter, strokePen(stroke, 1), QPointF(rect.left(), y),
                           QPointF(rect.right(), y));
            }
            if (underline) {
                // Bottom less descent is the baseline, and the line lies about two points below
                // it. For a run at 100 with a height of 20 and a descent of 4, the baseline is 116
                // and the line is drawn at 118.
                const double y = roundf32(top + rect.height() - run.descent() + 1) + 1;
                strokeLine(painter, strokePen(stroke, 1), QPointF(rect.left(), y),
                           QPointF(rect.right(), y));
            }
        }
    }

    // 6. The text, its shadows, hyphens and images.
    for (const LineRef& line : visibleLines) {
        const QRectF lineFrame = line->frame();
        const auto& runs = line->glyphRuns();
        for (size_t r = 0; r < runs.size(); ++r) {
            const auto& run = *runs[r];
            const QRectF runFrame = run.frame();
            if (!runFrame.intersects(clip)) {
                continue;
            }
            // The x is the left edge of the line for every run, not the run's own x. The y is the
            // baseline, reached from the top of the run by adding its ascent.
            QPointF textPosition(lineFrame.x(), runFrame.y() + run.ascent());
            const int superscript = superscriptOf(run);
            if (superscript > 0) {
                // Up is negative here because y grows downwards; with an ascent of 10 the baseline
                // rises by 4.7.
                textPosition.ry() -= kSuperscriptRise * run.ascent();
            } else if (superscript < 0) {
                textPosition.ry() += kSubscriptDrop * run.ascent();
            }
            const auto attachment = std::dynamic_pointer_cast<KXTextAttachment>(run.attachment());
            const auto shadows = run.attributes().find(KXHTMLElement::kShadowsKey);
            if (shadows != run.attributes().end() && shadows->second.shadows() != nullptr &&
                !attachment) {
                painter.save();
                // The text is drawn again after each shadow. Two shadows give shadow, text,
                // shadow, text, so the glyphs end up above both.
                for (const platform::Shadow& shadow : *shadows->second.shadows()) {
                    // Must come before paintShadow: it leaves the shadow, adjusted for the screen,
                    // in activeShadow(), and that copy is the one painted.
                    _setShadowInContext(context, shadow);
                    paintShadow(painter, run, textPosition, activeShadow());
                    run.drawInContext(context, textPosition);
                }
                // Cleared after the last shadow so that nothing painted later on this thread finds
                // an old one.
                activeShadow() = platform::Shadow{};
                painter.restore();
            } else if (!attachment) {
                run.drawInContext(context, textPosition);
                // The hyphen is not part of the string. It is set with the attributes of the
                // line's last run, so font and colour match, and goes right behind that run on the
                // same, possibly shifted, baseline.
                if (line->hasHyphenate() && r + 1 == runs.size()) {
                    const platform::Typesetter hyphen(
                        platform::AttributedString(kHyphen, run.attributes()));
                    if (const auto hyphenLine = hyphen.createLine(platform::TextRange{0, 0})) {
                        hyphenLine->draw(painter,
                                         QPointF(runFrame.x() + run.width(), textPosition.y()));
                    }
                }
            } else if (drawImages && attachment->contentType() == KXTextAttachment::Image) {
                const QImage image = attachment->contents();
                const QSizeF size = attachment->displaySize();
                // Without image data the space reserved by the layout stays blank.
                if (!image.isNull()) {
                    // The bottom edge is rounded to a whole point and the image is measured
                    // upwards from it. A run at 50.3 with an ascent of 30 and no descent gives a
                    // bottom of 80, so an image 30 high starts at 50.
                    const double bottom = roundf32(runFrame.y() + attachment->ascentForLayout() +
                                                   attachment->descentForLayout());
                    painter.drawImage(QRectF(roundf32(runFrame.x()), bottom - size.height(),
                                             size.width(), size.height()),
                                      image);
                }
            }
        }
    }
    painter.restore();
}

// The innermost block decides the width, but the rule never runs past the frame. With 350 left to
// the frame's right edge, a content width of 300 gives 300 and one of 500 gives 350.
double KXCoreTextLayoutFrame::horizontalRuleWidth(qsizetype index, double x) {
    const double rest = std::max(0.0, frame_.right() - x);
    const TextBlockList blocks = textBlocksAtIndex(index);
    if (blocks.empty()) {
        return rest;
    }
    const double content = blocks.back()->contentWidth();
    // A content width of zero or less counts as not set, and the rule takes all the remaining
    // room.
    return content > 0 ? std::min(content, rest) : rest;
}

// Gives the area inside the borders, because the border drawing works outwards from it. A block
// other than a cell is as wide as its content and padding: 200 with 10 on either side gives 220. A
// box height of 100 with borders of 2 above and below gives 96, plus the fixed 5, so 101.
QRectF KXCoreTextLayoutFrame::_frameForTextBlock(const KXTextBlock& block, qsizetype) const {
    const platform::EdgeInsets border = block.border();
    const platform::EdgeInsets padding = block.padding();
    const QRectF blockFrame = block.frameOfBlock();
    if (block.isTableCell()) {
        // Inside the borders, so that the borders drawn around it fill the cell's box.
        return blockFrame.adjusted(border.left, border.top, -border.right, -border.bottom);
    }
    return QRectF(block.origin().x() + border.left, blockFrame.y() + border.top,
                  block.contentWidth() + padding.left + padding.right,
                  block.boxHeight() - border.bottom - border.top + 5);
}

// Expects the area inside the borders and paints the borders outside it. Four sides of equal width
// and style are drawn as one rectangle; otherwise each side is drawn by itself with its own width,
// style and colour.
void KXCoreTextLayoutFrame::drawBackgroundAndBorderForTextBlock(const KXTextBlock& block,
                                                                QPainter* context,
                                                                const QRectF& frame) {
    if (context == nullptr) {
        return;
    }
    QPainter& painter = *context;
    const platform::EdgeInsets widths = block.border();
    const platform::EdgeInsets styles = block.borderStyle();
    const KXTextBlock::Colors colors = block.borderColor();
    const double w = widths.top;
    const bool uniform = widths.top > 0 && widths.top == widths.left &&
                         widths.top == widths.bottom && widths.top == widths.right &&
                         styles.top > 1 && styles.top == styles.left &&
                         styles.top == styles.bottom && styles.top == styles.right;
    const auto& background = block.backgroundColor();

    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (background || uniform) {
        // With a uniform border of 3, a frame of 100 by 50 grows to 106 by 56. The background thus
        // reaches under the border and shows in the gaps of a dashed or dotted one.
        const QRectF grown = frame.adjusted(-w, -w, w, w);
        if (background) {
            painter.fillRect(grown, *background);
        }
        if (uniform && colors[0].isValid()) {
            const int style = int(styles.top);
            // Each line of a double border gets a third of the width. A border of 3 becomes two
            // strokes of 1, the outer along the grown rectangle and the inner along the frame
            // itself.
            QPen pen =
                strokePen(colors[0], style == KXTextBlock::BorderDouble ? w / 3 : w, Qt::RoundJoin);
            // The lengths follow the width: at 2 points a dashed border has dashes and gaps of 4,
            // and a dotted one has dots and gaps of 2.
            if (style == KXTextBlock::BorderDashed) {
                setDashInPoints(pen, 2 * w, 2 * w);
            } else if (style == KXTextBlock::BorderDotted) {
                setDashInPoints(pen, w, w);
            }
            painter.setPen(pen);
            painter.drawRect(grown);
            if (style == KXTextBlock::BorderDouble) {
                painter.drawRect(frame);
            }
        }
    }
    if (!uniform) {
        const double x = frame.x();
        const double y = frame.y();
        const double right = frame.x() + frame.width();
        const double bottom = frame.y() + frame.height();
        const double top = widths.top;
        const double left = widths.left;
        const double down = widths.bottom;
        const double rightWidth = widths.right;
        // The side constant is also the index of that side's colour. A dotted gap is at least 2
        // points, so a one-point border gets dots of 1 with gaps of 2 and does not run together.
        auto sidePen = [&](int side, double width, int style) {
            QPen pen = strokePen(colors[size_t(side)], width,
                                 side == KXTextBlock::MarginTop ? Qt::BevelJoin : Qt::MiterJoin);
            if (style == KXTextBlock::BorderDashed) {
                setDashInPoints(pen, 2 * width, 2 * width);
            } else if (style == KXTextBlock::BorderDotted) {
                setDashInPoints(pen, width, std::max(width, 2.0));
            }
            return pen;
        };
        // A side needs a positive width, a style and a valid colour; if one of them is missing,
        // nothing is drawn for it.
        auto drawn = [&](int side, double width, double style) {
            return width > 0 && int(style) != KXTextBlock::BorderNone &&
                   colors[size_t(side)].isValid();
        };
        if (drawn(KXTextBlock::MarginTop, top, styles.top)) {
            const int style = int(styles.top);
            if (style == KXTextBlock::BorderDouble) {
                // A double top border of 6 gives strokes of 2, one at y and one at y - 4. The
                // outer stroke is lengthened by the widths of the left and right borders to reach
                // the outer corners.
                const double t = std::max(top / 3, 1.0);
                const QPen pen = sidePen(KXTextBlock::MarginTop, t, style);
                strokeLine(painter, pen, QPointF(x, y), QPointF(right, y));
                // Below three points there is no room for two strokes, so a top border of 2 keeps
                // just the inner one.
                if (top / 3 >= 1) {
                    strokeLine(painter, pen, QPointF(x - left, y - 2 * t),
                               QPointF(right + rightWidth, y - 2 * t));
                }
            } else {
                // Centres the stroke in the border's band and moves it to a whole point: for y at
                // 100 and a width of 3, 98.5 becomes 99. The ends run across the side borders so
                // that the corners are filled.
                const double lineY = ceilf32(y - top * 0.5);
                strokeLine(painter, sidePen(KXTextBlock::MarginTop, top, style),
                           QPointF(left > 0 ? x - left : x, lineY),
                           QPointF(rightWidth > 0 ? right + rightWidth : right, lineY));
            }
        }
        if (drawn(KXTextBlock::MarginLeft, left, styles.left)) {
            const int style = int(styles.left);
            if (style == KXTextBlock::BorderDouble) {
                const double t = std::max(left / 3, 1.0);
                const QPen pen = sidePen(KXTextBlock::MarginLeft, t, style);
                strokeLine(painter, pen, QPointF(x, y), QPointF(x, bottom));
                strokeLine(painter, pen, QPointF(x - 2 * t, y - top),
                           QPointF(x - 2 * t, bottom + down));
            } else {
                // The middle of the band to the left of the frame; the stroke also runs up and
                // down by the heights of the top and bottom borders to close the corners.
                const double lineX = ceilf32(x - left * 0.5);
                strokeLine(painter, sidePen(KXTextBlock::MarginLeft, left, style),
                           QPointF(lineX, top != 0 ? y - top : y),
                           QPointF(lineX, down > 0 ? bottom + down : bottom));
            }
        }
        if (drawn(KXTextBlock::MarginBottom, down, styles.bottom)) {
            const int style = int(styles.bottom);
            if (style == KXTextBlock::BorderDouble) {
                const double t = std::max(down / 3, 1.0);
                const QPen pen = sidePen(KXTextBlock::MarginBottom, t, style);
                strokeLine(painter, pen, QPointF(x, bottom), QPointF(right, bottom));
                strokeLine(painter, pen, QPointF(x - left, bottom + 2 * t),
                           QPointF(right + rightWidth, bottom + 2 * t));
            } else {
                // Lies below the frame: for a bottom edge at 200 and a width of 3, 201.5 becomes
                // 202. The stroke stops at the frame's right edge, as the right border runs down
                // by the bottom width and fills that corner.
                const double lineY = ceilf32(bottom + down * 0.5);
                strokeLine(painter, sidePen(KXTextBlock::MarginBottom, down, style),
                           QPointF(left != 0 ? x - left : x, lineY), QPointF(right, lineY));
            }
        }
        if (drawn(KXTextBlock::MarginRight, rightWidth, styles.right)) {
            const int style = int(styles.right);
            if (style == KXTextBlock::BorderDouble) {
                const double t = std::max(rightWidth / 3, 1.0);
                const QPen pen = sidePen(KXTextBlock::MarginRight, t, style);
                strokeLine(painter, pen, QPointF(right, y), QPointF(right, bottom));
                strokeLine(painter, pen, QPointF(right + 2 * t, y - top),
                           QPointF(right + 2 * t, bottom + down));
            } else {
                // The middle of the band to the right of the frame: an edge at 300 with a width of
                // 2 puts the stroke at 301.
                const double lineX = ceilf32(right + rightWidth * 0.5);
                strokeLine(painter, sidePen(KXTextBlock::MarginRight, rightWidth, style),
                           QPointF(lineX, top > 0 ? y - top : y),
                           QPointF(lineX, down > 0 ? bottom + down : bottom));
            }
        }
    }
    painter.restore();
}

// Draws the grid lines of one row. In each list the last block is the cell, and the first block of
// the first list is taken as the table. Rows must come from top to bottom, with atEnd set for the
// last, because the first row's frame is kept for the outline drawn at the end.
void KXCoreTextLayoutFrame::drawRowBlocks(const std::vector<TextBlockList>& rowBlocks,
                                          QPainter* context, bool atEnd) {
    if (context == nullptr || rowBlocks.empty() || rowBlocks.front().empty()) {
        return;
    }
    QPainter& painter = *context;
    painter.save();
    const TextBlockRef& firstCell = rowBlocks.front().back();
    const QRectF firstBox = firstCell->frameOfBlock();
    const double rowTop = firstBox.top();
    const double left = firstBox.x() - 1;
    // Starts from the right edge of the first row, held within the frame, so that a shorter row is
    // drawn just as wide: if the first row reaches 300 and these cells end at 200, the edge is
    // 300.
    double edge = std::min(firstRowFrame_.right(), frame_.right());
    double height = 0;
    for (const TextBlockList& cell : rowBlocks) {
        if (cell.empty()) {
            continue;
        }
        const QRectF box = cell.back()->frameOfBlock();
        edge = std::max(edge, box.right());
        // The tallest cell sets the height, since the vertical lines have to pass all of them.
        height = std::max(height, box.height());
    }
    if (!atEnd) {
        // Bridges the space to the next row so that the vertical lines meet its top line: a row 20
        // high gets lines of 26.
        height += kRowGap;
    }
    // The grid takes the colour of the pen the painter arrives with, so it has to be read before
    // the first strokeLine replaces that pen.
    const QColor color = painter.pen().color();
    const platform::EdgeInsets cellBorder = firstCell->border();
    // Cells that draw borders of their own make the grid: no second one on top.
    const bool ownBorders =
        cellBorder.left > 0 && int(firstCell->borderStyle().left) > KXTextBlock::BorderHidden;
    if (cellBorder.left > 0 && !ownBorders) {
        // The mean of the four border widths: 1, 1, 2 and 2 give lines of 1.5.
        const double lineWidth =
            (cellBorder.left + cellBorder.right + cellBorder.top + cellBorder.bottom) * 0.25;
        const QPen pen = strokePen(color, lineWidth);
        const double bottom = rowTop + height;
        strokeLine(painter, pen, QPointF(left, rowTop), QPointF(edge, rowTop));
        strokeLine(painter, pen, QPointF(left, rowTop), QPointF(left, bottom));
        // Starts at the second cell, because the left edge of the first one is the outer line
        // already drawn.
        for (size_t i = 1; i < rowBlocks.size(); ++i) {
            if (rowBlocks[i].empty()) {
                continue;
            }
            const double x = rowBlocks[i].back()->frameOfBlock().x() - 1;
            strokeLine(painter, pen, QPointF(x, rowTop), QPointF(x, bottom));
        }
        strokeLine(painter, pen, QPointF(edge, rowTop), QPointF(edge, bottom));
        // Other rows need no bottom line, as the top line of the next row takes its place.
        if (atEnd) {
            strokeLine(painter, pen, QPointF(left, bottom), QPointF(edge, bottom));
        }
    }
    // An x that is not positive means no first row has been recorded yet. The width makes the
    // right side fall on the edge: with the first box at 21 and the edge at 300, left is 20 and
    // the width is 280.
    if (firstRowFrame_.x() <= 0) {
        firstRowFrame_ = QRectF(left, rowTop, edge - firstBox.x() + 1, height);
    }
    if (atEnd) {
        const TextBlockRef& table = rowBlocks.front().front();
        // A table with a border whose cells have none gets one outline, from the top left of the
        // first row to the bottom right of this last one.
        if (table->border().left > 0 && cellBorder.left <= 0) {
            painter.setPen(strokePen(color, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(firstRowFrame_.topLeft(), QPointF(edge, rowTop + height)));
        }
    }
    painter.restore();
}

// The painter is not used; the result goes into activeShadow(), where drawInContext picks it up.
// On a 1x screen an offset of (1, -1) becomes (1.5, -1.5), while (2, 0) stays as it is. Blur and
// colour are not changed.
void KXCoreTextLayoutFrame::_setShadowInContext(QPainter*, const platform::Shadow& shadow) const {
    platform::Shadow adjusted = shadow;
    // On a 1x screen a one-point offset disappears into the glyph's own antialiasing.
    if (platform::DeviceProfile::current().scale() == 1) {
        auto widen = [](double value) { return value == 1 ? 1.5 : value == -1 ? -1.5 : value; };
        adjusted.offset = QSizeF(widen(shadow.offset.width()), widen(shadow.offset.height()));
    }
    activeShadow() = adjusted;
}
