/*
 * Lays out a title view and a fixed set of headline rows that are created once and reused for
 * whatever list arrives. The constructor gives the base the NoSubviews tag and then builds this
 * cell's own views. setTitle and setHeadLines change only text and visibility, while
 * layoutSubviews does the positioning.
 */
#include "src/enterprise/store/ToB_LPadHeadLinesCell.h"

#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/enterprise/store/ToB_LModuleTitleCell.h"
#include "src/enterprise/store/ToB_LPadReadStatisticsCell.h"
#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

#include <cmath>

namespace {

double padRowHeight() {
    return storemetrics::byIdiom(28, 30);
}

double padSideMargin() {
    return storemetrics::byIdiom(16, 20);
}

} // namespace

ToB_LPadHeadLinesCell::ToB_LPadHeadLinesCell(const QRectF& frame)
    : ToB_LHeadLinesCell(frame, NoSubviews{}) {
    _setupSubviews();
}

ToB_LPadHeadLinesCell::~ToB_LPadHeadLinesCell() = default;

// Flooring keeps this cell and the statistics cell within one row: for a width of 1024 they take
// floor(409.6) = 409 and floor(614.4) = 614, 1023 together. The height is borrowed from that cell
// so the two stay level.
QSizeF ToB_LPadHeadLinesCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(std::floor(0.4 * size.width()),
                  ToB_LPadReadStatisticsCell::itemSizeInsize(size).height());
}

void ToB_LPadHeadLinesCell::_setupSubviews() {
    auto* title = new ToB_LModuleTitleView();
    contentView()->addSubview(title);
    titleView_ = title;
    // The order of creation fixes the order on screen: index i is the same row here, in
    // layoutSubviews and in setHeadLines.
    for (int i = 0; i < kRowCount; ++i) {
        auto* row = new ToB_LPadHeadLineLabel();
        contentView()->addSubview(row);
        headLineLabels_.append(row);
    }
}

void ToB_LPadHeadLinesCell::layoutSubviews() {
    ToB_LHeadLinesCell::layoutSubviews();
    const QRectF b = contentView()->bounds();
    const double titleHeight = ToB_LModuleTitleCell::itemSizeInsize(bounds().size()).height();
    titleView_->setFrame(QRectF(0, 0, b.width(), titleHeight));
    // The rows stand one under the other below the title (44 + 6 x 30 fill the 224 points).
    double top = titleHeight;
    for (ToB_LPadHeadLineLabel* row : headLineLabels_) {
        row->setFrame(QRectF(padSideMargin(), top, std::max(0.0, b.width() - 2 * padSideMargin()),
                             padRowHeight()));
        top += padRowHeight();
    }
}

void ToB_LPadHeadLinesCell::setTitle(const QString& title) {
    titleView_->titleLabel()->setText(title);
    titleView_->indicator()->setHidden(true);
}

void ToB_LPadHeadLinesCell::setHeadLines(const HeadLines& headLines) {
    // The loop runs over the rows, not the headlines, so extra headlines are ignored and unused
    // rows lose their old text. With four headlines, rows 4 and 5 are hidden and emptied; a null
    // entry inside the list leaves its row visible but blank.
    for (qsizetype i = 0; i < headLineLabels_.size(); ++i) {
        ToB_LPadHeadLineLabel* row = headLineLabels_.at(i);
        const bool shown = i < headLines.size();
        row->setHidden(!shown);
        row->textLabel()->setText(shown && headLines.at(i) ? headLines.at(i)->title() : QString());
    }
}
