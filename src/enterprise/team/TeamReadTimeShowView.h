#pragma once
// The time row of the reading-time card: a boxed day number with "天", a boxed hour number
// with "时" and a boxed minute number with "分". The day box is as wide as its text; the other
// boxes are 30 wide and the unit labels 28. The summary block sets the texts.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class TeamReadTimeShowView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kDayText[] = "天";
    static constexpr char kHourText[] = "时";
    static constexpr char kMinutesText[] = "分";
    static constexpr double kRowHeight = 35;
    static constexpr double kUnitWidth = 28;
    static constexpr double kNumberWidth = 30;
    static constexpr double kNumberFontSize = 21;
    static constexpr double kUnitFontSize = 12;
    static constexpr double kCornerRadius = 6;
    static inline const QColor kTextColor{0, 153, 255};

    explicit TeamReadTimeShowView(const QRectF& frame = QRectF());
    ~TeamReadTimeShowView() override;

    platform::Label* dayShowLab() const { return dayShowLab_; }
    platform::Label* dayLab() const { return dayLab_; }
    platform::Label* hourShowLab() const { return hourShowLab_; }
    platform::Label* hourLab() const { return hourLab_; }
    platform::Label* minutesShowLab() const { return minutesShowLab_; }
    platform::Label* minutesLab() const { return minutesLab_; }

protected:
    void layoutSubviews() override;

private:
    platform::Label* addLabel(double fontSize, bool boxed, const char* text = nullptr);

    QPointer<platform::Label> dayShowLab_;
    QPointer<platform::Label> dayLab_;
    QPointer<platform::Label> hourShowLab_;
    QPointer<platform::Label> hourLab_;
    QPointer<platform::Label> minutesShowLab_;
    QPointer<platform::Label> minutesLab_;
};
