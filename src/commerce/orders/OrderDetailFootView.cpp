/*
 * Stacks a centred prompt over an image button and passes a tap on to the delegate. Both are
 * placed once, from the frame given to the constructor: a height of 120 puts the prompt at 40 to
 * 54 and the button at 68.
 */
#include "src/commerce/orders/OrderDetailFootView.h"

#include "src/commerce/orders/OrderSendBookBtnDelegate.h"
#include "src/ui/ListCellStyle.h"

#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

namespace {
constexpr double kTitleHeight = 14;
constexpr double kButtonGap = 14;
} // namespace

OrderDetailFootView::OrderDetailFootView(const QRectF& frame)
    : platform::View(frame) {
    auto* title = new platform::Label(QRectF(0, frame.height() / 3, frame.width(), kTitleHeight));
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(14));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(ListCellStyle::lightGrey());
    title->setText(QString::fromUtf8(kPrompt));
    titleLabel_ = title;
    addSubview(title);

    auto button = platform::Button::buttonWithType(platform::Button::Type::Custom);
    const platform::Image image = platform::Image::named(QString::fromLatin1(kSendImageName));
    button->setBackgroundImage(image, platform::Control::StateNormal);
    button->setBackgroundImage(image, platform::Control::StateHighlighted);
    const QSizeF size = image.size();
    // The button takes the image's own size and is centred by halving the width left over: a 200
    // wide image in a 320 wide foot starts at 60.
    button->setFrame(QRectF((frame.width() - size.width()) / 2,
                            title->frame().bottom() + kButtonGap, size.width(), size.height()));
    button->addTarget(this, &OrderDetailFootView::OnDidClickSendBookBtn,
                      platform::Control::TouchUpInside);
    sendBookBtn_ = button.get();
    addSubview(button.release());
}

void OrderDetailFootView::OnDidClickSendBookBtn() {
    // Without a delegate the tap does nothing. The null order means the receiver has to know by
    // itself which order is open.
    if (delegate_) {
        delegate_->OnDidClickSendBook(nullptr);
    }
}
