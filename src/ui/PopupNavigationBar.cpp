/*
 * Gives a navigation bar its title style and an opaque picture background at construction;
 * setBGImage() can replace the picture later and applies the same stretching to it.
 */
#include "src/ui/PopupNavigationBar.h"

namespace {

const QColor kTitleColor(51, 51, 51);

} // namespace

PopupNavigationBar::PopupNavigationBar(const QRectF& frame)
    : NavigationBar(frame) {
    setTitleFont(platform::boldSystemFont(kTitleFontSize));
    setTitleColor(kTitleColor);
    setBGImage(platform::Image::named(QString::fromLatin1(kBackgroundImage)));
    setTranslucent(false);
}

void PopupNavigationBar::setBGImage(const platform::Image& image) {
    setBackgroundImage(image.resizableImage(platform::EdgeInsets::uniform(kBackgroundCap),
                                            platform::Image::ResizingMode::Stretch));
}
