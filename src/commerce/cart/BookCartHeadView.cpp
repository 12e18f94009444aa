#include "src/commerce/cart/BookCartHeadView.h"

#include "src/ui/ListCellStyle.h"

namespace {

constexpr int kBackgroundGrey = 242;
constexpr int kTextGrey = 51;

qreal margin() {
    return ListCellStyle::isPad() ? 24 : 16;
}

} // namespace

BookCartHeadView::BookCartHeadView(const QRectF& frame, bool isNeedHeadView)
    : platform::View(frame)
    , isNeedHeadView_(isNeedHeadView) {
    setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    if (threeLines()) {
        originPrice_ = makeLine();
        returnPrice_ = makeLine();
    }
    totalPrice_ = makeLine();
    layoutSubviews();
}

bool BookCartHeadView::threeLines() const {
    return !ListCellStyle::isPad() || isNeedHeadView_;
}

platform::Label* BookCartHeadView::makeLine() {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(ListCellStyle::isPad() ? kFontSizePad : kFontSizePhone));
    label->setTextColor(QColor(kTextGrey, kTextGrey, kTextGrey));
    addSubview(label);
    return label;
}

void BookCartHeadView::layoutSubviews() {
    platform::View::layoutSubviews();
    const bool pad = ListCellStyle::isPad();
    const qreal x = margin();
    const qreal width = bounds().width() - 2 * x;
    const qreal height = pad ? kLineHeightPad : kLineHeightPhone;
    const qreal first = pad ? kFirstLinePad : kFirstLinePhone;
    if (!originPrice_) {
        totalPrice_->setFrame(QRectF(x, first, width, height));
        return;
    }
    originPrice_->setFrame(QRectF(x, first, width, height));
    returnPrice_->setFrame(
        QRectF(x, originPrice_->frame().bottom() + kGapAfterOrigin, width, height));
    totalPrice_->setFrame(
        QRectF(x, returnPrice_->frame().bottom() + kGapAfterReturn, width, height));
}
