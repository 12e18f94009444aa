/*
 * Stacks an icon, a small caption and a larger value, centred across the given width. The
 * constructor fixes the layout, and the setters only pass new contents or colours to the three
 * views.
 */
#include "src/community/experience/ExperienceView.h"

namespace experienceview {

const QColor kCaptionGrey(165, 165, 165);
const QColor kValueDark(51, 51, 51);

} // namespace experienceview

ExperienceView::ExperienceView(const QRectF& frame)
    : View(frame) {
    using namespace experienceview;
    // In a view 100 wide the icon starts at (100 − 56) / 2 = 22.
    const qreal w = frame.width();
    imageView_ = new platform::ImageView(QRectF((w - kImageSize) / 2, 0, kImageSize, kImageSize));
    addSubview(imageView_);
    // The caption spans 56 + 8 = 64 to 74 and the value below it 78 to 96, so a frame needs a
    // height of 96 to hold them all.
    titleLb_ = new platform::Label(QRectF(0, kImageSize + 8, w, 10));
    titleLb_->setFont(platform::systemFont(10));
    titleLb_->setTextColor(kCaptionGrey);
    titleLb_->setTextAlignment(platform::TextAlignment::Center);
    titleLb_->setBackgroundColor(Qt::transparent);
    addSubview(titleLb_);
    contentLb_ = new platform::Label(QRectF(0, titleLb_->frame().bottom() + 4, w, 18));
    contentLb_->setFont(platform::systemFont(18));
    contentLb_->setTextColor(kValueDark);
    contentLb_->setTextAlignment(platform::TextAlignment::Center);
    contentLb_->setBackgroundColor(Qt::transparent);
    addSubview(contentLb_);
}

void ExperienceView::setImage(const platform::Image& image) {
    imageView_->setImage(image);
}

void ExperienceView::setTitle(const QString& title) {
    titleLb_->setText(title);
}

void ExperienceView::setText(const QString& text) {
    contentLb_->setText(text);
}

// Replaces the grey and the dark set at construction, so the caption and the value no longer
// differ in colour.
void ExperienceView::setColor(const QColor& color) {
    titleLb_->setTextColor(color);
    contentLb_->setTextColor(color);
}
