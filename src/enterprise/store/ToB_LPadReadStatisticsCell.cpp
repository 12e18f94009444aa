/*
 * Adds a title view above the statistics view that the base cell creates and fills. An update
 * hands the record to the base and then takes the title from the same record. Layout also runs the
 * base first, then replaces the frame the base gave the statistics view.
 */
#include "src/enterprise/store/ToB_LPadReadStatisticsCell.h"

#include "src/enterprise/store/ToB_LModuleTitleCell.h"
#include "src/enterprise/store/ToB_LReadStatistic.h"

#include <cmath>

ToB_LPadReadStatisticsCell::ToB_LPadReadStatisticsCell(const QRectF& frame)
    : ToB_LReadStatisticsCell(frame) {
    auto* title = new ToB_LModuleTitleView();
    contentView()->addSubview(title);
    titleView_ = title;
}

ToB_LPadReadStatisticsCell::~ToB_LPadReadStatisticsCell() = default;

QSizeF ToB_LPadReadStatisticsCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(std::floor(0.6 * size.width()),
                  ToB_LReadStatisticsCell::itemSizeInsize(size).height() +
                      ToB_LModuleTitleCell::itemSizeInsize(size).height());
}

void ToB_LPadReadStatisticsCell::updateWithToB_LReadStatistic(
    const std::shared_ptr<ToB_LReadStatistic>& statistic) {
    ToB_LReadStatisticsCell::updateWithToB_LReadStatistic(statistic);
    titleView_->titleLabel()->setText(statistic ? statistic->moduleName() : QString());
}

void ToB_LPadReadStatisticsCell::layoutSubviews() {
    // The base stretches the statistics view over the whole content, so this call must come before
    // the frames below or it would undo them.
    ToB_LReadStatisticsCell::layoutSubviews();
    const QRectF b = contentView()->bounds();
    const double titleHeight = ToB_LModuleTitleCell::itemSizeInsize(b.size()).height();
    titleView_->setFrame(QRectF(0, 0, b.width(), titleHeight));
    const double statisticsHeight = ToB_LReadStatisticsCell::itemSizeInsize(b.size()).height();
    // The statistics hang from the bottom edge: on a tablet, in a cell 224 high, they start at 224
    // - 180 = 44, right under the title.
    statisticsView()->setFrame(
        QRectF(0, b.height() - statisticsHeight, b.width(), statisticsHeight));
}
