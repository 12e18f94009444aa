/*
 * The constructor builds the three subviews once, placing them from the width of the frame it is
 * given and from the device type. Later calls only pass through: picture, text and colour go to
 * the image view and label, target and enabled state to the button. Nothing here lays the subviews
 * out again after a resize.
 */
#include "ui/ImageLableBtn.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {
constexpr qreal kImageSide = 24;
}

ImageLableBtn::ImageLableBtn(const QRectF& frame)
    : View(frame) {
    const bool pad = platform::DeviceProfile::current().isPad();
    const qreal width = frame.width();
    // Centred horizontally: a width of 80 gives x = (80 - 24) / 2 = 28. The caption hangs from
    // this frame's bottom, so it starts at 34 on a phone and at 26 on a tablet.
    auto* image = new platform::ImageView(
        QRectF((width - kImageSide) / 2, pad ? -4 : 0, kImageSide, kImageSide));
    addSubview(image);
    topImage_ = image;

    const qreal labelHeight = pad ? 14 : 12;
    auto* label = new platform::Label(
        QRectF(0, image->frame().bottom() + (pad ? 6 : 10), width, labelHeight));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::systemFont(pad ? 14 : 12));
    addSubview(label);
    bottomLabel_ = label;

    // It covers the whole bounds and must stay frontmost, so that taps on the picture or caption
    // reach it.
    auto* button = new platform::Button(platform::Button::Type::Custom, bounds());
    addSubview(button);
    bringSubviewToFront(button);
    button_ = button;
}

void ImageLableBtn::setImageTextTextColor(const platform::Image& image, const QString& text,
                                          const QColor& textColor) {
    topImage_->setImage(image);
    bottomLabel_->setText(text);
    bottomLabel_->setTextColor(textColor);
}

void ImageLableBtn::addTargetAction(QObject* target, platform::Control::Action action) {
    button_->addTarget(target, std::move(action), platform::Control::TouchUpInside);
}

void ImageLableBtn::setEnabled(bool enabled) {
    button_->setEnabled(enabled);
}
