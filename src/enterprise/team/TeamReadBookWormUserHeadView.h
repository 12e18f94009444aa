#pragma once
// One of the first three places of the bookworm ranking: a round avatar over a ribbon with the
// place text, the nick name and the read time centred below. The first place is the big head
// and wears a crown. Shows nothing until its first entry.

#include "src/ui/WebImageButton.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

class TeamReadBookWormUserHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kCrownImageName[] = "icon_crown";
    static constexpr char kBigRibbonImageName[] = "icon_ranking_bg_big";
    static constexpr char kRibbonImageName[] = "icon_ranking_bg";

    TeamReadBookWormUserHeadView(const QRectF& frame, bool isShowTopImage);
    ~TeamReadBookWormUserHeadView() override;

    static double teamReadBookWormUserHeadViewBigHeight() { return 138.5; }
    static double teamReadBookWormUserHeadViewSmallHeight() { return 106; }

    // The place, nick name, read time and avatar of `entry`, replacing what was shown.
    void updateHeadViewInfo(const QVariantMap& entry);

    bool isShowTopImage() const { return isShowTopImage_; }
    WebImageButton* headView() const { return headView_; }
    platform::ImageView* topImageView() const { return topImageView_; }
    platform::ImageView* bottomImageView() const { return bottomImageView_; }
    platform::Label* rankingLab() const { return rankingLab_; }
    platform::Label* nickNameLab() const { return nickNameLab_; }
    platform::Label* readTimeLab() const { return readTimeLab_; }

protected:
    void layoutSubviews() override;

private:
    bool isShowTopImage_;
    QPointer<WebImageButton> headView_;
    QPointer<platform::ImageView> topImageView_;
    QPointer<platform::ImageView> bottomImageView_;
    QPointer<platform::Label> rankingLab_;
    QPointer<platform::Label> nickNameLab_;
    QPointer<platform::Label> readTimeLab_;
};
