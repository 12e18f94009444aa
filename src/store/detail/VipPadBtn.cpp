/*
 * Builds a bordered button from a label, a badge and stretched background images, borrowing the
 * default title, badge names and badge measures from VipButton. The constructor places the label
 * and badge once and installs the plain look. setColor then swaps text colour, badge and the
 * images of both button states together, so the normal and highlighted states stay matched.
 */
#include "src/store/detail/VipPadBtn.h"

#include "src/store/detail/BarButtonLook.h"
#include "src/store/detail/BookDetailHeadBar.h"
#include "src/store/detail/VipButton.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr double kPadLabelWidth = 100;
constexpr double kPadLabelHeight = 14;
constexpr double kPadLabelLift = 2;
constexpr double kPadBadgeDrop = 2;

} // namespace

VipPadBtn::VipPadBtn(const QRectF& frame)
    : Button(Type::Custom, frame) {
    // The lift is taken off before halving, so it raises the label by half its value: in a frame
    // 30 high, y is (30 - 14 - 2) / 2 = 7 instead of 8.
    titleLb_ = new platform::Label(QRectF(0, (frame.height() - kPadLabelHeight - kPadLabelLift) / 2,
                                          kPadLabelWidth, kPadLabelHeight));
    titleLb_->setFont(platform::systemFont(barlook::kPadFontSize));
    titleLb_->setTextColor(barlook::kDarkGrey);
    titleLb_->setBackgroundColor(Qt::transparent);
    titleLb_->setText(QString::fromUtf8(VipButton::kDefaultTitle));
    titleLb_->sizeToFit();
    titleLb_->setUserInteractionEnabled(false);
    addSubview(titleLb_);

    const QRectF label = titleLb_->frame();
    const double side = VipButton::kBadgeSide;
    const double gap = VipButton::kBadgeGap;
    // The centred pair is moved right by the same 2 points. With a frame 80 wide and a label 24
    // wide, x is (80 - 40) / 2 + 2 = 22, and the badge starts at 22 + 24 + 4 = 50.
    const double x = (frame.width() - (label.width() + side + gap)) / 2 + kPadLabelLift;
    titleLb_->setFrame(QRectF(x, label.y(), label.width(), label.height()));
    vipImg_ = new platform::ImageView(
        QRectF(x + label.width() + gap, label.y() + kPadBadgeDrop, side, side));
    vipImg_->setImage(platform::Image::named(QString::fromLatin1(VipButton::kGreyBadge)));
    vipImg_->setUserInteractionEnabled(false);
    addSubview(vipImg_);

    setBackgroundColor(Qt::transparent);
    setBackgroundImage(barlook::padImage(BookDetailHeadBar::kBlackBorderImage), StateNormal);
    setBackgroundImage(
        barlook::tintedPadImage(BookDetailHeadBar::kBlackBorderImage, barlook::highlightedGrey()),
        StateHighlighted);
}

void VipPadBtn::setColor(unsigned color) {
    color_ = color;
    if (color == 1) {
        titleLb_->setTextColor(barlook::kPaleGrey);
        vipImg_->setImage(platform::Image::named(QString::fromLatin1(VipButton::kWhiteBadge)));
        // The theme colour is read at the moment of the call and baked into the image.
        const platform::Image red =
            barlook::tintedPadImage(BookDetailHeadBar::kRedImage, QEBConstants::themeMainColor());
        // Both states get the same image, so an accented button looks the same while pressed.
        // Setting the highlighted one also replaces the grey border left by the constructor or by
        // the plain branch.
        setBackgroundImage(red, StateNormal);
        setBackgroundImage(red, StateHighlighted);
    } else if (color == 0) {
        titleLb_->setTextColor(barlook::kDarkGrey);
        vipImg_->setImage(platform::Image::named(QString::fromLatin1(VipButton::kGreyBadge)));
        // Both images are set again because the accent branch overwrites both.
        setBackgroundImage(barlook::padImage(BookDetailHeadBar::kBlackBorderImage), StateNormal);
        setBackgroundImage(barlook::tintedPadImage(BookDetailHeadBar::kBlackBorderImage,
                                                   barlook::highlightedGrey()),
                           StateHighlighted);
    }
}

void VipPadBtn::setTitle(const QString& title) {
    title_ = title;
    titleLb_->setText(title);
}
