/*
 * Derives the buttons' faded colours and stretchable pictures from a base colour or a picture
 * name, keeping no state.
 */
#include "src/store/detail/BarButtonLook.h"

#include "src/ui/Tint.h"

namespace barlook {

namespace {

constexpr double kBarHighlightAlpha = 0.2;

} // namespace

QColor highlighted(const QColor& color) {
    QColor faded = color;
    // The alpha is replaced, not multiplied: a colour at alpha 0.5 comes out at 0.2, not 0.1.
    faded.setAlphaF(kBarHighlightAlpha);
    return faded;
}

QColor highlightedGrey() {
    return highlighted(kDarkGrey);
}

platform::Image padImage(const char* name) {
    return platform::Image::named(QString::fromLatin1(name))
        .resizableImage(
            platform::EdgeInsets(kPadCapInset, kPadCapInset, kPadCapInset, kPadCapInset),
            platform::Image::ResizingMode::Stretch);
}

platform::Image tintedPadImage(const char* name, const QColor& color) {
    // Tinting comes first, so the caps are set on the picture that is returned.
    return Tint::imageWithTintColor(platform::Image::named(QString::fromLatin1(name)), color)
        .resizableImage(
            platform::EdgeInsets(kPadCapInset, kPadCapInset, kPadCapInset, kPadCapInset),
            platform::Image::ResizingMode::Stretch);
}

} // namespace barlook
