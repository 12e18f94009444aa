#pragma once
// The tablet's reading-statistics cell: its own title row over the statistics; 60 per cent of
// the width, sharing a row with the headlines cell.

#include "src/enterprise/store/ToB_LModuleTitleView.h"
#include "src/enterprise/store/ToB_LReadStatisticsCell.h"

#include <QtCore/QPointer>

class ToB_LPadReadStatisticsCell : public ToB_LReadStatisticsCell {
    Q_OBJECT

public:
    explicit ToB_LPadReadStatisticsCell(const QRectF& frame = QRectF());
    ~ToB_LPadReadStatisticsCell() override;

    // (floor(0.6 w), the statistics row's height + 44).
    static QSizeF itemSizeInsize(const QSizeF& size);

    // The statistics, then the record's module name as the title.
    void
    updateWithToB_LReadStatistic(const std::shared_ptr<ToB_LReadStatistic>& statistic) override;
    ToB_LModuleTitleView* titleView() const { return titleView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<ToB_LModuleTitleView> titleView_;
};
