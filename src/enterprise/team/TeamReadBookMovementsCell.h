#pragma once
// The reading-periods card of the team page ("阅读时段"): a line on when the members like to
// read and a curve of reading activity over the two-hour slots of a day, with the period
// selector under the plot. No request stands behind it: reLoadData shows a fixed sample, and
// resetData shows any dictionary of that shape ("description", "chartDataArr"). The curve
// takes data once; later data changes the description only.

#include "src/enterprise/team/QVCurveLineChart.h"
#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadTimeTitleView.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class TeamReadBookMovementsCell : public TeamReadBookBaseCell {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "阅读时段";
    static constexpr char kSampleDescription[] = "团队喜欢在18:00-22:00阅读";
    static constexpr double kTitleTop = 24;
    static constexpr double kDescribeGap = 20;
    static constexpr double kDescribeHeight = 12;
    static constexpr double kChartGap = 27;
    // Room under the plot for the period selector.
    static constexpr double kChartBottomMargin = 77;
    static constexpr double kBottom = 32;
    static inline const QColor kDescribeColor{165, 165, 165};
    static inline const QColor kLineColor{58, 161, 255};
    static inline const QColor kGradientTopColor{205, 235, 254};

    explicit TeamReadBookMovementsCell(CellStyle style = CellStyle::Subtitle,
                                       const QString& reuseIdentifier = QString());
    ~TeamReadBookMovementsCell() override;

    // The side margin: 16, 24 on a tablet.
    static double sideMargin();
    // The plot: the slide panel's width less both margins, and a quarter of that.
    static double chartWidth();
    static double chartHeight();
    // The sample day: thirteen two-hour slots from "0" round to "0", busiest at "22".
    static QVariantMap sampleData();

    void reLoadData() override;
    void resetData(const QVariantMap& data) override;
    double getHeight() const override;
    void needHiddenSubViews(bool hidden) override;

    TeamReadTimeTitleView* mainTitleView() const { return mainTitleView_; }
    platform::Label* describeLab() const { return describeLab_; }
    QVCurveLineChart* lineChart() const { return lineChart_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<TeamReadTimeTitleView> mainTitleView_;
    QPointer<platform::Label> describeLab_;
    QPointer<QVCurveLineChart> lineChart_;
};
