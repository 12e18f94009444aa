#pragma once
// The top bar of the team reading-experience page, in place of the navigation bar: back and
// share buttons and the title over a background that starts transparent. State 1 (over the
// head) draws them white without the bottom rule; state 2 (the head scrolled away) draws the
// buttons blue, the title dark and shows the rule. The page sets the background's alpha.

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class TeamExperienceTopBar : public platform::View {
    Q_OBJECT

public:
    static constexpr char kBackImageName[] = "navbar_back";
    static constexpr char kTabletBackImageName[] = "Btn_Bar_Close";
    static constexpr char kShareImageName[] = "navbar_share";
    static constexpr qint32 kOverHeadState = 1;
    static constexpr qint32 kPastHeadState = 2;

    explicit TeamExperienceTopBar(const QRectF& frame = QRectF());
    ~TeamExperienceTopBar() override;

    qint32 stateType() const { return stateType_; }
    // 1 or 2; any other value is kept and changes nothing.
    void setStateType(qint32 stateType);

    platform::View* bgView() const { return bgView_; }
    platform::Button* backBtn() const { return backBtn_; }
    platform::Button* shareBtn() const { return shareBtn_; }
    platform::Label* titleLab() const { return titleLab_; }
    platform::View* bottomLine() const { return bottomLine_; }

protected:
    void layoutSubviews() override;

private:
    static inline const QColor kBarColor = QColor::fromRgbF(252 / 255.0, 252 / 255.0, 252 / 255.0);
    static inline const QColor kPastHeadTint{0, 153, 255};
    static inline const QColor kPastHeadTitle{51, 51, 51};
    static inline const QColor kLineColor = QColor::fromRgbF(0.75, 0.75, 0.75);
    static constexpr double kBackLeft = 10;
    static constexpr double kPhoneButtonTop = 8;
    static constexpr double kButtonWidth = 32;
    static constexpr double kShareRight = 15;
    static constexpr double kTitleInset = 20;
    static constexpr double kPhoneTitleTop = 16;
    static constexpr double kLineHeight = 0.5;
    static constexpr double kTitleFontSize = 17;

    void tintButtons(const QColor& color);

    qint32 stateType_ = 0;
    QPointer<platform::View> bgView_;
    QPointer<platform::Button> backBtn_;
    QPointer<platform::Button> shareBtn_;
    QPointer<platform::Label> titleLab_;
    QPointer<platform::View> bottomLine_;
};
