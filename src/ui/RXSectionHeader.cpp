/*
 * Clears the header's colours, then on each layout pass places a fixed-height band and fits the
 * title inside it.
 */
#include "ui/RXSectionHeader.h"

#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"

RXSectionHeader::RXSectionHeader(const QString& reuseIdentifier)
    : TableViewHeaderFooterView(reuseIdentifier) {
    platform::Label* title = textLabel();
    title->setTextColor(ListCellStyle::lightGrey());
    title->setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
}

qreal RXSectionHeader::bandHeight() {
    return ListCellStyle::isPad() ? 46 : 28;
}

void RXSectionHeader::layoutSubviews() {
    const QRectF b = bounds();
    if (platform::View* background = backgroundView()) {
        background->setFrame(b);
        background->setBackgroundColor(Qt::transparent);
    }
    const qreal band = bandHeight();
    platform::View* content = contentView();
    // Bottom-aligned, a 60-point header on a phone puts its band at y = 60 - 28 = 32, touching the
    // lower edge; otherwise it starts at 0.
    content->setFrame(QRectF(0, bottomAlign_ ? b.height() - band : 0, b.width(), band));
    platform::Label* title = textLabel();
    title->setFont(platform::systemFont(ListCellStyle::detailFontSize()));
    const qreal titleInset = ListCellStyle::isPad() ? 48 : 32;
    // The inset comes off the width once: a 320-point header on a phone gives a title 288 points
    // wide.
    title->setFrame(QRectF(ListCellStyle::sideInset(), 0, b.width() - titleInset, band));
    if (title->text().isEmpty()) {
        content->setBackgroundColor(Qt::transparent);
    }
}
