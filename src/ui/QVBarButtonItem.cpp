/*
 * Builds navigation-bar items around ready-made buttons: the public left and right factories of
 * each kind pass their side to one private builder. Text and image items carry a single button
 * that calls the caller's action directly. A two-button item places both buttons in a container
 * view and routes their taps through clickedButton to the delegate. Each builder sizes its buttons
 * before wrapping them in the item, then fills the item's fields, which the title setter and the
 * tap handler check before they act.
 */
#include "src/ui/QVBarButtonItem.h"

#include "platform/views/Label.h"
#include "src/ui/MyView.h"
#include "src/ui/ToastStyle.h"

QVBarButtonItem::QVBarButtonItem(platform::View* customView)
    : BarButtonItem(customView) {}

// Measures with a throwaway label held to one line and offered 320 by 20 points, so a width is
// known before any button is laid out. The font has to be the one the button draws with, or the
// frame would not match the title.
float QVBarButtonItem::titleWidth(const QString& title, const QFont& font) {
    platform::Label measure;
    measure.setFont(font);
    measure.setNumberOfLines(1);
    measure.setText(title);
    return float(measure.sizeThatFits(kTextLimit).width());
}

platform::Button* QVBarButtonItem::textButtonWithTitle(const QString& title, QObject* target,
                                                       Action action) {
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setTitle(title);
    button->setTitleColor(toaststyle::hex(kTitleColor));
    button->setTitleColor(toaststyle::hex(kTitleHighlightedColor),
                          platform::Control::StateHighlighted);
    button->titleLabel()->setFont(platform::systemFont(kTextFontSize));
    // An empty action registers no target, so the button looks the same but calls nothing.
    if (action) {
        button->addTarget(target, std::move(action), platform::Control::TouchUpInside);
    }
    button->setBackgroundColor(Qt::transparent);
    return button;
}

platform::Button* QVBarButtonItem::normalButtonWithImage(const platform::Image& image,
                                                         const platform::Image& highlightedImage,
                                                         QObject* target, Action action) {
    auto* button = new platform::Button(platform::Button::Type::Custom);
    button->setExclusiveTouch(true);
    button->setImage(image);
    button->setImage(highlightedImage, platform::Control::StateHighlighted);
    // doubleItem passes an empty action and a null target, and this test lets it attach its own
    // handler afterwards.
    if (action) {
        button->addTarget(target, std::move(action), platform::Control::TouchUpInside);
    }
    button->setBackgroundColor(Qt::transparent);
    return button;
}

QVBarButtonItem* QVBarButtonItem::textItem(const QString& title, QObject* target, Action action,
                                           unsigned side) {
    platform::Button* button = textButtonWithTitle(title, target, std::move(action));
    // The font is read back from the button's own title label, which textButtonWithTitle has just
    // set up. The later title setter does the same, so both widths are measured alike.
    const float width = titleWidth(title, button->titleLabel()->font());
    button->setFrame(QRectF(0, 0, width, kTextHeight));
    button->setTitleEdgeInsets(platform::EdgeInsets());
    auto* item = new QVBarButtonItem(button);
    item->button_ = button;
    button->setTag(0);
    item->LRType_ = side;
    // setQVBarButtonItemTitle acts only on items marked this way; without the mark a new title
    // would be silently ignored.
    item->type_ = TextItem;
    return item;
}

QVBarButtonItem* QVBarButtonItem::leftBarButtonItemWithTitle(const QString& title, QObject* target,
                                                             Action action) {
    return textItem(title, target, std::move(action), Left);
}

QVBarButtonItem* QVBarButtonItem::rightBarButtonItemWithTitle(const QString& title, QObject* target,
                                                              Action action) {
    return textItem(title, target, std::move(action), Right);
}

void QVBarButtonItem::setQVBarButtonItemTitle(const QString& title) {
    // button_ is a QPointer and turns null once the button is destroyed, so a late title change on
    // such an item does nothing.
    if (type_ != TextItem || !button_) {
        return;
    }
    button_->setTitle(title);
    // Only the size is recomputed. The origin comes from the current frame, since the button may
    // no longer be at 0, 0 where it was created.
    const QPointF origin = button_->frame().topLeft();
    button_->setFrame(
        QRectF(origin, QSizeF(titleWidth(title, button_->titleLabel()->font()), kTextHeight)));
}

QVBarButtonItem* QVBarButtonItem::imageItem(const platform::Image& image,
                                            const platform::Image& highlightedImage,
                                            QObject* target, Action action, unsigned side) {
    platform::Button* button =
        normalButtonWithImage(image, highlightedImage, target, std::move(action));
    // The frame is half the image's size, so a 44 by 60 image gives a 22 by 30 button. The side
    // insets set below are -1 and 1, which cancel out: the image shifts but keeps its width.
    const auto iw = float(image.size().width() / 2);
    const auto ih = float(image.size().height() / 2);
    button->setFrame(QRectF(0, 0, iw, ih));
    // One point towards the bar's edge.
    button->setImageEdgeInsets(side == Left ? platform::EdgeInsets(0, -1, 0, 1)
                                            : platform::EdgeInsets(0, 1, 0, -1));
    auto* item = new QVBarButtonItem(button);
    item->button_ = button;
    button->setTag(0);
    return item;
}

