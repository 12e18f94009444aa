/*
 * Builds a button whose text sits in a child label instead of the button's own title, so the
 * colour and alignment setters both act on that label. The constructor places and styles the label
 * once from the frame it gets. A later setColor stores the value first and then passes a block to
 * the theme helper, and the block takes the colour from the button.
 */
#include "src/store/detail/BuyBtn.h"

#include "src/store/detail/BarButtonLook.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"

namespace {

constexpr double kBuyLabelBottomOffset = 30;
constexpr double kBuyLabelHeight = 16;

} // namespace

BuyBtn::BuyBtn(const QRectF& frame)
    : Button(Type::Custom, frame) {
    // The top is counted up from the bottom edge: a frame 49 high puts the label at 19 to 35, with
    // 14 left below it.
    titleLb_ = new platform::Label(
        QRectF(0, frame.height() - kBuyLabelBottomOffset, frame.width(), kBuyLabelHeight));
    titleLb_->setFont(platform::systemFont(barlook::kFontSize));
    titleLb_->setTextColor(barlook::kDarkGrey);
    titleLb_->setBackgroundColor(Qt::transparent);
    titleLb_->setText(QString::fromUtf8(kBuyTitle));
    titleLb_->setTextAlignment(platform::TextAlignment::Center);
    // Touches on the text fall through to the button.
    titleLb_->setUserInteractionEnabled(false);
    addSubview(titleLb_);
    setBackgroundColor(Qt::transparent);
}

void BuyBtn::setColor(unsigned color) {
    color_ = color;
    // The block captures nothing and reads color_ from the button it is handed, so color_ has to
    // be assigned before this call.
    QEBThemeColor::qeb_updateColorWithBlock<BuyBtn>(this, [](BuyBtn* button) {
        if (button->color_ == 1) {
            button->titleLb_->setTextColor(barlook::kPaleGrey);
            button->setBackgroundColor(QEBConstants::themeMainColor());
        } else if (button->color_ == 0) {
            button->titleLb_->setTextColor(barlook::kDarkGrey);
            button->setBackgroundColor(barlook::kPaleGrey);
        }
    });
}

void BuyBtn::setAlignment(unsigned alignment) {
    alignment_ = alignment;
    switch (alignment) {
    case 0:
        titleLb_->setTextAlignment(platform::TextAlignment::Left);
        break;
    case 1:
        titleLb_->setTextAlignment(platform::TextAlignment::Right);
        break;
    case 2:
        titleLb_->setTextAlignment(platform::TextAlignment::Center);
        break;
    default:
        break;
    }
}
