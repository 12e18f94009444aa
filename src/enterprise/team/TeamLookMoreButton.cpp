/*
 * Builds a fixed-size text button whose normal and highlighted states share one title and one
 * blue, so a press does not change its look; it is returned without a target or a parent.
 */
#include "src/enterprise/team/TeamLookMoreButton.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

platform::Button* TeamLookMoreButton::make() {
    const QColor blue(0, 153, 255);
    auto* button = new platform::Button(platform::Button::Type::Custom, QRectF(QPointF(), kSize));
    button->setBackgroundColor(Qt::transparent);
    button->titleLabel()->setFont(platform::systemFont(13));
    for (const unsigned state :
         {platform::Control::StateNormal, platform::Control::StateHighlighted}) {
        button->setTitle(QString::fromUtf8(kTitle), state);
        button->setTitleColor(blue, state);
    }
    return button;
}
