/*
 * Shows a clock label with a battery outline beside it and redraws each part when its value is
 * set. The constructor creates all three subviews, so the setters can use them at once. The level
 * bar is a child of the outline, so its frame is in the outline's coordinates. A new charge
 * changes just the bar's width, while a tint remakes both pictures.
 */
#include "reader-tools/ReadBatteryAndTime.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/Resizable.h"
#include "ui/Tint.h"

#include <algorithm>
#include <cmath>

ReadBatteryAndTime::ReadBatteryAndTime(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);

    timeLabel_ = new platform::Label(kTimeLabelFrame);
    timeLabel_->setFont(platform::systemFont(kTimeFontSize));
    timeLabel_->setTextAlignment(platform::TextAlignment::Right);
    timeLabel_->setBackgroundColor(Qt::transparent);
    timeLabel_->setTextColor(QColor::fromRgb(kUntintedTextColor));
    addSubview(timeLabel_);

    batteryBody_ = new platform::ImageView(
        QRectF(QPointF(kTimeLabelFrame.right() + kBodyGap, kTimeLabelFrame.top()), kBodySize));
    batteryBody_->setImage(platform::Image::named(QString::fromLatin1(kBodyImageName)));
    addSubview(batteryBody_);

    batteryLevel_ = new platform::ImageView(QRectF(kLevelX, 0, 0, kBodySize.height()));
    batteryLevel_->setImage(
        Resizable::resizableImageWithName(QString::fromLatin1(kLevelImageName)));
    batteryBody_->addSubview(batteryLevel_);
}

void ReadBatteryAndTime::setReadBatteryLevel(double level) {
    // NaN and infinity count as 1, so the bar's width stays finite. The stored value is not
    // capped: 1.4 is kept as 1.4, though the bar is drawn for 1.
    readBatteryLevel_ = std::isfinite(level) ? std::abs(level) : 1;
    const double shown = std::min(readBatteryLevel_, 1.0);
    // A level of 0.5 gives a bar 10 points wide.
    batteryLevel_->setFrame(QRectF(kLevelX, 0, kFullLevelWidth * shown, kBodySize.height()));
}

void ReadBatteryAndTime::setSysTime(const QString& text) {
    sysTime_ = text;
    timeLabel_->setText(text);
}

void ReadBatteryAndTime::setTintColor(const QColor& color) {
    if (!color.isValid()) {
        return;
    }
    const platform::Image body = platform::Image::named(QString::fromLatin1(kBodyImageName));
    if (!body.isNull()) {
        batteryBody_->setImage(Tint::imageWithTintColor(body, color));
    }
    const platform::Image level = platform::Image::named(QString::fromLatin1(kLevelImageName));
    if (!level.isNull()) {
        batteryLevel_->setImage(Resizable::resizabledImage(Tint::imageWithTintColor(level, color)));
    }
    timeLabel_->setTextColor(color);
}
