/*
 * Builds the whole head once, in the constructor: two caption and value rows, then the list
 * caption, each placed from the frame of the label before it. Every label goes through one helper
 * that styles it and adds it to the view. The two value labels start empty, and the page writes
 * their text later through the accessors.
 */
#include "src/commerce/orders/PurchaseRecordHeadView.h"

#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

PurchaseRecordHeadView::PurchaseRecordHeadView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(ListCellStyle::pageGrey());
    const qreal width = frame.width();
    const QColor dark = ListCellStyle::darkGrey();
    platform::Label* amountCaption = addLabel(QRectF(kMargin, kTop, kCaptionWidth, kRowHeight), 16,
                                              dark, QString::fromUtf8(kAmountCaption));
    // The value starts where its caption ends and takes the rest of the width: x is 16 + 96 = 112,
    // so a 375 wide frame leaves 263.
    const QRectF amount = amountCaption->frame();
    orderAmount_ =
        addLabel(QRectF(amount.right(), amount.top(), width - amount.right(), kRowHeight), 16,
                 QEBConstants::themeMainColor());
    // The closure gets the label as its argument and captures nothing, so it holds no pointer to
    // this view.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
        orderAmount_,
        [](platform::Label* label) { label->setTextColor(QEBConstants::themeMainColor()); });
    platform::Label* timeCaption =
        addLabel(QRectF(kMargin, amount.bottom(), kCaptionWidth, kRowHeight), 16, dark,
                 QString::fromUtf8(kTimeCaption));
    const QRectF time = timeCaption->frame();
    orderOfTime_ =
        addLabel(QRectF(time.right(), time.top(), width - time.right(), kRowHeight), 16, dark);
    // The rows run from 20 to 44 and 44 to 68, this caption from 78 to 100. That is exactly the
    // page's kHeadHeight, so a change to these sizes must change it too.
    addLabel(QRectF(kMargin, time.bottom() + kListGap, kCaptionWidth, kListHeight), 14,
             ListCellStyle::lightGrey(), QString::fromUtf8(kListCaption));
}

platform::Label* PurchaseRecordHeadView::addLabel(const QRectF& frame, qreal fontSize,
                                                  const QColor& color, const QString& text) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setText(text);
    addSubview(label);
    return label;
}
