#pragma once
// The clock and battery gauge at the foot of a page: the time text right-aligned in a
// 36-point label, and two points to its right a battery outline with a level bar inside it,
// 20 points at a full charge. All of it takes one tint colour (the page's secondary text).

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

class ReadBatteryAndTime : public platform::View {
    Q_OBJECT

public:
    static constexpr char kBodyImageName[] = "Reader_Battery_Body";
    static constexpr char kLevelImageName[] = "Reader_Battery_Level";
    static constexpr QRectF kTimeLabelFrame{0, 0, 36, 12};
    static constexpr qreal kTimeFontSize = 12;
    static constexpr qreal kBodyGap = 2;
    static constexpr QSizeF kBodySize{26, 12};
    // The level bar: from x 2 inside the body, 20 points at a full charge, the body's height.
    static constexpr qreal kLevelX = 2;
    static constexpr qreal kFullLevelWidth = 20;
    // The clock's colour until the page tints it.
    static constexpr QRgb kUntintedTextColor = 0xA5A5A5;

    explicit ReadBatteryAndTime(const QRectF& frame = QRectF());

    double readBatteryLevel() const { return readBatteryLevel_; }
    // The charge, 0 to 1. The size is taken, so the -1 a device gives when it cannot tell
    // shows a full bar; anything past 1 shows a full bar as well.
    void setReadBatteryLevel(double level);
    QString sysTime() const { return sysTime_; }
    void setSysTime(const QString& text);
    // Tints the outline, the level bar and the clock text.
    void setTintColor(const QColor& color);

    platform::Label* timeLabel() const { return timeLabel_; }
    platform::ImageView* batteryBody() const { return batteryBody_; }
    platform::ImageView* batteryLevel() const { return batteryLevel_; }

private:
    double readBatteryLevel_ = 0;
    QString sysTime_;
    QPointer<platform::Label> timeLabel_;
    QPointer<platform::ImageView> batteryBody_;
    QPointer<platform::ImageView> batteryLevel_;
};
