/*
 * Turns the base list row into a form row by adding a text field to its content view. Each layout
 * pass starts from the base row's layout, then narrows the title to a fixed width and gives the
 * field the remaining space.
 */
#include "ui/RXSimpleInputCell.h"

#include "platform/views/Label.h"
#include "platform/views/TextField.h"
#include "ui/ListCellStyle.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

RXSimpleInputCell::RXSimpleInputCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    auto* field = new platform::TextField();
    field->setFont(textLabel()->font());
    field->setTextColor(ListCellStyle::darkGrey());
    field->setContentVerticalAlignment(platform::Control::ContentVerticalAlignment::Center);
    field->setKeyboardType(platform::TextField::KeyboardType::EmailAddress);
    // The cursor takes the theme colour.
    QEBThemeColor::qeb_updateColorWithBlock<platform::TextField>(
        field, [](platform::TextField* f) { f->setTintColor(QEBConstants::themeMainColor()); });
    contentView()->addSubview(field);
    inputView_ = field;
    setSelectionStyle(SelectionStyle::None);
}

void RXSimpleInputCell::layoutSubviews() {
    RXSimpleListCell::layoutSubviews();
    // The base row creates an arrow and shows it again on reuse, so it is hidden on each layout
    // pass.
    if (accessoryView()) {
        accessoryView()->setHidden(true);
    }
    platform::Label* title = textLabel();
    const QRectF t = title->frame();
    title->setFrame(QRectF(t.topLeft(), QSizeF(kTitleWidth, t.height())));
    if (inputView_) {
        // With the title at x = 16, the field starts at 16 + 96 = 112 and in a 320-point row is
        // 320 - 16 - 112 = 192 wide, so the right margin equals the left.
        const qreal left = title->frame().right();
        inputView_->setFrame(
            QRectF(left, 0, bounds().width() - title->frame().x() - left, bounds().height()));
    }
}
