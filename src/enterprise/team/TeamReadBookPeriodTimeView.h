#pragma once
// The strip under the curve chart that names its slots and lets the user pick one: a night icon
// over the first slot, a sun in the middle and a night icon over the last, a thin rule under
// them, one small label per slot under the rule (the night slots 0 to 2 and 10 to 12 on a pale
// ground) and one invisible button per slot, tagged 300 + its index, over the whole height.
// The labels and buttons are placed once, from the frame given at creation; the icons and
// the rule follow the view's size.

#include "src/enterprise/team/TeamReadBookPeriodTimeViewDelegate.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QColor>

class TeamReadBookPeriodTimeView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kNightImageName[] = "icon_night";
    static constexpr char kSunImageName[] = "icon_sun";
    static constexpr int kFirstSlotTag = 300;
    static constexpr double kIconSide = 9;
    static constexpr double kRuleGap = 9;
    static constexpr double kRuleHeight = 1;
    static constexpr double kLabelFontSize = 10;
    static inline const QColor kRuleColor{217, 217, 217};
    static inline const QColor kNightColor{245, 247, 250};
    static inline const QColor kLabelColor = QColor::fromRgbF(0.6f, 0.6f, 0.6f);

    // One slot per title; the icons start `imageTopMargin` below the top.
    TeamReadBookPeriodTimeView(const QRectF& frame, const QStringList& titleArr,
                               double imageTopMargin);
    ~TeamReadBookPeriodTimeView() override;

    // Whether slot `index` is a night slot, shaded: 0 to 2 and 10 to 12.
    static bool isNightSlot(int index);

    // The action of every slot button: tells the delegate the slot's index.
    void tapBtn(platform::Button* sender);

    TeamReadBookPeriodTimeViewDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    void setDelegate(TeamReadBookPeriodTimeViewDelegate* delegate);

    platform::ImageView* leftImageView() const { return leftImageView_; }
    platform::ImageView* middleImageView() const { return middleImageView_; }
    platform::ImageView* rightImageView() const { return rightImageView_; }
    platform::View* lineView() const { return lineView_; }

protected:
    void layoutSubviews() override;

private:
    double slotWidth() const;

    int slotCount_ = 0;
    double imageTopMargin_ = 0;
    QPointer<platform::ImageView> leftImageView_;
    QPointer<platform::ImageView> middleImageView_;
    QPointer<platform::ImageView> rightImageView_;
    QPointer<platform::View> lineView_;
    TeamReadBookPeriodTimeViewDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};