QVBarButtonItem*
QVBarButtonItem::leftBarButtonItemWithImage(const platform::Image& image,
                                            const platform::Image& highlightedImage,
                                            QObject* target, Action action) {
    return imageItem(image, highlightedImage, target, std::move(action), Left);
}

QVBarButtonItem*
QVBarButtonItem::rightBarButtonItemWithImage(const platform::Image& image,
                                             const platform::Image& highlightedImage,
                                             QObject* target, Action action) {
    return imageItem(image, highlightedImage, target, std::move(action), Right);
}

// Lays two buttons edge to edge with 11 points of the outer one outside the container. With two
// images 40 wide, each button is 40 wide: a left item puts them at -11 to 29 and 29 to 69, a right
// item at 0 to 40 and 40 to 80, and the container is 69 wide both times.
QVBarButtonItem* QVBarButtonItem::doubleItem(QVBarButtonItemDelegate* delegate,
                                             const platform::Image& leftImage,
                                             const platform::Image& leftHighlightedImage,
                                             const platform::Image& rightImage,
                                             const platform::Image& rightHighlightedImage,
                                             unsigned side) {
    auto* container = new MyView();
    container->setUserInteractionEnabled(true);
    container->setBackgroundColor(Qt::transparent);
    const auto makeButton = [](const platform::Image& image, const platform::Image& highlighted) {
        platform::Button* button = normalButtonWithImage(image, highlighted, nullptr, {});
        // Padding widens the button beyond the halved image, and the inset centres the image in
        // the fixed height. A 40 by 48 image gives 20 + 2 * 10 = 40 wide, with (40 - 24) / 2 = 8
        // above and below.
        const qreal halfWidth = image.size().width() / 2;
        const qreal inset = (kDoubleButtonHeight - image.size().height() / 2) / 2;
        button->setFrame(QRectF(0, 0, halfWidth + 2 * kDoubleButtonPadding, kDoubleButtonHeight));
        button->setImageEdgeInsets(
            platform::EdgeInsets(inset, kDoubleButtonPadding, inset, kDoubleButtonPadding));
        return button;
    };
    platform::Button* first = makeButton(leftImage, leftHighlightedImage);
    platform::Button* second = makeButton(rightImage, rightHighlightedImage);
    // The outer button reaches past the container on the bar's edge side.
    const qreal firstX = side == Left ? -kDoubleOverhang : 0;
    first->setFrame(QRectF(QPointF(firstX, 0), first->frame().size()));
    // The second button starts at the first one's right edge, so the first must have its final
    // frame by now.
    second->setFrame(QRectF(QPointF(first->frame().right(), 0), second->frame().size()));
    // On the left the overhang is already contained in the first button's negative x and carries
    // through to this edge; on the right it has to be subtracted here.
    const qreal width =
        side == Left ? second->frame().right() : second->frame().right() - kDoubleOverhang;
    container->setFrame(QRectF(0, 0, width, kDoubleButtonHeight));
    container->addSubview(first);
    container->addSubview(second);

    auto* item = new QVBarButtonItem(container);
    // The tags are the indexes the delegate receives. They follow the order within the item, not
    // the side of the bar.
    first->setTag(0);
    second->setTag(1);
    for (platform::Button* button : {first, second}) {
        // A button may outlive the item. The guarded pointer turns null when the item is
        // destroyed, and a later tap is then dropped.
        QPointer<QVBarButtonItem> guard(item);
        button->addTarget(
            item,
            [guard](platform::Control* sender, platform::Event*) {
                if (guard) {
                    guard->clickedButton(qobject_cast<platform::Button*>(sender));
                }
            },
            platform::Control::TouchUpInside);
    }
    item->leftButton_ = first;
    item->rightButton_ = second;
    // Kept as a plain pointer that nothing resets, so the delegate has to live as long as taps can
    // arrive.
    item->delegate_ = delegate;
    return item;
}

QVBarButtonItem* QVBarButtonItem::leftDoubleBarButtonItemWithDelegate(
    QVBarButtonItemDelegate* delegate, const platform::Image& leftImage,
    const platform::Image& leftHighlightedImage, const platform::Image& rightImage,
    const platform::Image& rightHighlightedImage) {
    return doubleItem(delegate, leftImage, leftHighlightedImage, rightImage, rightHighlightedImage,
                      Left);
}

QVBarButtonItem* QVBarButtonItem::rightDoubleBarButtonItemWithDelegate(
    QVBarButtonItemDelegate* delegate, const platform::Image& leftImage,
    const platform::Image& leftHighlightedImage, const platform::Image& rightImage,
    const platform::Image& rightHighlightedImage) {
    return doubleItem(delegate, leftImage, leftHighlightedImage, rightImage, rightHighlightedImage,
                      Right);
}

// The button is null when the sender was not a platform::Button. Only doubleItem sets delegate_,
// so on text and image items this call does nothing.
void QVBarButtonItem::clickedButton(platform::Button* button) {
    if (delegate_ && button) {
        delegate_->buttonItem(this, button->tag());
    }
}
