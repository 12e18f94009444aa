/*
 * Builds a button from a text label and a badge image and recolours both together with the
 * background. The constructor measures the label and centres the pair once, from the frame it is
 * given. After that setColor keeps its value in color_ and leaves the painting to a block that
 * reads it back.
 */
#include "src/store/detail/VipButton.h"

#include "src/store/detail/BarButtonLook.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr double kVipLabelWidth = 100;
constexpr double kVipLabelHeight = 16;

} // namespace

VipButton::VipButton(const QRectF& frame)
    : Button(Type::Custom, frame) {
    const double h = frame.height();
    titleLb_ =
        new platform::Label(QRectF(0, (h - kVipLabelHeight) / 2, kVipLabelWidth, kVipLabelHeight));
    titleLb_->setFont(platform::systemFont(barlook::kFontSize));
    titleLb_->setTextColor(barlook::kDarkGrey);
    titleLb_->setBackgroundColor(Qt::transparent);
    titleLb_->setText(QString::fromUtf8(kDefaultTitle));
    titleLb_->sizeToFit();
    // The label and the badge take no touches of their own, so a tap on either one counts as a tap
    // on the button.
    titleLb_->setUserInteractionEnabled(false);
    addSubview(titleLb_);

    vipImg_ = new platform::ImageView(QRectF(0, 0, kBadgeSide, kBadgeSide));
    vipImg_->setImage(platform::Image::named(QString::fromLatin1(kGreyBadge)));
    vipImg_->setUserInteractionEnabled(false);
    addSubview(vipImg_);

    // Label and badge centred together, the badge top-aligned with the label.
    const QRectF label = titleLb_->frame();
    // The pair counts as one block of label, gap and badge. With a frame 120 wide and a label 30
    // wide, x is (120 - 46) / 2 = 37 and the badge starts at 71 and ends at 83, leaving 37 on both
    // sides.
    const double x = (frame.width() - (label.width() + kBadgeSide + kBadgeGap)) / 2;
    titleLb_->setFrame(QRectF(x, label.y(), label.width(), label.height()));
    vipImg_->setFrame(QRectF(x + label.width() + kBadgeGap, label.y(), kBadgeSide, kBadgeSide));
    setBackgroundColor(barlook::kPaleGrey);
}

void VipButton::setColor(unsigned color) {
    color_ = color;
    // color_ has to be stored before this call: the block captures nothing and reads the value
    // from the button it is handed, so any later run paints the value held at that time.
    QEBThemeColor::qeb_updateColorWithBlock<VipButton>(this, [](VipButton* button) {
        if (button->color_ == 1) {
            button->titleLb_->setTextColor(barlook::kPaleGrey);
            button->vipImg_->setImage(platform::Image::named(QString::fromLatin1(kWhiteBadge)));
            button->setBackgroundColor(QEBConstants::themeMainColor());
        } else if (button->color_ == 0) {
            button->titleLb_->setTextColor(barlook::kDarkGrey);
            button->vipImg_->setImage(platform::Image::named(QString::fromLatin1(kGreyBadge)));
            button->setBackgroundColor(barlook::kPaleGrey);
        }
    });
}

void VipButton::setTitle(const QString& title) {
    title_ = title;
    titleLb_->setText(title);
}
