// The note marks of a book page and the mark drawing routine: how a chapter's notes become the
// marks of one page, the tip buttons beside the marks with note text, the look-ups of a tap on
// a mark, and the underlines and the selection fill, drawn line by line into the page's two
// drawing layers.

#include "controller/bookshelf/read/RXAttribtedTextView.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "controller/bookshelf/read/PageMarkLayer.h"
#include "controller/bookshelf/read/RXNoteTipButton.h"
#include "data/BookNoteItem.h"
#include "epub/Chapter.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "platform/core/DeviceProfile.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Mark styles: 1 own notes and the marking drag, 2 the selection and read-aloud highlight,
// 4 imported notes.
constexpr qint64 kOwnNoteStyle = 1;
constexpr qint64 kSelectionStyle = 2;
constexpr qint64 kImportedNoteStyle = 4;
constexpr double kUnderlineOffset = 5;
// The skin of other readers' notes.
constexpr qint32 kImportedSkin = 1;
// Tip buttons: their size, and how far in from the right inset they sit (at least the
// smallest distance from the page's right edge).
constexpr double kTipWidth = 44;
constexpr double kTipHeight = 30;
constexpr double kTipInsetPhone = 11;
constexpr double kTipInsetPad = 8;
constexpr double kTipMinDistance = 29;

// Narrowing to float comes first and can change the result: 100.99999999 becomes 101 as a float
// and stays 101, where flooring the double would give 100.
double floorf32(double value) {
    return double(std::floor(float(value)));
}

bool isFinite(double value) {
    return std::isfinite(value);
}

// Sets the pen and brush that markLine then draws with. The fill has no pen, so the rectangles get
// no outline, and the strokes have no brush.
void applyStyle(QPainter* context, qint64 style) {
    if (style == kSelectionStyle) {
        context->setPen(Qt::NoPen);
        context->setBrush(QColor(29, 98, 171, qRound(0.2 * 255)));
        return;
    }
    context->setBrush(Qt::NoBrush);
    if (style == kImportedNoteStyle) {
        QPen pen(QColor(68, 68, 68), 1);
        // Qt measures dashes in pen widths. At width 1 this gives dashes of one unit with gaps of
        // two.
        pen.setDashPattern({1, 2});
        pen.setDashOffset(0);
        context->setPen(pen);
        return;
    }
    context->setPen(QPen(QColor(140, 186, 81, qRound(0.8 * 255)), 2));
}

// One line's mark: style 2 fills the rectangle, the others stroke a line along `underlineY`.
void markLine(QPainter* context, qint64 style, const QRectF& rect, double underlineY) {
    // A style other than 1, 2 and 4 draws nothing here, although applyStyle gives it the green
    // pen.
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
    // The layer may not exist; the marks are then stored and only the redraw is left out.
    if (noteLayer_) {
        noteLayer_->setNeedsDisplay();
    }
}

// ---- Marks of a page ----

