#pragma once
// The summary block of the reading-time card: "本周累计阅读达", the centred time row (days,
// hours, minutes as given, neither split nor carried) and a one-line comment under it.

#include "src/enterprise/team/TeamReadTimeShowView.h"

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

class TeamReadTimeInfoView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kSubTitle[] = "本周累计阅读达";
    static constexpr char kDayFormat[] = "%ld ";
    static constexpr char kNumberFormat[] = "%ld";
    static constexpr double kTextHeight = 10;
    static constexpr double kTimeGap = 10;
    static constexpr double kDescribeGap = 15;
    // The time row's width past the day box: the five fixed boxes (144) less 8, so that "分"
    // reaches 8 points past the row's right edge.
    static constexpr double kTimeRowExtra = 84 + 60 - 8;
    static inline const QColor kSubTitleColor{165, 165, 165};
    static inline const QColor kDescribeColor{153, 153, 153};

    explicit TeamReadTimeInfoView(const QRectF& frame = QRectF());
    ~TeamReadTimeInfoView() override;

    // 80, the block's height.
    static double teamReadTimeInfoViewHeight();
    // The side inset of the texts: 16, 24 on a tablet.
    static double sideInset();

    // "day", "hour" and "minutes" (integers; missing: 0) and "description".
    void setDataDic(const QVariantMap& data);

    platform::Label* subTitleLab() const { return subTitleLab_; }
    platform::Label* describeLab() const { return describeLab_; }
    TeamReadTimeShowView* timeShowView() const { return timeShowView_; }
    // The width the time row has now.
    double timeShowWidth() const { return timeShowWidth_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> subTitleLab_;
    QPointer<platform::Label> describeLab_;
    QPointer<TeamReadTimeShowView> timeShowView_;
    double timeShowWidth_ = 0;
};
