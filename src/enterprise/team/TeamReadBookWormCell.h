#pragma once
// The bookworm card of the team page ("上周书虫"): last week's five longest readers, the first
// three on a podium of heads (the champion in the middle, raised and crowned), the fourth and
// fifth as rows with a time bar, and "查看更多排行" at the foot, which opens nothing yet. There
// is no ranking request: reLoadData shows a fixed sample set. The card keeps the first entries
// it is given.

#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookWormRankView.h"
#include "src/enterprise/team/TeamReadBookWormUserHeadView.h"
#include "src/enterprise/team/TeamReadTimeTitleView.h"

#include "platform/views/Button.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantList>

class TeamReadBookWormCell : public TeamReadBookBaseCell {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "上周书虫";
    static constexpr int kShownPlaces = 5;

    explicit TeamReadBookWormCell(CellStyle style = CellStyle::Subtitle,
                                  const QString& reuseIdentifier = QString());
    ~TeamReadBookWormCell() override;

    // The fixed sample ranking, five places in order.
    static QVariantList sampleEntries();

    void reLoadData() override;
    using TeamReadBookBaseCell::resetData;
    // Keeps and shows `entries` (place order, the champion first) while the card holds none;
    // later calls change nothing. Places without an entry are hidden; after the fifth, entries
    // are kept but not shown.
    void resetData(const QVariantList& entries);
    double getHeight() const override;

    const QVariantList& dataArr() const { return dataArr_; }
    TeamReadTimeTitleView* mainTitleView() const { return mainTitleView_; }
    TeamReadBookWormUserHeadView* middleUserView() const { return middleUserView_; }
    TeamReadBookWormUserHeadView* leftUserView() const { return leftUserView_; }
    TeamReadBookWormUserHeadView* rightUserView() const { return rightUserView_; }
    TeamReadBookWormRankView* topRankView() const { return topRankView_; }
    TeamReadBookWormRankView* bottomRankView() const { return bottomRankView_; }
    platform::Button* lookMoreBtn() const { return lookMoreBtn_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<TeamReadTimeTitleView> mainTitleView_;
    QPointer<TeamReadBookWormUserHeadView> middleUserView_;
    QPointer<TeamReadBookWormUserHeadView> leftUserView_;
    QPointer<TeamReadBookWormUserHeadView> rightUserView_;
    QPointer<TeamReadBookWormRankView> topRankView_;
    QPointer<TeamReadBookWormRankView> bottomRankView_;
    QPointer<platform::Button> lookMoreBtn_;
    QVariantList dataArr_;
};
