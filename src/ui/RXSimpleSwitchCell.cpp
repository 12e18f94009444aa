/*
 * Builds a settings row whose accessory is a switch tinted with the theme colour.
 */
#include "ui/RXSimpleSwitchCell.h"

#include "platform/views/Switch.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

RXSimpleSwitchCell::RXSimpleSwitchCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    auto* control = new platform::Switch(QRectF(0, 0, 60, 44));
    control->setBackgroundColor(Qt::transparent);
    QEBThemeColor::qeb_updateColorWithBlock<platform::Switch>(
        control, [](platform::Switch* s) { s->setOnTintColor(QEBConstants::themeMainColor()); });
    // This takes the place of the arrow set by the base constructor, so the base layout positions
    // the switch as its accessory.
    setAccessoryView(control);
    swBtn_ = control;
}
