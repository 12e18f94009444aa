/*
 * Builds the cart's amount lines and stacks them by hand. The constructor fixes the form by making
 * either three labels or the total alone, and layoutSubviews reads that choice back from whether
 * originPrice_ exists.
 */
#include "src/commerce/cart/BookCartHeadView.h"

#include "src/ui/ListCellStyle.h"

namespace {

constexpr int kHeadBackgroundGrey = 242;
constexpr int kHeadTextGrey = 51;

qreal headMargin() {
    return ListCellStyle::isPad() ? 24 : 16;
}

} // namespace

BookCartHeadView::BookCartHeadView(const QRectF& frame, bool isNeedHeadView)
    : platform::View(frame)
    , isNeedHeadView_(isNeedHeadView) {
    setBackgroundColor(QColor(kHeadBackgroundGrey, kHeadBackgroundGrey, kHeadBackgroundGrey));
    if (threeLines()) {
        originPrice_ = makeLine();
        returnPrice_ = makeLine();
    }
    totalPrice_ = makeLine();
    // Run once here, so the labels have frames before the first layout pass.
    layoutSubviews();
}

bool BookCartHeadView::threeLines() const {
    return !ListCellStyle::isPad() || isNeedHeadView_;
}

platform::Label* BookCartHeadView::makeLine() {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(ListCellStyle::isPad() ? kFontSizePad : kFontSizePhone));
    label->setTextColor(QColor(kHeadTextGrey, kHeadTextGrey, kHeadTextGrey));
    addSubview(label);
    return label;
}

void BookCartHeadView::layoutSubviews() {
    platform::View::layoutSubviews();
    const bool pad = ListCellStyle::isPad();
    const qreal x = headMargin();
    const qreal width = bounds().width() - 2 * x;
    const qreal height = pad ? kLineHeightPad : kLineHeightPhone;
    const qreal first = pad ? kFirstLinePad : kFirstLinePhone;
    if (!originPrice_) {
        totalPrice_->setFrame(QRectF(x, first, width, height));
        return;
    }
    // Each line starts from the bottom of the one above. On a phone the tops are 31, 31 + 16 + 7 =
    // 54 and 54 + 16 + 8 = 78; on a tablet they are 48, 83 and 119.
    originPrice_->setFrame(QRectF(x, first, width, height));
    returnPrice_->setFrame(
        QRectF(x, originPrice_->frame().bottom() + kGapAfterOrigin, width, height));
    totalPrice_->setFrame(
        QRectF(x, returnPrice_->frame().bottom() + kGapAfterReturn, width, height));
}
