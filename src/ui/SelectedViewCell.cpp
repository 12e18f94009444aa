/*
 * Builds a subtitle-style row whose setters store a value and pass it straight to the label or
 * background. The constructor uses those setters for the shared list style, adds a hidden arrow
 * and registers a block that renews the theme background. Each layout pass runs the base layout
 * first and then places title, arrow and detail itself.
 */
#include "ui/SelectedViewCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

SelectedViewCell::SelectedViewCell(const QRectF& frame)
    : TableViewCell(CellStyle::Subtitle, QString::fromLatin1(kReuseIdentifier)) {
    setFrame(frame);
    // Shown outside any table: no table separator.
    setSeparatorStyle(SeparatorStyle::None);
    textLabel()->setBackgroundColor(Qt::transparent);
    setStextLabelFontSize(ListCellStyle::titleFontSize());
    setStextLabelColor(ListCellStyle::rowGrey());
    setSdetailTextLabelFontSize(ListCellStyle::detailFontSize());
    setSdetailTextLabelColor(ListCellStyle::lightGrey());
    detailTextLabel()->setTextAlignment(platform::TextAlignment::Right);
    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->setBackgroundColor(Qt::transparent);
    setAccessoryView(arrow);
    arrow->setHidden(true);
    // The block gets the cell as its argument and captures nothing; going through the setter keeps
    // the stored colour equal to the shown one.
    QEBThemeColor::qeb_updateColorWithBlock<SelectedViewCell>(this, [](SelectedViewCell* cell) {
        cell->setSbackgroundColor(QEBConstants::themeMainColor());
    });
}

void SelectedViewCell::setStextLabelColor(const QColor& color) {
    stextLabelColor_ = color;
    textLabel()->setTextColor(color);
}

void SelectedViewCell::setSdetailTextLabelColor(const QColor& color) {
    sdetailTextLabelColor_ = color;
    detailTextLabel()->setTextColor(color);
}

void SelectedViewCell::setSbackgroundColor(const QColor& color) {
    sbackgroundColor_ = color;
    setBackgroundColor(color);
}

void SelectedViewCell::setStextLabelFontSize(qreal size) {
    stextLabelFontSize_ = size;
    textLabel()->setFont(platform::systemFont(size));
}

void SelectedViewCell::setSdetailTextLabelFontSize(qreal size) {
    sdetailTextLabelFontSize_ = size;
    detailTextLabel()->setFont(platform::systemFont(size));
}

void SelectedViewCell::layoutSubviews() {
    platform::View* accessory = accessoryView();
    // Read before the base layout and restored after it, so that pass cannot bring a hidden arrow
    // back into view.
    const bool accessoryHidden = accessory && accessory->isHidden();
    TableViewCell::layoutSubviews();
    if (accessoryHidden) {
        accessory->setHidden(true);
    }
    const qreal w = bounds().width();
    const qreal midY = bounds().height() / 2;
    const qreal e = ListCellStyle::sideInset();
    platform::Label* title = textLabel();
    // The label is fitted first because its centre is worked out from the fitted width: the left
    // edge then falls on the side inset.
    ListCellStyle::fitLabel(*title);
    ListCellStyle::centre(*title, e + title->frame().width() / 2, midY);
    // Right limit for the detail: the side inset, or the arrow's left edge while the arrow shows.
    // With a width of 300, an inset of 16 and an arrow 8 wide, the arrow's centre is at 280, its
    // left edge at 276, and the detail ends at 268.
    qreal right = w - e;
    if (accessory) {
        ListCellStyle::centre(*accessory, w - e - accessory->frame().width() / 2, midY);
        if (!accessory->isHidden()) {
            right = accessory->frame().left();
        }
    }
    platform::Label* detail = detailTextLabel();
    ListCellStyle::fitLabel(*detail);
    ListCellStyle::centre(*detail, right - kDetailGap - detail->frame().width() / 2, midY);
    // Comes last, as it works on the final frames of both labels.
    ListCellStyle::resolveOverlap(*title, *detail, e);
}
