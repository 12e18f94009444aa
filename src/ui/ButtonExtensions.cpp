/*
 * Builds a button in one call and paints a state's background from a plain colour, both through
 * the button's own setters and without keeping any state.
 */
#include "src/ui/ButtonExtensions.h"

#include "src/ui/FlatUI.h"

platform::Button* ButtonExtensions::buttonWithType(platform::Button::Type type, QObject* target,
                                                   platform::Control::Action action,
                                                   const QString& image,
                                                   const QString& highlightImage) {
    auto* button = new platform::Button(type);
    // An empty action registers nothing, so `target` is then unused.
    if (action) {
        button->addTarget(target, std::move(action), platform::Control::TouchUpInside);
    }
    if (!image.isEmpty()) {
        button->setImage(platform::Image::named(image));
    }
    // Without a name the highlighted state gets no picture of its own here.
    if (!highlightImage.isEmpty()) {
        button->setImage(platform::Image::named(highlightImage),
                         platform::Control::StateHighlighted);
    }
    return button;
}

void ButtonExtensions::setBackgroundColor(platform::Button& button, const QColor& color,
                                          unsigned state) {
    button.setBackgroundImage(FlatUI::resizableImageWithColor(color), state);
}
