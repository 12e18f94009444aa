#pragma once
// The reading-time card of the team page ("阅读时长"): this week's total reading as days,
// hours and minutes under "本周累计阅读达", a comment line, and a line chart of reading hours
// over seven days. No request stands behind it: reLoadData shows a fixed sample, and
// resetData shows any dictionary of that shape ("info" for the summary, "chartDataArr" for the
// chart). The chart takes data once; later data changes the texts only.

#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadTimeInfoView.h"
#include "src/enterprise/team/TeamReadTimeTitleView.h"
#include "src/ui/QVLineChart.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class TeamReadTimeCell : public TeamReadBookBaseCell {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "阅读时长";
    static constexpr double kTitleTop = 24;
    static constexpr double kGap = 20;
    static constexpr double kBottom = 32;
    static constexpr double kChartAspect = 2.5;
    static inline const QColor kAxisColor{165, 165, 165};
    static inline const QColor kLineColor{58, 161, 255};
    static inline const QColor kGradientTopColor{205, 235, 254};

    explicit TeamReadTimeCell(CellStyle style = CellStyle::Subtitle,
                              const QString& reuseIdentifier = QString());
    ~TeamReadTimeCell() override;

    // The chart's size: the slide panel's width less 32 (48 on a tablet), and that / 2.5.
    static double chartWidth();
    static double chartHeight();
    // The sample of this week's reading.
    static QVariantMap sampleData();

    void reLoadData() override;
    void resetData(const QVariantMap& data) override;
    double getHeight() const override;
    void needHiddenSubViews(bool hidden) override;

    TeamReadTimeTitleView* mainTitleView() const { return mainTitleView_; }
    TeamReadTimeInfoView* readTimeInfoView() const { return readTimeInfoView_; }
    QVLineChart* lineChart() const { return lineChart_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<TeamReadTimeTitleView> mainTitleView_;
    QPointer<TeamReadTimeInfoView> readTimeInfoView_;
    QPointer<QVLineChart> lineChart_;
};
