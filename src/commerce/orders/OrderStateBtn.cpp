/*
 * Builds two buttons of equal size on top of each other, both hidden, and leaves it to the owner
 * to unhide the one that fits the order.
 */
#include "src/commerce/orders/OrderStateBtn.h"

#include "src/ui/ListCellStyle.h"

#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

OrderStateBtn::OrderStateBtn(const QRectF& frame)
    : platform::View(frame) {
    const QRectF filled(QPointF(), frame.size());
    auto state = platform::Button::buttonWithType(platform::Button::Type::Custom);
    state->setFrame(filled);
    for (const unsigned control :
         {platform::Control::StateNormal, platform::Control::StateHighlighted}) {
        state->setTitleColor(ListCellStyle::lightGrey(), control);
    }
    state->titleLabel()->setFont(platform::systemFont(14));
    // The state is a button used as a text label, so it must not react to taps.
    state->setUserInteractionEnabled(false);
    state->setHidden(true);
    stateBtn_ = state.get();
    addSubview(state.release());

    auto send = platform::Button::buttonWithType(platform::Button::Type::Custom);
    send->setFrame(filled);
    const platform::Image image = platform::Image::named(QString::fromLatin1(kSendImageName));
    send->setBackgroundImage(image, platform::Control::StateNormal);
    // The same image in both states keeps the button's background unchanged while pressed.
    send->setBackgroundImage(image, platform::Control::StateHighlighted);
    send->setHidden(true);
    sendBookBtn_ = send.get();
    addSubview(send.release());
}
