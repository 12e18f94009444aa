/*
 * Creates the row's text field once, in the constructor, and frames it again at each layout pass,
 * so it follows changes of width and style.
 */
#include "src/settings/LackBookRegistrationCell.h"

#include "src/ui/ListCellStyle.h"

#include "platform/views/Label.h"

LackBookRegistrationCell::LackBookRegistrationCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    auto* field = new platform::TextField();
    field->setFont(platform::fontWithSize(QFont(QString::fromLatin1(kFontFamily)), kFontSize));
    field->setTextColor(QColor(kTextGrey, kTextGrey, kTextGrey));
    field->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(field);
    textField_ = field;
}

void LackBookRegistrationCell::layoutSubviews() {
    RXSimpleListCell::layoutSubviews();
    if (!textField_) {
        return;
    }
    // The inset is taken off both sides: with x = 16, a 320-wide row leaves the field 288.
    const qreal x = ListCellStyle::sideInset() + ListCellStyle::groupedMargin(csStyle());
    textField_->setFrame(QRectF(x, 0, bounds().width() - 2 * x, bounds().height()));
}
