/*
 * Recolours title and detail together when selection changes on a tablet, light when selected and
 * dark otherwise; on a phone the colours stay untouched.
 */
#include "ui/RXSimpleSelectedCell.h"

#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"

void RXSimpleSelectedCell::setSelected(bool selected, bool animated) {
    RXSimpleListCell::setSelected(selected, animated);
    if (!ListCellStyle::isPad()) {
        return;
    }
    const QColor color = selected ? ListCellStyle::rowGrey() : ListCellStyle::darkGrey();
    textLabel()->setTextColor(color);
    detailTextLabel()->setTextColor(color);
}
