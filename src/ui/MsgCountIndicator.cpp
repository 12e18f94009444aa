/*
 * Takes its background from the theme through a registered closure and keeps the corner radius at
 * half the height, both at construction and after each bounds change.
 */
#include "ui/MsgCountIndicator.h"

#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

MsgCountIndicator::MsgCountIndicator(const QRectF& frame)
    : View(frame) {
    QEBThemeColor::qeb_updateColorWithBlock<MsgCountIndicator>(this, [](MsgCountIndicator* badge) {
        badge->setBackgroundColor(QEBConstants::themeMainColor());
    });
    setClipsToBounds(true);
    setCornerRadius(bounds().height() / 2);
}

void MsgCountIndicator::boundsDidChange() {
    View::boundsDidChange();
    const qreal radius = bounds().height() / 2;
    // Skips the setter when only the width or origin changed.
    if (cornerRadius() != radius) {
        setCornerRadius(radius);
    }
}
