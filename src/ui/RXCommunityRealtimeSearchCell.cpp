/*
 * Turns the simple list row into a suggestion row by hiding any accessory and giving it a dark
 * grey icon once, at construction. The model is only stored: setting it changes neither the text
 * nor the icon.
 */
#include "ui/RXCommunityRealtimeSearchCell.h"

#include "platform/views/ImageView.h"
#include "ui/ListCellStyle.h"
#include "ui/Tint.h"

RXCommunityRealtimeSearchCell::RXCommunityRealtimeSearchCell(CellStyle style,
                                                             const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {
    if (accessoryView()) {
        accessoryView()->setHidden(true);
    }
    imageView()->setImage(Tint::imageWithTintColor(
        platform::Image::named(QString::fromLatin1(kIconImageName)), ListCellStyle::darkGrey()));
}

void RXCommunityRealtimeSearchCell::setModel(const QVariant& model) {
    if (model_ != model) {
        model_ = model;
    }
}

void RXCommunityRealtimeSearchCell::layoutSubviews() {
    RXSimpleListCell::layoutSubviews();
    layoutLeadingIcon();
}
