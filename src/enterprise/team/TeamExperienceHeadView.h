#pragma once
// The head of the team reading-experience page: on its background picture the organisation's
// logo and short name, the days since it joined and its members, and the books the team has
// read. It asks the card service for these figures itself ("tobCompanyInfoAndBookCount");
// until they come only the background, the rule, the badge and the fixed title show. A failed
// request leaves the labels empty; only a transport failure is told, in an error HUD.
// Main thread only.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

class TeamExperienceHeadView : public platform::ImageView {
    Q_OBJECT

public:
    static constexpr char kFunctionId[] = "tobCompanyInfoAndBookCount";
    static constexpr char kBackgroundImageName[] = "TeamExperience_Head_bg";
    static constexpr char kLineImageName[] = "write_line";
    static constexpr char kBadgeImageName[] = "bg_huizhang";
    static constexpr char kLogoPlaceholderImageName[] = "ToB_Icon_Logo_Default_Round";
    static constexpr char kTeamReadTitle[] = "团队累积阅读";
    static constexpr char kDescribeFormat[] = "入驻天数：%ld天  ｜  %ld人";
    static constexpr char kCountFormat[] = "%ld本";

    explicit TeamExperienceHeadView(const QRectF& frame = QRectF());
    ~TeamExperienceHeadView() override;

    // 385, the view's height.
    static double getHeight();

    // Asks for the figures and shows them when they come.
    void reLoadData();
    // Fills the labels and the logo from a reply whose "code" is 0.
    void resetData(const QVariantMap& reply);

    platform::ImageView* enterpriseIconView() const { return enterpriseIconView_; }
    platform::Label* enterpriseNameLab() const { return enterpriseNameLab_; }
    platform::Label* enterpriseDescribeLab() const { return enterpriseDescribeLab_; }
    platform::ImageView* lineView() const { return lineView_; }
    platform::ImageView* teamReadIconView() const { return teamReadIconView_; }
    platform::Label* teamReadTitleLab() const { return teamReadTitleLab_; }
    platform::Label* teamReadCountLab() const { return teamReadCountLab_; }
    platform::Label* teamReadDescribeLab() const { return teamReadDescribeLab_; }

protected:
    void layoutSubviews() override;

private:
    static constexpr double kHeight = 385;
    static constexpr double kIconSide = 68;
    static constexpr double kIconTop = 82;
    static constexpr double kSideInset = 16;
    static constexpr double kNameGap = 16;
    static constexpr double kNameHeight = 24;
    static constexpr double kDescribeGap = 12;
    static constexpr double kDescribeHeight = 10;
    static constexpr double kLineGap = 24;
    static constexpr double kLineHeight = 1;
    static constexpr double kBadgeGap = 24;
    static constexpr double kBadgeLeft = 32;
    static constexpr double kBadgeWidth = 64;
    static constexpr double kBadgeHeight = 50;
    static constexpr double kTitleLeftGap = 20;
    static constexpr double kTitleHeight = 9;
    static constexpr double kCountGap = 8;
    static constexpr double kCountHeight = 30;
    static constexpr double kCountDescribeGap = 10;
    static constexpr double kCountDescribeHeight = 17;

    platform::Label* addLabel(const QFont& font, platform::TextAlignment alignment);

    QPointer<platform::ImageView> enterpriseIconView_;
    QPointer<platform::Label> enterpriseNameLab_;
    QPointer<platform::Label> enterpriseDescribeLab_;
    QPointer<platform::ImageView> lineView_;
    QPointer<platform::ImageView> teamReadIconView_;
    QPointer<platform::Label> teamReadTitleLab_;
    QPointer<platform::Label> teamReadCountLab_;
    QPointer<platform::Label> teamReadDescribeLab_;
};
