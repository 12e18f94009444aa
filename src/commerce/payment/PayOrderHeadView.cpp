/*
 * Builds the header's two single-line labels, one under the other, and leaves their texts to the
 * caller.
 */
#include "src/commerce/payment/PayOrderHeadView.h"

#include "src/ui/SingleLine.h"

#include "platform/views/Label.h"

PayOrderHeadView::PayOrderHeadView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    // The left margin is kept on the right too: a 768 wide frame gives labels of 720.
    const qreal width = frame.width() - 2 * kLeft;
    std::unique_ptr<platform::Label> total = SingleLine::initWithFrameFont(
        QRectF(kLeft, kTotalTop, width, kLineHeight), platform::systemFont(kTotalFontSize));
    total->setTextColor(QColor(kTotalGrey, kTotalGrey, kTotalGrey));
    // Noted before release() empties the unique_ptr; from then on the label belongs to the view
    // tree.
    totalPrice_ = total.get();
    addSubview(total.release());
    std::unique_ptr<platform::Label> number = SingleLine::initWithFrameFont(
        QRectF(kLeft, kTotalTop + kLineHeight + kGap, width, kLineHeight),
        platform::systemFont(kNumberFontSize));
    number->setTextColor(QColor(kNumberGrey, kNumberGrey, kNumberGrey));
    orderNumber_ = number.get();
    addSubview(number.release());
}

PayOrderHeadView::~PayOrderHeadView() = default;
