/*
 * Wraps the statistics view in a cell: the view is created once and each record, null included, is
 * passed straight on to it. The cell's height depends only on the device, its width on the caller.
 */
#include "src/enterprise/store/ToB_LReadStatisticsCell.h"

#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

ToB_LReadStatisticsCell::ToB_LReadStatisticsCell(const QRectF& frame)
    : BSBasicCell(frame) {
    auto* view = new ToB_LReadStatisticsView(contentView()->bounds());
    contentView()->addSubview(view);
    statisticsView_ = view;
}

ToB_LReadStatisticsCell::~ToB_LReadStatisticsCell() = default;

QSizeF ToB_LReadStatisticsCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), storemetrics::byIdiom(136, 180));
}

void ToB_LReadStatisticsCell::updateWithToB_LReadStatistic(
    const std::shared_ptr<ToB_LReadStatistic>& statistic) {
    statisticsView_->updateWithToB_LReadStatistic(statistic);
}

// The view fills the content here, so a subclass that wants another frame must set it after
// calling this.
void ToB_LReadStatisticsCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    statisticsView_->setFrame(contentView()->bounds());
}
