// The mark drawing routine of a book page: note underlines and the selection fill, line by
// line over a range of characters, and the page's two drawing layers.

#include "controller/bookshelf/read/RXAttribtedTextView.h"

#include "controller/bookshelf/read/PageMarkLayer.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

// Mark styles: 1 own notes and the marking drag, 2 the selection and read-aloud highlight,
// 4 imported notes.
constexpr qint64 kOwnNoteStyle = 1;
constexpr qint64 kSelectionStyle = 2;
constexpr qint64 kImportedNoteStyle = 4;
constexpr double kUnderlineOffset = 5;

double floorf32(double value) {
    return double(std::floor(float(value)));
}

bool isFinite(double value) {
    return std::isfinite(value);
}

void applyStyle(QPainter* context, qint64 style) {
    if (style == kSelectionStyle) {
        context->setPen(Qt::NoPen);
        context->setBrush(QColor(29, 98, 171, qRound(0.2 * 255)));
        return;
    }
    context->setBrush(Qt::NoBrush);
    if (style == kImportedNoteStyle) {
        QPen pen(QColor(68, 68, 68), 1);
        pen.setDashPattern({1, 2});
        pen.setDashOffset(0);
        context->setPen(pen);
        return;
    }
    context->setPen(QPen(QColor(140, 186, 81, qRound(0.8 * 255)), 2));
}

// One line's mark: style 2 fills the rectangle, the others stroke a line along `underlineY`.
void markLine(QPainter* context, qint64 style, const QRectF& rect, double underlineY) {
    if (style == kSelectionStyle) {
        context->drawRect(rect);
        return;
    }
    if (style == kOwnNoteStyle || style == kImportedNoteStyle) {
        context->drawLine(QPointF(floorf32(rect.x()), underlineY),
                          QPointF(floorf32(rect.x() + rect.width()), underlineY));
    }
}

} // namespace

platform::View* RXAttribtedTextView::noteLayer() const {
    return noteLayer_;
}

platform::View* RXAttribtedTextView::selectionLayer() const {
    return selectionLayer_;
}

void RXAttribtedTextView::refreshNotesLayer() {
    if (noteLayer_) {
        noteLayer_->setNeedsDisplay();
    }
}

void RXAttribtedTextView::drawNoteUnderline(QPainter*) {
    // The page holds no note marks until the notes screen gives it some.
}

double RXAttribtedTextView::underlineOffsetY(qint64) {
    return kUnderlineOffset;
}

void RXAttribtedTextView::drawSelection(QPainter* context, qint64 style, qint64 strStartIdx,
                                        qint64 strEndIdx) {
    const auto layout = frame();
    if (!context || !layout || strStartIdx < 0 || strEndIdx < strStartIdx) {
        return;
    }
    const auto startLine = layout->lineContainingIndex(strStartIdx);
    const auto endLine = layout->lineContainingIndex(strEndIdx);
    if (!startLine) {
        return;
    }
    context->save();
    applyStyle(context, style);
    const double rightLimit = bounds().width() - contentView_->edgeInsets().right;
    const QRectF startBox = characterBoxInLine(*startLine, strStartIdx);
    const double gx = startBox.x();
    const double gy = startBox.y();
    const qint64 lastVisible = lastNoneNewlineGlyIdxInLine(startLine.get());
    qint64 e2 = strEndIdx;
    double right = 0;
    if (startLine == endLine) {
        e2 = std::min(lastVisible, strEndIdx);
        const QRectF endBox = characterBoxInLine(*startLine, e2);
        right = endBox.x() + endBox.width();
        endOrigin_ = QPointF(std::min(right, rightLimit), endBox.y());
        selectEndFontSize_ = startLine->frame().height();
    } else {
        const QRectF lastBox = characterBoxInLine(*startLine, lastVisible);
        right = lastBox.x() + lastBox.width();
    }
    const QRectF startFrame = startLine->frame();
    const double firstWidth = std::min(right - gx, rightLimit - gx);
    const double firstHeight = kUnderlineOffset + startLine->baselineOrigin().y() - startFrame.y();
    const bool drawable =
        style == kSelectionStyle || (isFinite(gx) && isFinite(gy) && isFinite(firstWidth));
    if (drawable && lineContainedMeaningfulText(*startLine)) {
        markLine(context, style, QRectF(gx, gy, firstWidth, firstHeight),
                 floorf32(gy + firstHeight));
    }
    startOrigin_ = QPointF(gx, gy);
    selectStartFontSize_ = firstHeight;
    const double textBottom = contentView_->bounds().height() - contentView_->edgeInsets().top;
    for (const auto& line : layout->lines()) {
        if (!drawable || line == startLine) {
            continue;
        }
        const platform::TextRange range = line->stringRange();
        if (range.end() - 1 < strStartIdx || range.location > e2) {
            continue;
        }
        const QRectF lineFrame = line->frame();
        const double height = kUnderlineOffset + line->baselineOrigin().y() - lineFrame.y();
        const double underlineY = floorf32(line->baselineOrigin().y() + kUnderlineOffset);
        if (range.contains(e2)) {
            const QRectF r =
                characterBoxInLine(*line, std::min(lastNoneNewlineGlyIdxInLine(line.get()), e2));
            const double width =
                std::min(r.x() + r.width() - lineFrame.x(), rightLimit - lineFrame.x());
            if (lineContainedMeaningfulText(*line)) {
                markLine(context, style, QRectF(lineFrame.x(), lineFrame.y(), width, height),
                         underlineY);
            }
            endOrigin_ = QPointF(std::min(r.x() + r.width(), rightLimit), lineFrame.y());
            selectEndFontSize_ = r.height();
            break;
        }
        if (line->baselineOrigin().y() > textBottom) {
            continue;
        }
        const double width = std::min(lineFrame.width(), rightLimit - lineFrame.x());
        if (lineContainedMeaningfulText(*line)) {
            markLine(context, style, QRectF(lineFrame.x(), lineFrame.y(), width, height),
                     underlineY);
        }
    }
    hasCaculatedSelectFrame_ = true;
    context->restore();
}
