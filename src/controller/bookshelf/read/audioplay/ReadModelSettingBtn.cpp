/*
 * Lays out a label and an icon as one centred group under a button that covers the whole view. The
 * constructor adds the button last, so it lies above the other two and takes the tap. Recolouring
 * later touches only text, image and tint and needs no new layout.
 */
#include "controller/bookshelf/read/audioplay/ReadModelSettingBtn.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {
constexpr qreal kModeLabelWidth = 70;
constexpr qreal kModeIconWidth = 40;
constexpr qreal kModeIconInset = 12;
} // namespace

ReadModelSettingBtn::ReadModelSettingBtn(const QRectF& frame, const QString& title,
                                         const platform::Image& icon)
    : platform::View(frame) {
    modelLabel_ = new platform::Label();
    modelLabel_->setText(title);
    modelLabel_->setTextColor(ReadAloudPanelStyle::normalText());
    addSubview(modelLabel_);
    modelImageView_ = new platform::ImageView();
    modelImageView_->setImage(icon);
    modelImageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
    addSubview(modelImageView_);
    modelButton_ = new platform::Button(platform::Button::Type::Custom);
    addSubview(modelButton_);
    layoutSubviews();
}

void ReadModelSettingBtn::layoutSubviews() {
    const QSizeF size = bounds().size();
    // The label and icon form a block 110 wide: a view 200 wide gives x = 45, the label from 45 to
    // 115 and the icon from 115 to 155.
    const qreal x = (size.width() - kModeLabelWidth - kModeIconWidth) / 2;
    modelLabel_->setFrame(QRectF(x, 0, kModeLabelWidth, size.height()));
    modelImageView_->setFrame(QRectF(x + kModeLabelWidth, kModeIconInset, kModeIconWidth,
                                     size.height() - 2 * kModeIconInset));
    modelButton_->setFrame(bounds());
}

void ReadModelSettingBtn::setTitleColor(const QColor& color, const platform::Image& image) {
    modelLabel_->setTextColor(color);
    // As a template the image gives only its shape, and the tint set next gives the colour.
    modelImageView_->setImage(
        image.withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
    modelImageView_->setTintColor(color);
}
