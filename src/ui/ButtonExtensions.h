#pragma once
// Helpers of every button: one made with its target, action and named images in one call, and
// a plain colour as a state's background.

#include "platform/views/Button.h"

class ButtonExtensions {
public:
    // A button of `type` sending `action` on a tap, with the image named `image` for the normal
    // state and `highlightImage` for the highlighted one, each only when a name is given. The
    // caller owns it until it joins a view.
    static platform::Button* buttonWithType(platform::Button::Type type, QObject* target,
                                            platform::Control::Action action, const QString& image,
                                            const QString& highlightImage);
    // A stretchable one-point picture of the colour as the state's background.
    static void setBackgroundColor(platform::Button& button, const QColor& color, unsigned state);
};
