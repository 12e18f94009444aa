#pragma once
// Places four and five of the bookworm ranking as a row: avatar, nick name and read time, a
// bar over a grey track whose length is the read time's share of the 168 hours of a week
// (grown in over a second), and the place number at the right. The owner sets rankViewWidth()
// and the bar's colours before the entry arrives; the bar's length is worked out from
// rankViewWidth(), not from the row's frame.

#include "src/ui/WebImageButton.h"

#include "platform/views/Animation.h"
#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <optional>

class TeamReadBookWormRankView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kAnimationKey[] = "strokeEndAnimation";
    static constexpr double kWeekHours = 168;

    explicit TeamReadBookWormRankView(const QRectF& frame = QRectF());
    ~TeamReadBookWormRankView() override;

    static double teamReadBookWormRankViewHeight() { return 50; }

    // The texts and avatar of `entry`, then its bar.
    void updateHeadViewInfo(const QVariantMap& entry);
    // Adds a bar of `hours` over the track; a week or more fills the track and stops there.
    void strokeChartWithReadTime(double hours);
    // The track's length for the present rankViewWidth().
    double trackWidth() const;

    double rankViewWidth() const { return rankViewWidth_; }
    void setRankViewWidth(double width) { rankViewWidth_ = width; }
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color) { strokeColor_ = color; }
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { fillColor_ = color; }

    WebImageButton* headView() const { return headView_; }
    platform::Label* nickNameLab() const { return nickNameLab_; }
    platform::Label* readTimeLab() const { return readTimeLab_; }
    platform::Label* rankingLab() const { return rankingLab_; }
    platform::View* percentageView() const { return percentageView_; }
    // The bar drawn last; null before the first.
    platform::ShapeLayer* barLayer() const { return barLayer_; }

protected:
    void layoutSubviews() override;

private:
    const platform::LayerAnimation& pathAnimation();

    double rankViewWidth_ = 0;
    QColor strokeColor_;
    QColor fillColor_;
    std::optional<platform::LayerAnimation> pathAnimation_;
    QPointer<WebImageButton> headView_;
    QPointer<platform::Label> nickNameLab_;
    QPointer<platform::Label> readTimeLab_;
    QPointer<platform::Label> rankingLab_;
    QPointer<platform::View> percentageView_;
    QPointer<platform::ShapeLayer> barLayer_;
};
