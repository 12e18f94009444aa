#pragma once
// The reading-impressions card of the team page ("阅读有感"): three boxes with the totals of
// book reviews, chats and notes and how they changed, and under them last week's three counts
// beside a bar chart of last week's days. There is no request: reLoadData shows a fixed sample
// set. The bars keep the first data they get; texts and boxes follow every resetData.

#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookSenseView.h"
#include "src/enterprise/team/TeamReadTimeTitleView.h"
#include "src/ui/QVBarChart.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>

class TeamReadBookSenseCell : public TeamReadBookBaseCell {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "阅读有感";
    static constexpr char kReviewsTitle[] = "总书评数";
    static constexpr char kChatsTitle[] = "总杂谈数";
    static constexpr char kNotesTitle[] = "总笔记数";
    static constexpr char kLastWeekTitle[] = "上周数据";
    static constexpr char kFirstDay[] = "周一";
    static constexpr char kLastDay[] = "周日";
    static constexpr char kTotalDataKey[] = "totalData";
    static constexpr char kWeakDataKey[] = "weakData";
    static constexpr char kWeakChartDataKey[] = "weakChartData";
    static constexpr char kBookReviewCountKey[] = "bookReviewCount";
    static constexpr char kCommentsCountKey[] = "commentsCount";
    static constexpr char kNotesCountKey[] = "notesCount";
    static constexpr char kBookReviewFormat[] = "书评%ld条";
    static constexpr char kCommentsFormat[] = "评论%ld条";
    static constexpr char kNotesFormat[] = "笔记%ld条";
    static constexpr double kChartHeight = 100;

    explicit TeamReadBookSenseCell(CellStyle style = CellStyle::Subtitle,
                                   const QString& reuseIdentifier = QString());
    ~TeamReadBookSenseCell() override;

    // The fixed sample set: three boxes of 112, last week's counts of 123, seven days.
    static QVariantMap sampleData();

    void reLoadData() override;
    void resetData(const QVariantMap& data) override;
    // 329: the title, the boxes, last week's column and the day labels with their gaps.
    double getHeight() const override;

    TeamReadTimeTitleView* mainTitleView() const { return mainTitleView_; }
    platform::View* senseViewContainer() const { return senseViewContainer_; }
    TeamReadBookSenseView* leftSenseView() const { return leftSenseView_; }
    TeamReadBookSenseView* middleSenseView() const { return middleSenseView_; }
    TeamReadBookSenseView* rightSenseView() const { return rightSenseView_; }
    platform::View* leftInfoViewContainer() const { return leftInfoViewContainer_; }
    platform::Label* leftTitleLab() const { return leftTitleLab_; }
    platform::Label* bookReviewCountLab() const { return bookReviewCountLab_; }
    platform::Label* commentsCountLab() const { return commentsCountLab_; }
    platform::Label* notesCountLab() const { return notesCountLab_; }
    QVBarChart* barChart() const { return barChart_; }
    platform::Label* firstDayLab() const { return firstDayLab_; }
    platform::Label* lastDayLab() const { return lastDayLab_; }

protected:
    void layoutSubviews() override;

private:
    static double margin();
    static double chartWidth();

    QPointer<TeamReadTimeTitleView> mainTitleView_;
    QPointer<platform::View> senseViewContainer_;
    QPointer<TeamReadBookSenseView> leftSenseView_;
    QPointer<TeamReadBookSenseView> middleSenseView_;
    QPointer<TeamReadBookSenseView> rightSenseView_;
    QPointer<platform::View> leftInfoViewContainer_;
    QPointer<platform::Label> leftTitleLab_;
    QPointer<platform::Label> bookReviewCountLab_;
    QPointer<platform::Label> commentsCountLab_;
    QPointer<platform::Label> notesCountLab_;
    QPointer<QVBarChart> barChart_;
    QPointer<platform::Label> firstDayLab_;
    QPointer<platform::Label> lastDayLab_;
};