void RXAttribtedTextView::updateNoteSelectionRangesWithChapter(
    const std::shared_ptr<Chapter>& chapter, qint64 pageIdx) {
    // Rebuilds the page's marks from nothing, so a null chapter clears them. Own notes are
    // gathered first and apart from the imported ones, so an own note never merges into an
    // imported mark.
    NoteMarks marks;
    if (chapter) {
        marks = noteRangeInfosWithNotes(chapter->notes(), *chapter, pageIdx, {});
        NoteMarks imported;
        for (const auto& [author, notes] : chapter->importedNotes()) {
            // The list is handed on from author to author, so overlapping notes of different
            // authors join into one mark.
            imported = noteRangeInfosWithNotes(notes, *chapter, pageIdx, std::move(imported));
        }
        marks.insert(marks.end(), imported.begin(), imported.end());
        // The stable sort keeps own marks ahead of imported ones that compare equal, because they
        // were inserted first.
        std::stable_sort(marks.begin(), marks.end(),
                         [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    }
    // The buttons are about to be replaced, so the pointer to the tapped one is dropped before
    // they go. The new marks must be stored before the two refreshes, which read them.
    currentHighLightBtn_ = nullptr;
    noteSelectionRanges_ = std::move(marks);
    refreshNoteLayerButtons();
    refreshNotesLayer();
}

RXAttribtedTextView::NoteMarks RXAttribtedTextView::noteRangeInfosWithNotes(
    const std::vector<std::shared_ptr<BookNoteItem>>& notes, Chapter& chapter,
    qint64 pageIdxInChapter, NoteMarks preRangesInfos) {
    // Continues the list passed in, so new notes can join marks made by an earlier call.
    NoteMarks result = std::move(preRangesInfos);
    const platform::TextRange page = chapter.getRangeWithPageIdx(pageIdxInChapter);
    const qint64 pl = page.location;
    const qint64 pn = page.length;
    const qint64 pageLast = pl + pn - 1;
    for (const std::shared_ptr<BookNoteItem>& note : notes) {
        // A note whose start and end are the same position covers no text and gets no mark.
        if (!note || (note->startParaIdx() == note->endParaIdx() &&
                      note->startOffsetInPara() == note->endOffsetInPara())) {
            continue;
        }
        const qint64 s = chapter.offsetInChapterWithPara(qint64(note->startParaIdx()),
                                                         qint64(note->startOffsetInPara()), false);
        // The start paragraph or offset has no place in this chapter, so the note is passed over.
        if (s == Chapter::kNotFound) {
            continue;
        }
        const qint64 e = chapter.offsetInChapterTrimParaNewlineEnd(
            qint64(note->endParaIdx()), qint64(note->endOffsetInPara()), true);
        // Also catches a note that has nothing left once the paragraph's closing line break is
        // trimmed.
        if (e < s) {
            continue;
        }
        const qint64 sp = chapter.getPageIdxWithOffset(s);
        const qint64 ep = chapter.getPageIdxWithOffset(e);
        // The note's part of this page, relative to the page start; its end is exclusive.
        qint64 loc = 0;
        qint64 len = 0;
        // For a page at 100 of length 50, a note from 120 to 130 gives location 20 and length 10.
        // One from 120 to 180 goes on to the next page and gives 20 and 50 - 20 = 30.
        if (sp == pageIdxInChapter) {
            loc = s - pl;
            len = ep == pageIdxInChapter ? e - s : pn - loc;
        } else if (ep == pageIdxInChapter) {
            // The note began on an earlier page. From 80 to 110 on that same page it gives
            // location 0 and length 10.
            len = e - pl;
        } else if (s < pl && e > pageLast) {
            len = pn;
        }
        // Both are still 0 when the note does not touch this page, or when its exclusive end falls
        // exactly on the page's start.
        if (loc + len == 0) {
            continue;
        }
        const platform::TextRange range{qsizetype(loc), qsizetype(len)};
        // A note that overlaps an existing mark joins it instead of drawing a second line over the
        // same words. The first overlapping mark in the list takes it.
        if (const auto mark = overlappingNotePage(range, result)) {
            mark->addNote(note, range);
        } else {
            result.push_back(std::make_shared<NotePageLocationInfo>(note, range));
        }
    }
    return result;
}

std::shared_ptr<NotePageLocationInfo>
RXAttribtedTextView::overlappingNotePage(platform::TextRange range, const NoteMarks& arr) {
    // All ends are exclusive, so ranges that only touch stay apart: a mark from 10 to 15 and a
    // range from 15 to 20 pass none of the four tests, while a range from 14 to 20 runs past the
    // mark and joins it.
    const qsizetype loc = range.location;
    const qsizetype c = range.end();
    for (const std::shared_ptr<NotePageLocationInfo>& mark : arr) {
        const qsizetype ml = mark->rangeInPage().location;
        const qsizetype me = mark->rangeInPage().end();
        const bool markHoldsRange = loc >= ml && c <= me;
        const bool runsPastMark = ml < loc && loc < me && me < c;
        const bool endsInsideMark = loc < ml && ml < c && c < me;
        const bool rangeHoldsMark = ml >= loc && me <= c;
        if (markHoldsRange || runsPastMark || endsInsideMark || rangeHoldsMark) {
            return mark;
        }
    }
    return nullptr;
}

void RXAttribtedTextView::removeNoteButtons() {
    for (const QPointer<RXNoteTipButton>& button : noteBtns_) {
        // The list holds guarded pointers, which turn null if a button was deleted elsewhere.
        // deleteLater waits for the event loop, so a button can be removed while its own tap is
        // still being handled.
        if (button) {
            button->removeFromSuperview();
            button->deleteLater();
        }
    }
    noteBtns_.clear();
}

void RXAttribtedTextView::clearNoteMarks() {
    noteSelectionRanges_.clear();
    currentHighLightBtn_ = nullptr;
    removeNoteButtons();
    refreshNotesLayer();
}

// ---- Tip buttons ----

void RXAttribtedTextView::refreshNoteLayerButtons() {
    // Until the content is ready no character boxes are asked for. The marks remain stored, so a
    // later call can still place their buttons.
    if (!isContentReady_) {
        return;
    }
    removeNoteButtons();
    const double right = contentView_->edgeInsets().right;
    // On a phone a right inset of 10 gives 21, which is raised to the minimum of 29. A right inset
    // of 20 gives 31 and is used as it is.
    const double inset =
        right + (platform::DeviceProfile::current().isPad() ? kTipInsetPad : kTipInsetPhone);
    const double x = bounds().width() - std::max(inset, kTipMinDistance);
    std::vector<double> tops;
    for (const std::shared_ptr<NotePageLocationInfo>& mark : noteSelectionRanges_) {
        // Marks without note text are underlined but get no button.
        if (!mark->hasNoteContent()) {
            continue;
        }
        const QRectF g = frameOfCharacterAtIndex(mark->rangeInPage().location);
        // The first character has no box in the layout, so there is no place to put a button.
        if (KXRectIsNull(g)) {
            continue;
        }
        // Centred on the first character's box; below any button already there.
        double y = g.y() + (g.height() - kTipHeight) * 0.5;
        // For a box at 100 of height 20, y starts at 95. If a button already sits at 80, its range
        // of 80 to 110 holds 95, so the new one moves down to 110. Buttons that exactly touch
        // count as overlapping too.
        for (const double by : tops) {
            if ((by <= y && y <= by + kTipHeight) || (y <= by && by <= y + kTipHeight)) {
                y = by + kTipHeight;
            }
        }
        // The rounded value is stored, so later buttons are compared with the place where this one
        // really sits.
        const double top = double(std::round(float(y)));
        tops.push_back(top);
        auto* button = new RXNoteTipButton(QRectF(x, top, kTipWidth, kTipHeight));
        button->setNoteItem(mark->belongedNote());
        button->setNoteRangeInfo(mark);
        button->addTarget(this, &RXAttribtedTextView::onTapNoteTipBtn,
                          platform::Control::TouchUpInside);
        addSubview(button);
        noteBtns_.emplace_back(button);
    }
}

void RXAttribtedTextView::onTapNoteTipBtn(RXNoteTipButton* button) {
    // Set before the redraw and before the delegate is told, so both find the tapped button
    // already recorded.
    currentHighLightBtn_ = button;
    refreshNotesLayer();
    if (RXAttribtedTextViewDelegate* listener = delegate()) {
        listener->onNoteTipBtnPressed(button);
    }
}

// ---- Look-ups for taps ----

std::shared_ptr<NotePageLocationInfo>
RXAttribtedTextView::noteLocationInfoContainsPoint(QPointF point) {
    // Blank parts of the page are left out of the search, so a tap beside the text finds no mark.
    const qint64 index = getGlyIdxInPoint(point, false);
    if (index < 0) {
        return nullptr;
    }
    std::shared_ptr<NotePageLocationInfo> found;
    for (const std::shared_ptr<NotePageLocationInfo>& mark : noteSelectionRanges_) {
        if (!mark->rangeInPage().contains(index)) {
            continue;
        }
        // Where an own mark and an imported one lie on the same words, the own mark wins.
        if (!(found && mark->isImported())) {
            found = mark;
        }
    }
    return found;
}

QRectF RXAttribtedTextView::noteRect(const BookNoteItem& note) {
    // Searches from the end and compares only the note each mark names as its own. With no match
    // the result is an empty rectangle.
    for (auto mark = noteSelectionRanges_.rbegin(); mark != noteSelectionRanges_.rend(); ++mark) {
        const std::shared_ptr<BookNoteItem> first = (*mark)->belongedNote();
        if (first && first->noteID() == note.noteID()) {
            return rectForRange((*mark)->rangeInPage());
        }
    }
    return QRectF();
}

// ---- Drawing ----

void RXAttribtedTextView::drawNoteUnderline(QPainter* context) {
    // The routine leaves its end points in the selection anchors; the handles of a selection
    // shown meanwhile must not move to a note's ends.
    const QPointF startOrigin = startOrigin_;
    const QPointF endOrigin = endOrigin_;
    const double startSize = selectStartFontSize_;
    const double endSize = selectEndFontSize_;
    const bool calculated = hasCaculatedSelectFrame_;
    for (const std::shared_ptr<NotePageLocationInfo>& mark : noteSelectionRanges_) {
        const platform::TextRange range = mark->rangeInPage();
        const std::shared_ptr<BookNoteItem> note = mark->belongedNote();
        const qint64 style =
            note && note->skinType() == kImportedSkin ? kImportedNoteStyle : kOwnNoteStyle;
        // The mark's end is exclusive and the routine expects the last character, hence the - 1. A
        // mark of length 0 then ends before it starts, and the routine returns without drawing.
        drawSelection(context, style, range.location, range.end() - 1);
    }
    startOrigin_ = startOrigin;
    endOrigin_ = endOrigin;
    selectStartFontSize_ = startSize;
    selectEndFontSize_ = endSize;
    hasCaculatedSelectFrame_ = calculated;
    currentHighLightBtn_ = nullptr;
}

double RXAttribtedTextView::underlineOffsetY(qint64) {
    return kUnderlineOffset;
}

void RXAttribtedTextView::drawSelection(QPainter* context, qint64 style, qint64 strStartIdx,
                                        qint64 strEndIdx) {
    const auto layout = frame();
    // Takes inclusive indices in ascending order. Reversed or negative ones draw nothing and leave
    // the anchors alone, so callers must sort the ends first.
    if (!context || !layout || strStartIdx < 0 || strEndIdx < strStartIdx) {
        return;
    }
    const auto startLine = layout->lineContainingIndex(strStartIdx);
    const auto endLine = layout->lineContainingIndex(strEndIdx);
    if (!startLine) {
        return;
    }
    // The painter's state is restored only at the very end, so no return may be placed between
    // here and there.
    context->save();
    applyStyle(context, style);
    const double rightLimit = bounds().width() - contentView_->edgeInsets().right;
    const QRectF startBox = characterBoxInLine(*startLine, strStartIdx);
    const double gx = startBox.x();
    const double gy = startBox.y();
    const qint64 lastVisible = lastNoneNewlineGlyIdxInLine(startLine.get());
    qint64 e2 = strEndIdx;
    double right = 0;
    // On a single line the end is pulled back before a closing line break, so the mark does not
    // reach for a character without glyphs. Across lines the first one is marked up to its last
    // character before the break.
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
    // Held to the content's right edge, so the mark does not run into the right inset.
    const double firstWidth = std::min(right - gx, rightLimit - gx);
    // The height reaches 5 below the baseline. With the line's top at 100 and the baseline at 120
    // it is 25, so for a character box that starts at 100 the underline lies at 125.
    const double firstHeight = kUnderlineOffset + startLine->baselineOrigin().y() - startFrame.y();
    // A stroke needs finite coordinates, which a first character without a usable box may not
    // supply. The selection fill skips this test.
    const bool drawable =
        style == kSelectionStyle || (isFinite(gx) && isFinite(gy) && isFinite(firstWidth));
    if (drawable && lineContainedMeaningfulText(*startLine)) {
        markLine(context, style, QRectF(gx, gy, firstWidth, firstHeight),
                 floorf32(gy + firstHeight));
    }
    // The start anchor is set even if the first line was not drawn.
    startOrigin_ = QPointF(gx, gy);
    selectStartFontSize_ = firstHeight;
    const double textBottom = contentView_->bounds().height() - contentView_->edgeInsets().top;
    for (const auto& line : layout->lines()) {
        // The first line is already done, and without a drawable start the other lines are left
        // out as well.
        if (!drawable || line == startLine) {
            continue;
        }
        const platform::TextRange range = line->stringRange();
        // Skips lines that end before the range or start after it.
        if (range.end() - 1 < strStartIdx || range.location > e2) {
            continue;
        }
        const QRectF lineFrame = line->frame();
        const double height = kUnderlineOffset + line->baselineOrigin().y() - lineFrame.y();
        const double underlineY = floorf32(line->baselineOrigin().y() + kUnderlineOffset);
        // The line that holds the end is marked only up to its last character, or to the last one
        // before a line break, then sets the end anchor and stops the loop. If no line holds the
        // end, the loop runs on to the page's last line.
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
        // A line whose baseline lies below this limit is not marked, but the loop goes on because
        // the line with the range's end is still to be found.
        if (line->baselineOrigin().y() > textBottom) {
            continue;
        }
        // A line between the two ends is marked over its full width, up to the content's right
        // edge.
        const double width = std::min(lineFrame.width(), rightLimit - lineFrame.x());
        if (lineContainedMeaningfulText(*line)) {
            markLine(context, style, QRectF(lineFrame.x(), lineFrame.y(), width, height),
                     underlineY);
        }
    }
    // The anchors now match what was drawn, so selectStartOrigin and selectEndOrigin return them
    // without computing them again.
    hasCaculatedSelectFrame_ = true;
    context->restore();
}
