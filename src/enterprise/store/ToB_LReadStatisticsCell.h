#pragma once
// The phone's reading-statistics row of the enterprise home (its title is a row of its own).

#include "src/enterprise/store/ToB_LReadStatisticsView.h"
#include "src/store/BSBasicCell.h"

#include <QtCore/QPointer>

#include <memory>

class ToB_LReadStatistic;

class ToB_LReadStatisticsCell : public BSBasicCell {
    Q_OBJECT

public:
    explicit ToB_LReadStatisticsCell(const QRectF& frame = QRectF());
    ~ToB_LReadStatisticsCell() override;

    // (w, 136) on a phone, (w, 180) on a tablet.
    static QSizeF itemSizeInsize(const QSizeF& size);

    virtual void updateWithToB_LReadStatistic(const std::shared_ptr<ToB_LReadStatistic>& statistic);
    ToB_LReadStatisticsView* statisticsView() const { return statisticsView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<ToB_LReadStatisticsView> statisticsView_;
};
