/*
 * Stateless metrics and frame arithmetic for the rows. The size helpers ask the device type on
 * each call and keep nothing. layoutTitleDetailAccessory() combines the others: it fits each
 * label, centres it by its new size, and finally settles any overlap.
 */
#include "ui/ListCellStyle.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

bool ListCellStyle::isPad() {
    return platform::DeviceProfile::current().isPad();
}

qreal ListCellStyle::sideInset() {
    return isPad() ? 24 : 16;
}

qreal ListCellStyle::titleFontSize() {
    return isPad() ? 18 : 16;
}

qreal ListCellStyle::detailFontSize() {
    return isPad() ? 14 : 12;
}

qreal ListCellStyle::groupedMargin(bool csStyle) {
    return csStyle && isPad() ? kCardMargin : 0;
}

void ListCellStyle::fitLabel(platform::Label& label) {
    const QRectF frame = label.frame();
    label.setFrame(QRectF(frame.topLeft(), label.sizeThatFits(QSizeF())));
}

void ListCellStyle::centre(platform::View& view, qreal x, qreal y) {
    const QSizeF size = view.frame().size();
    // A 40 x 20 view centred at (100, 22) gets its origin at (80, 12).
    view.setFrame(QRectF(x - size.width() / 2, y - size.height() / 2, size.width(), size.height()));
}

void ListCellStyle::resolveOverlap(platform::View& title, platform::View& detail, qreal inset) {
    const QRectF t = title.frame();
    const QRectF d = detail.frame();
    if (d.left() >= t.right()) {
        return;
    }
    // The wider of the two gives way. With an inset of 16, a title at 16..100 and a detail at
    // 80..300 leave the detail at 116..300. A title at 16..200 and a detail at 150..300 shorten
    // the title to 16..134. On equal widths the title yields.
    if (d.width() > t.width()) {
        const qreal left = t.right() + inset;
        detail.setFrame(QRectF(left, d.y(), d.right() - left, d.height()));
    } else {
        title.setFrame(QRectF(inset, t.y(), d.left() - 2 * inset, t.height()));
    }
}

void ListCellStyle::layoutTitleDetailAccessory(platform::Label& title, platform::Label& detail,
                                               platform::View* accessory, qreal width,
                                               qreal centreY, qreal inset, qreal margin) {
    // Fitting comes before centring, which works from the current width.
    fitLabel(title);
    centre(title, inset + margin + title.frame().width() / 2, centreY);
    qreal right = width - inset - margin;
    if (accessory) {
        centre(*accessory, right - accessory->frame().width() / 2, centreY);
    }
    fitLabel(detail);
    // A hidden accessory is still positioned but takes no room from the detail. In a row 320 wide
    // with inset 16 and no margin, a visible accessory 10 wide sits at 294..304 and the detail
    // ends at 286; if hidden, the detail ends at 304.
    if (accessory && !accessory->isHidden()) {
        right = accessory->frame().left() - kAccessoryGap;
    }
    centre(detail, right - detail.frame().width() / 2, centreY);
    resolveOverlap(title, detail, inset);
}
