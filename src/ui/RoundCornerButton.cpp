/*
 * Draws a tinted border box centred in the button and keeps the title inside it. The type picks a
 * colour from the scheme, and that colour becomes the tint of the template border picture; it is
 * applied again on a type change and by the theme block. The box geometry comes from one inset
 * calculation, shared by the background rectangle and the layout pass, so the picture and the
 * content stay aligned.
 */
#include "ui/RoundCornerButton.h"

#include "platform/core/DeviceProfile.h"
#include "ui/DeviceFix.h"
#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

#include <algorithm>

namespace {
// Width at the left and right of the border picture that is not stretched; top and bottom have no
// cap.
constexpr qreal kBorderCap = 11;
}

RoundCornerButton::RoundCornerButton(Type type, const QRectF& frame)
    : Button(type, frame) {
    setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
    setBackgroundImage(DeviceFix::deviceImageNamed(QString::fromLatin1(kBorderImageName))
                           .resizableImage(platform::EdgeInsets(0, kBorderCap, 0, kBorderCap))
                           .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate),
                       StateNormal);
    QEBThemeColor::qeb_updateColorWithBlock<RoundCornerButton>(
        this, [](RoundCornerButton* button) { button->applySchemeColor(); });
}

std::unique_ptr<RoundCornerButton> RoundCornerButton::buttonWithType(Type type) {
    auto button = std::make_unique<RoundCornerButton>(type);
    button->titleLabel()->setFont(
        platform::systemFont(platform::DeviceProfile::current().isPad() ? 14 : 12));
    return button;
}

std::map<int, QColor> RoundCornerButton::colorScheme() const {
    return {
        {0, QEBConstants::themeMainColor()}, {1, QColor(51, 51, 51)}, {2, QColor(191, 191, 191)}};
}

// The scheme is asked for on each call, so a subclass's map and the present theme colour are
// picked up. A type missing from the map gives an invalid QColor.
void RoundCornerButton::applySchemeColor() {
    const auto scheme = colorScheme();
    const auto it = scheme.find(cType_);
    setTintColor(it == scheme.end() ? QColor() : it->second);
}

void RoundCornerButton::setCType(int type) {
    if (type == cType_) {
        return;
    }
    cType_ = type;
    applySchemeColor();
}

void RoundCornerButton::setTitle(const QString& title, unsigned) {
    // The layout is forced inside the block; left for later, it would run outside it and could be
    // animated.
    platform::View::performWithoutAnimation([&] {
        Button::setTitle(title, StateNormal);
        layoutIfNeeded();
    });
}

QSizeF RoundCornerButton::borderBoxSize() {
    return platform::DeviceProfile::current().isPad() ? QSizeF(54, 26) : QSizeF(48, 24);
}

// Half the spare room on each side: bounds of 80 x 44 on a phone give (44 - 24) / 2 = 10 above and
// below and (80 - 48) / 2 = 16 left and right. Bounds smaller than the box give 0, so the box
// shrinks with them.
platform::EdgeInsets RoundCornerButton::boxInsets(const QRectF& bounds) const {
    const QSizeF box = borderBoxSize();
    const qreal v = std::max((bounds.height() - box.height()) / 2, 0.0);
    const qreal h = std::max((bounds.width() - box.width()) / 2, 0.0);
    return platform::EdgeInsets(v, h, v, h);
}

QRectF RoundCornerButton::backgroundRectForBounds(const QRectF& bounds) const {
    const platform::EdgeInsets insets = boxInsets(bounds);
    return bounds.adjusted(insets.left, insets.top, -insets.right, -insets.bottom);
}

void RoundCornerButton::layoutSubviews() {
    const platform::EdgeInsets insets = boxInsets(bounds());
    // Set only on a change, and before the base layout, which then works with the new insets.
    if (!(insets == contentEdgeInsets())) {
        setContentEdgeInsets(insets);
    }
    Button::layoutSubviews();
}
