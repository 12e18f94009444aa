/*
 * Builds an icon and a title inside a touch control and turns a tap on it into a call on a target
 * object. The constructor creates the views and wires the tap, then setup() adds the highlight
 * handlers and places the parts. A finished tap runs ontap(), which hands the title to the stored
 * action. Target and views are held in QPointers, which read null once the object is destroyed.
 */
#include "ui/UIMenuBarItem.h"

#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <cmath>

namespace {

constexpr qreal kItemSize = 80;
constexpr qreal kIconSize = 60;
const QColor kTitleColor(165, 165, 165);

} // namespace

UIMenuBarItem::UIMenuBarItem(const QString& title, QObject* target, const platform::Image& image,
                             const platform::Image& hlImage, Action action)
    : title_(title)
    , target_(target)
    , action_(std::move(action)) {
    // The item keeps its view as a QObject child, so a page it leaves does not free it.
    auto* contain = new platform::Control();
    contain->setParent(this);
    contain->addTarget(
        this, [this](platform::Control*, platform::Event*) { ontap(); },
        platform::Control::TouchUpInside);
    containView_ = contain;

    auto* imageView = new platform::ImageView(QRectF(0, 0, kIconSize, kIconSize));
    imageView->setImage(image);
    imageView->setHighlightedImage(hlImage);
    imageView->setContentMode(platform::ContentMode::Center);
    imageView_ = imageView;
    auto* label = new platform::Label();
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(QColor());
    label->setTextColor(kTitleColor);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setNumberOfLines(1);
    label->setFont(platform::systemFont(12));
    label->setText(title);
    titleLabel_ = label;
    contain->addSubview(imageView);
    contain->addSubview(label);
    // Comes last because setup() uses all three view pointers, and its layout reads the icon's
    // size and the label's font.
    setup();
}

UIMenuBarItem::~UIMenuBarItem() = default;

void UIMenuBarItem::setContainView(platform::Control* view) {
    containView_ = view;
}

void UIMenuBarItem::setup() {
    platform::Control* contain = containView_;
    contain->setBackgroundColor(QColor());
    // The handlers hold their own QPointer, so a touch that comes after the icon is destroyed does
    // nothing.
    const QPointer<platform::ImageView> icon = imageView_;
    contain->addTarget(
        this,
        [icon](platform::Control*, platform::Event*) {
            if (icon) {
                icon->setHighlighted(true);
            }
        },
        platform::Control::TouchDown);
    // Each way a touch can end clears the highlight; without the outside and cancel events the
    // icon would stay lit after a finger slid off.
    contain->addTarget(
        this,
        [icon](platform::Control*, platform::Event*) {
            if (icon) {
                icon->setHighlighted(false);
            }
        },
        platform::Control::TouchUpInside | platform::Control::TouchUpOutside |
            platform::Control::TouchCancel);
    layOutSubviews();
}

void UIMenuBarItem::layOutSubviews() {
    containView_->setFrame(QRectF(0, 0, kItemSize, kItemSize));
    // Rounded down so that the icon starts on a whole point: (80 - 60) / 2 gives 10.
    const float x = std::floor(float(kItemSize - imageView_->frame().width()) / 2);
    imageView_->setFrame(QRectF(QPointF(x, 0), imageView_->frame().size()));
    const QFont font = titleLabel_->font();
    const qreal lineHeight = platform::fontLineHeight(font);
    // The label hangs below the control by half of what the line height exceeds the font size.
    // With a line height of 14 and size 12 the top is 80 - 13 = 67 and the bottom 81.
    titleLabel_->setFrame(
        QRectF(0, kItemSize - (lineHeight + platform::fontSize(font)) / 2, kItemSize, lineHeight));
}

void UIMenuBarItem::ontap() {
    const QPointer<QObject> target = target_;
    if (target && action_) {
        action_(target, title_);
    }
}
