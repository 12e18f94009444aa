/*
 * Cuts a text into runs of 14 UTF-16 units and puts them into three stacked labels, which the
 * constructor makes as equal thirds of the frame.
 */
#include "src/commerce/gifts/ThreeLinesLable.h"

#include "platform/views/Label.h"

namespace {

constexpr qreal kThreeLinesFontSize = 12;

} // namespace

ThreeLinesLable::ThreeLinesLable(const QRectF& frame, const QColor& textColor, qreal unit)
    : View(frame) {
    const qreal lineHeight = frame.height() / kLineCount;
    qreal top = 0;
    for (platform::Label** label : {&label1_, &label2_, &label3_}) {
        *label = new platform::Label(QRectF(0, top, frame.width(), lineHeight));
        (*label)->setTextAlignment(platform::TextAlignment::Center);
        (*label)->setFont(platform::boldSystemFont(kThreeLinesFontSize * unit));
        (*label)->setTextColor(textColor);
        (*label)->setBackgroundColor(Qt::transparent);
        addSubview(*label);
        top += lineHeight;
    }
}

void ThreeLinesLable::setLableText(const QString& text) {
    if (text.isEmpty() || text.size() > kLineLength * kLineCount) {
        return;
    }
    // A text of 30 units is split into 14, 14 and 2.
    label1_->setText(text.left(kLineLength));
    if (text.size() > kLineLength) {
        label2_->setText(text.mid(kLineLength, kLineLength));
    }
    if (text.size() > kLineLength * 2) {
        label3_->setText(text.mid(kLineLength * 2));
    }
}
